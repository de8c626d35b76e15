// Opening a document file made here from the fuzzer's XML, so the input reaches the
// reader through the scrambled base64 layer instead of dying in it.
#include "FuzzContract.h"

#include "core/model/ConversationId.h"
#include "core/model/TextEncoding.h"

using namespace talvero;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetConversationID(fuzz::kFuzzRunId);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The bytes as they stand (a body in any byte form), and the text as the
    // writer would store it.
    fuzz::OpenChecked(QByteArrayLiteral("xmlText=") + EncodeBase64Bytes(xml) + QByteArrayLiteral("eof=true"), true);
    fuzz::OpenChecked(WrapDocumentBody(QString::fromUtf8(xml)), true);
    return 0;
}
