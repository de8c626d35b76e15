// Opening a document file made here from the fuzzer's XML, so the input reaches the
// reader through the scrambled base64 layer instead of dying in it.
#include "FuzzContract.h"

#include "core/file/SimpleXmlReader.h"
#include "core/model/ConversationId.h"
#include "core/model/TextEncoding.h"

#include <QXmlStreamReader>

#include <cstdlib>

using namespace talvero;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetConversationID(fuzz::kFuzzRunId);
    return 0;
}

namespace {
// Whatever the quick reader reads, the full XML reader reads the same way.
void CheckQuickReading(const QString& xml) {
    FragmentElements quick;
    if (!ReadSimpleXmlElements(xml, quick)) return;
    QXmlStreamReader full(xml);
    size_t at = 0;
    int depth = 0;
    while (!full.atEnd()) {
        const auto token = full.readNext();
        if (token == QXmlStreamReader::EndElement) --depth;
        if (token != QXmlStreamReader::StartElement) continue;
        ++depth;
        if (at >= quick.size() || quick[at].name != full.name() || quick[at].depth != depth ||
            quick[at].attributes.size() != full.attributes().size())
            std::abort();
        for (qsizetype i = 0; i < full.attributes().size(); ++i) {
            const QXmlStreamAttribute& a = full.attributes().at(i);
            const QXmlStreamAttribute& b = quick[at].attributes.at(i);
            if (a.name() != b.name() || a.value() != b.value() || a.qualifiedName() != b.qualifiedName()) std::abort();
        }
        ++at;
    }
    if (full.hasError() || at != quick.size()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckQuickReading(QString::fromUtf8(xml));
    // The bytes as they stand (a body in any byte form), and the text as the
    // writer would store it.
    fuzz::OpenChecked(QByteArrayLiteral("xmlText=") + EncodeBase64Bytes(xml) + QByteArrayLiteral("eof=true"), true);
    fuzz::OpenChecked(WrapDocumentBody(QString::fromUtf8(xml)), true);
    return 0;
}
