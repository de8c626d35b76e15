// Opening a document from raw bytes, as a document file and as plain XML.
#include "FuzzContract.h"

#include "core/model/ConversationId.h"

using namespace talvero;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetConversationID(fuzz::kFuzzRunId);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::OpenChecked(content, true);
    fuzz::OpenChecked(content, false);
    return 0;
}
