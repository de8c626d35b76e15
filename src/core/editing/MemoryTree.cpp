/*
 * Keeps the keyed tree in memory: each node sits in its parent's doubly linked child list under a
 * root member that is never indexed, and an index maps every key to its node, so look-ups by key
 * never walk the tree. Add appends a node and records it as last added, which lets ParentFor skip
 * the index while a branch is added in tree order. Insert and Move first append or reparent, then
 * unlink the node and relink it at the wanted place. Removing nodes also clears a selected or
 * highlighted key that named one of them.
 */
#include "core/editing/MemoryTree.h"

#include "core/diag/TalveroError.h"

#include <vector>

namespace talvero {

MemoryTree::MemoryTree() = default;

MemoryTree::~MemoryTree() { Clear(); }

// ---- The tree -------------------------------------------------------------------------

MemoryTree::Node* MemoryTree::Lookup(const QString& key) const {
    Node* n = m_index.value(key);
    if (!n) Fail(ErrorNumber::KeyNotFound, QStringLiteral("Element not found: ") + key);
    return n;
}

// Steps index times from the first child: a negative index stops at once, so the node goes first,
// and an index at or past the child count leaves before null.
void MemoryTree::LinkAt(Node* parent, Node* child, int index) {
    Node* before = parent->firstChild;
    for (int i = 0; before && i < index; ++i) before = before->next;
    LinkBefore(parent, child, before);
}

MemoryTree::Node* MemoryTree::ParentFor(const QString& parentKey) const {
    // An empty parent key means a top-level node, whose parent is the root member; the const_cast
    // lets this const method hand it out for linking.
    if (parentKey.isEmpty()) return &const_cast<Node&>(m_root);
    // A branch is mostly added in tree order: its nodes go below the node added
    // last or below the same parent as it.
    if (m_lastAdded) {
        if (m_lastAdded->key == parentKey) return m_lastAdded;
        if (m_lastAdded->parent != &m_root && m_lastAdded->parent->key == parentKey) return m_lastAdded->parent;
    }
    // The cache is only a shortcut; any other parent key still goes through the index and fails
    // when unknown, before any node is made.
    return Lookup(parentKey);
}

void MemoryTree::Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) {
    Node* parent = ParentFor(parentKey);
    auto* n = new Node;
    n->key = key;
    // One look-up finds the key's place, taken or not (no node is kept as null).
    Node*& slot = m_index[key];
    if (slot) {
        delete n;
        Fail(ErrorNumber::DuplicateKey, QStringLiteral("Key is not unique in collection: ") + key);
    }
    slot = n;
    n->text = text;
    n->image = image;
    LinkLast(parent, n);
    // Insert reads this straight after Add to find the node it just made.
    m_lastAdded = n;
}

void MemoryTree::Insert(const QString& parentKey, int index, const QString& key, const QString& text,
                        const QString& image) {
    Add(parentKey, key, text, image);
    Node* n = m_lastAdded;
    Node* parent = n->parent;
    Unlink(n);
    LinkAt(parent, n, index);
}

void MemoryTree::Move(const QString& key, const QString& newParentKey, int index) {
    // SetParent validates both keys and refuses a cycle; only then is the node relinked at index,
    // so the look-up below cannot miss.
    SetParent(key, newParentKey);
    Node* n = m_index.value(key);
    Node* parent = n->parent;
    Unlink(n);
    LinkAt(parent, n, index);
}

int MemoryTree::ChildIndex(const QString& key) const {
    int index = 0;
    // Counts the siblings before the node: the third child has two, so its index is 2.
    for (const Node* s = Lookup(key)->prev; s; s = s->prev) ++index;
    return index;
}

bool MemoryTree::Contains(const QString& key) const { return m_index.value(key) != nullptr; }

void MemoryTree::DeleteSubtree(Node* top) {
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        for (Node* c = n->firstChild; c; c = c->next) pending.push_back(c);
        m_index.remove(n->key);
        if (n->key == m_selected) m_selected.clear();
        if (n->key == m_dropHighlight) m_dropHighlight.clear();
        delete n;
    }
}

void MemoryTree::Remove(const QString& key) {
    Node* n = Lookup(key);
    // The cached node may lie in the removed branch and would dangle.
    m_lastAdded = nullptr;
    Unlink(n);
    DeleteSubtree(n);
}

