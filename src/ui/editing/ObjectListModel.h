#pragma once

#include <QAbstractListModel>
#include <QChar>
#include <QColor>
#include <QString>
#include <QVector>

namespace talvero {

struct PanelContext;

// A list of the conversation's objects, each entry a text and the tree key of
// the object it leads to. It is replaced as a whole, so a list of a hundred
// thousand entries fills in one step instead of item by item.
class ObjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // An entry shows on one line: line breaks in its text show as blanks.
    struct Entry {
        QString text;
        QChar typeLetter;  // with objectID, the object's tree key (CN00000012)
        int objectID = 0;
        QString toolTip;   // empty: none
    };

    explicit ObjectListModel(const QColor& textColor, QObject* parent = nullptr);

    void SetEntries(QVector<Entry> entries);
    void Clear() { SetEntries({}); }
    const QVector<Entry>& Entries() const { return m_entries; }
    // The tree key of the entry at row, or an empty key for no entry. Keys are
    // made when asked for, so filling a long list formats none.
    QString Key(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QColor m_textColor;
    QVector<Entry> m_entries;
};

// Where a double click on an entry leads: the object's node selected in the
// conversation tree, which takes the focus, and its editor shown. An entry
// whose object has been removed since the list was filled leads nowhere.
void GoToObjectNode(const PanelContext& context, const QString& key);

}  // namespace talvero
