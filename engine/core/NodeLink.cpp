/*
 * Keeps each tie in a doubly linked list headed on its node, so linking and cutting touch only the
 * neighbours and never search.
 */
#include "engine/core/NodeLink.h"

#include "engine/core/SceneNode.h"

namespace sk {

NodeLink::~NodeLink() {
    unlink();
}

NodeLink* NodeLink::firstOn(const SceneNode& node) {
    return node.links_;
}

void NodeLink::link(SceneNode& node) {
    if (node_ == &node)
        return;
    unlink();
    node_ = &node;
    next_ = node.links_;
    if (next_)
        next_->previous_ = this;
    node.links_ = this;
}

void NodeLink::unlink() {
    if (!node_)
        return;
    // With no previous tie this one is the head, so the node's own pointer moves on.
    if (previous_)
        previous_->next_ = next_;
    else
        node_->links_ = next_;
    if (next_)
        next_->previous_ = previous_;
    node_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
}

} // namespace sk
