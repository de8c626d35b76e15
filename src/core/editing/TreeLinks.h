#pragma once

namespace talvero {

// A tree node's place among its parent's children, kept as a doubly linked list:
// adding, moving and removing a node cost the same however many siblings it has.
// A node type derives from TreeLinks<itself>.
template <class Node>
struct TreeLinks {
    Node* parent = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
    int childCount = 0;
};

// Links the child below parent before the sibling `before` (last when null).
template <class Node>
void LinkBefore(Node* parent, Node* child, Node* before) {
    child->parent = parent;
    child->next = before;
    child->prev = before ? before->prev : parent->lastChild;
    (child->prev ? child->prev->next : parent->firstChild) = child;
    (before ? before->prev : parent->lastChild) = child;
    ++parent->childCount;
}

template <class Node>
void LinkLast(Node* parent, Node* child) {
    LinkBefore(parent, child, static_cast<Node*>(nullptr));
}

// Takes the child out of its parent's children.
template <class Node>
void Unlink(Node* child) {
    Node* parent = child->parent;
    (child->prev ? child->prev->next : parent->firstChild) = child->next;
    (child->next ? child->next->prev : parent->lastChild) = child->prev;
    --parent->childCount;
    child->parent = child->prev = child->next = nullptr;
}

}  // namespace talvero
