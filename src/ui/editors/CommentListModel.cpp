#include "ui/editors/CommentListModel.h"

#include "core/model/ConversationDocument.h"
#include "ui/editors/EditorPanel.h"

namespace talvero {

CommentListModel::CommentListModel(const ConversationDocument& document, bool noneEntry, QObject* parent)
    : QAbstractListModel(parent), m_doc(document), m_none(noneEntry) {
    m_ids.reserve(static_cast<size_t>(document.nodules.Count()));
    for (const Nodule& c : document.nodules) m_ids.push_back(c.objectID);
}

int CommentListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size()) + (m_none ? 1 : 0);
}

QVariant CommentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole) return QVariant();
    // The none row carries identifier 0 under UserRole and shows the none text for display and
    // editing.
    if (m_none && index.row() == 0) return role == Qt::UserRole ? QVariant(0) : QVariant(kNoneSelected);
    const int id = m_ids[static_cast<size_t>(index.row() - (m_none ? 1 : 0))];
    if (role == Qt::UserRole) return id;
    // An identifier that is no longer in the document shows an empty name.
    const Nodule* c = m_doc.nodules.Find(id);
    return c ? c->txtName : QString();
}

bool CommentListModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || !m_none || row != 0 || count != 1) return false;
    beginRemoveRows(QModelIndex(), 0, 0);
    m_none = false;
    endRemoveRows();
    return true;
}

int CommentListModel::RowOf(int commentId) const {
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == commentId) return static_cast<int>(i) + (m_none ? 1 : 0);
    return -1;
}

}  // namespace talvero
