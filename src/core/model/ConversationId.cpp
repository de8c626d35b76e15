/*
 * Keeps the run's conversation identifier in a file-level string and draws random strings from the
 * 62 ASCII letters and digits with Qt's global generator. GeneratedConversationID replaces the
 * identifier on every call, but EnsureConversationID only does so while it is empty, so a value
 * set earlier stays.
 */
#include "core/model/ConversationId.h"

#include <QRandomGenerator>

namespace talvero {

namespace {
QString g_conversationID;

QString RandomAlphanumeric(int length) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) text += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    return text;
}
}  // namespace

const QString& ConversationID() { return g_conversationID; }

void SetConversationID(const QString& id) { g_conversationID = id; }

QString GeneratedConversationID() {
    g_conversationID = RandomAlphanumeric(6);
    return g_conversationID;
}

const QString& EnsureConversationID() {
    if (g_conversationID.isEmpty()) GeneratedConversationID();
    return g_conversationID;
}

QString GeneratedDocumentToken() { return RandomAlphanumeric(12); }

}  // namespace talvero
