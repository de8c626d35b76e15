#include "core/model/ConversationId.h"

#include <QRandomGenerator>

namespace talvero {

namespace {
QString g_conversationID;
}

const QString& ConversationID() { return g_conversationID; }

void SetConversationID(const QString& id) { g_conversationID = id; }

QString GeneratedConversationID() {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString id;
    id.reserve(6);
    for (int i = 0; i < 6; ++i) id += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    g_conversationID = id;
    return id;
}

const QString& EnsureConversationID() {
    if (g_conversationID.isEmpty()) GeneratedConversationID();
    return g_conversationID;
}

}  // namespace talvero
