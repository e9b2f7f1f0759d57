#pragma once
// A tie from something that belongs to a node (a tween on it) to the node, listed on the node itself.

namespace sk {

class SceneNode;

// Destroying a node ends exactly what is tied to it, found through the node's own list rather than by
// looking through everything of that kind.
class NodeLink {
  public:
    NodeLink(const NodeLink&) = delete;
    NodeLink& operator=(const NodeLink&) = delete;

    // Ties this to `node`, cutting any earlier tie.
    void link(SceneNode& node);
    void unlink();
    SceneNode* linkedNode() const { return node_; }

    // The ties listed on `node`, for a subsystem that finds its own among them (linkKind). A walk must
    // not go on from a tie after a call that may cut ties: it starts over from the first.
    static NodeLink* firstOn(const SceneNode& node);
    NodeLink* nextOnNode() const { return next_; }
    // A tag address chosen by each kind of tie, so a walk can tell its own ties from the others.
    virtual const void* linkKind() const { return nullptr; }

  protected:
    NodeLink() = default;
    virtual ~NodeLink();
    // The node has been marked for destruction (the tie is already cut).
    virtual void linkedNodeDestroyed() = 0;
    // The node has just become active in the hierarchy (the tie stays).
    virtual void linkedNodeActivated() {}
    // Whether the tie ends when its node is taken back for reuse (World::recycle), as on destruction;
    // a tie that only waits for the node to wake stays.
    virtual bool endsOnRecycle() const { return true; }

  private:
    friend class SceneNode;
    friend class World;
    SceneNode* node_ = nullptr;
    NodeLink* previous_ = nullptr;
    NodeLink* next_ = nullptr;
};

} // namespace sk
