#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace talvero::test {

// The length of a seeded random run: TALVERO_RANDOM_STEPS when set (for long
// runs by hand), else the given length, short enough for every build.
inline int RandomSteps(int fallback) {
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("TALVERO_RANDOM_STEPS", &ok);
    return ok && steps > 0 ? steps : fallback;
}

}  // namespace talvero::test
