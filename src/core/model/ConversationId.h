#pragma once

#include <QString>

namespace talvero {

// The conversation identifier of this program run: empty until first drawn, then
// written into every document and clipboard fragment of the run.
const QString& ConversationID();
void SetConversationID(const QString& id);
// Draws six characters from the 62 ASCII letters and digits and makes them the
// run's identifier.
QString GeneratedConversationID();
// The run's identifier, drawn the first time it is needed.
const QString& EnsureConversationID();
// A fresh random token that tells one opened document from another within a run.
QString GeneratedDocumentToken();

}  // namespace talvero
