#pragma once

#include <QChar>

namespace talvero {

// One-letter type codes that tie objects, links and tree keys together.
// A null QChar stands for "none".
namespace TypeLetter {
constexpr QChar None{};
constexpr QChar Conversation{u'C'};
constexpr QChar Nodule{u'N'};
constexpr QChar NoduleShort{u'O'};
constexpr QChar Alternative{u'L'};
constexpr QChar AlternativeShort{u'T'};
constexpr QChar Aside{u'S'};
constexpr QChar AsideShort{u'I'};
}  // namespace TypeLetter

}  // namespace talvero
