#pragma once

#include <QAbstractListModel>

#include <vector>

namespace talvero {

class ConversationDocument;

// The "Next Comment" list of a Learner Response panel: every comment of the
// document in collection order, optionally after "<none selected>". Only the
// identifiers are taken when the panel is made; names are read as rows are shown,
// so a document of tens of thousands of comments shows its panel at once.
class CommentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    CommentListModel(const ConversationDocument& document, bool noneEntry, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Only the "<none selected>" row can go.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The row of a comment, or -1.
    int RowOf(int commentId) const;

private:
    const ConversationDocument& m_doc;
    bool m_none;
    std::vector<int> m_ids;
};

}  // namespace talvero
