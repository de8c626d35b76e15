/*
 * Replays the recorded steps onto an XmlTextWriter in the order they were taken. Number steps
 * carry the integer itself, while Value and FreeText steps carry an index into the stored texts,
 * which is looked up at replay.
 */
#include "core/file/XmlRecording.h"

#include "core/file/XmlTextWriter.h"

namespace talvero {

void XmlRecording::ReplayInto(XmlTextWriter& out) const {
    for (const Step& step : m_steps) {
        const QLatin1String name(step.name, step.nameLength);
        switch (step.kind) {
        case Kind::Start: out.StartElement(name); break;
        case Kind::Number: out.Attribute(name, step.value); break;
        case Kind::Value: out.Attribute(name, m_texts[size_t(step.value)]); break;
        case Kind::FreeText: out.EscapedTextAttribute(name, m_texts[size_t(step.value)]); break;
        case Kind::End: out.EndElement(); break;
        }
    }
}

}  // namespace talvero
