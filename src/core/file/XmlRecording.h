#pragma once

#include <QLatin1String>
#include <QString>

#include <cstdint>
#include <vector>

namespace talvero {

class XmlTextWriter;

// Takes the calls a writer of documents makes on an XmlTextWriter and keeps them,
// so that the XML text can be written later, on any thread: element and
// attribute names (literals, which outlive the recording), numbers, and texts as
// implicitly shared copies, which later edits of the document leave as they were.
// Taking the calls costs far less than writing them: the escaping of the texts
// waits for the replay.
class XmlRecording {
public:
    void StartElement(QLatin1String name) { m_steps.push_back(Step{name.data(), 0, Length(name), Kind::Start}); }
    void Attribute(QLatin1String name, int value) {
        m_steps.push_back(Step{name.data(), value, Length(name), Kind::Number});
    }
    void Attribute(QLatin1String name, const QString& value) { AddText(name, value, Kind::Value); }
    void EscapedTextAttribute(QLatin1String name, const QString& text) { AddText(name, text, Kind::FreeText); }
    void EndElement() { m_steps.push_back(Step{nullptr, 0, 0, Kind::End}); }

    // Makes the same calls on out, in the same order.
    void ReplayInto(XmlTextWriter& out) const;

private:
    enum class Kind : std::uint8_t { Start, Number, Value, FreeText, End };
    struct Step {
        const char* name;
        int value;  // a number, or the index of a text
        std::uint16_t nameLength;
        Kind kind;
    };

    static std::uint16_t Length(QLatin1String name) { return std::uint16_t(name.size()); }
    void AddText(QLatin1String name, const QString& text, Kind kind) {
        m_steps.push_back(Step{name.data(), int(m_texts.size()), Length(name), kind});
        m_texts.push_back(text);
    }

    std::vector<Step> m_steps;
    std::vector<QString> m_texts;
};

}  // namespace talvero