void MemoryTree::Clear() {
    m_lastAdded = nullptr;
    // The root is not in the index, so it survives; only its links and count are reset.
    m_index.ForEachValue([](Node* n) { delete n; });
    m_index.clear();
    m_root.firstChild = m_root.lastChild = nullptr;
    m_root.childCount = 0;
    m_selected.clear();
    m_dropHighlight.clear();
}

int MemoryTree::Count() const { return static_cast<int>(m_index.size()); }

QString MemoryTree::Text(const QString& key) const { return Lookup(key)->text; }
void MemoryTree::SetText(const QString& key, const QString& text) { Lookup(key)->text = text; }
QString MemoryTree::Image(const QString& key) const { return Lookup(key)->image; }
void MemoryTree::SetImage(const QString& key, const QString& image) { Lookup(key)->image = image; }

QString MemoryTree::ParentKey(const QString& key) const {
    Node* p = Lookup(key)->parent;
    return p == &m_root ? QString() : p->key;
}

// A node equal to top counts as within it; climbing past the root ends the loop with false.
bool MemoryTree::IsWithin(const Node* node, const Node* top) const {
    // Climb from the node and walk down the branch in turns: whichever ends first
    // answers, so the cost is the smaller of the node's depth and the branch's size.
    std::vector<const Node*> below{top};
    const Node* up = node;
    while (up && !below.empty()) {
        if (up == top) return true;
        up = up->parent;
        const Node* n = below.back();
        below.pop_back();
        if (n == node) return true;
        for (const Node* c = n->firstChild; c; c = c->next) below.push_back(c);
    }
    return false;
}

void MemoryTree::SetParent(const QString& key, const QString& newParentKey) {
    Node* n = Lookup(key);
    Node* parent = newParentKey.isEmpty() ? &m_root : Lookup(newParentKey);
    // Moving a node under itself or any of its descendants is refused, for example under its own
    // grandchild.
    if (IsWithin(parent, n)) Fail(ErrorNumber::InvalidArgument, QStringLiteral("A node cannot move below itself: ") + key);
    Unlink(n);
    LinkLast(parent, n);
}

QStringList MemoryTree::ChildKeys(const QString& key) const {
    const Node* n = key.isEmpty() ? &m_root : Lookup(key);
    QStringList keys;
    keys.reserve(n->childCount);
    for (const Node* c = n->firstChild; c; c = c->next) keys.append(c->key);
    return keys;
}

int MemoryTree::ChildCount(const QString& key) const { return (key.isEmpty() ? &m_root : Lookup(key))->childCount; }

void MemoryTree::EnsureVisible(const QString& key) {
    // Ancestors of an expanded node are expanded already, so stop at the first.
    for (Node* a = Lookup(key)->parent; a && a != &m_root && !a->expanded; a = a->parent) a->expanded = true;
}

void MemoryTree::ExpandBranch(const QString& key) {
    std::vector<Node*> pending{Lookup(key)};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // Leaves are never marked expanded, only nodes with children.
        if (node->childCount > 0) node->expanded = true;
        for (Node* child = node->firstChild; child; child = child->next) pending.push_back(child);
    }
}

bool MemoryTree::IsExpanded(const QString& key) const { return Lookup(key)->expanded; }

void MemoryTree::SetSelectedKey(const QString& key) {
    // The look-up only checks the key, so an unknown key fails before anything changes; an empty
    // key clears the selection.
    if (!key.isEmpty()) Lookup(key);
    m_selected = key;
}

void MemoryTree::SetDropHighlightKey(const QString& key) {
    if (!key.isEmpty()) Lookup(key);
    m_dropHighlight = key;
}

void MemoryTree::CopyTo(KeyedTree& target) const {
    // Without recursion: conversations can be many thousands of levels deep.
    std::vector<const Node*> stack;
    // Top-level nodes and each node's children are pushed last to first, so they pop in order:
    // every parent reaches the target before its children, and siblings keep their order.
    for (const Node* n = m_root.lastChild; n; n = n->prev) stack.push_back(n);
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        target.Add(node->parent == &m_root ? QString() : node->parent->key, node->key, node->text, node->image);
        for (const Node* c = node->lastChild; c; c = c->prev) stack.push_back(c);
    }
}

}  // namespace talvero
