/*
 * Serves a flat list of entries to a Qt list view. SetEntries swaps in the whole vector inside one
 * model reset, rowCount and data read from it, and Key builds a row's tree key only when asked.
 * GoToObjectNode is the separate step a double click takes: it checks that the key still names a
 * node before opening that node's editor.
 */
#include "ui/editing/ObjectListModel.h"

#include "core/model/Keys.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/PanelContext.h"

#include <QWidget>

namespace talvero {

namespace {
// A list row shows one line: line breaks as blanks.
QString OneLine(const QString& text) {
    // Most texts have no line break and come back untouched; only the rest are copied.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return text;
    QString line = text;
    // The pair goes first, so a CR LF break becomes one blank, not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}
}  // namespace

ObjectListModel::ObjectListModel(const QColor& textColor, QObject* parent)
    : QAbstractListModel(parent), m_textColor(textColor) {}

void ObjectListModel::SetEntries(QVector<Entry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

QString ObjectListModel::Key(int row) const {
    // A negative row, or one past the end, gives an empty key.
    if (row < 0 || row >= m_entries.size()) return QString();
    return BuildConversationKey(m_entries[row].typeLetter, m_entries[row].objectID);
}

int ObjectListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows, which keeps the list flat.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const Entry& entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return OneLine(entry.text);
    case Qt::ToolTipRole:
        return entry.toolTip.isEmpty() ? QVariant() : QVariant(entry.toolTip);
    case Qt::ForegroundRole:
        return m_textColor;
    default:
        return {};
    }
}

void GoToObjectNode(const PanelContext& context, const QString& key) {
    if (key.isEmpty() || !context.tree.Contains(key)) return;
    // A drop highlight still left in the tree is cleared before the editor is shown.
    context.tree.SetDropHighlightKey(QString());
    context.window.ShowNodeEditor(key);
    // The main window becomes the active one (the log's timer starts then).
    context.window.Window()->activateWindow();
}

}  // namespace talvero
