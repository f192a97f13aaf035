/*
 * Implements the scene tree: transforms, ownership and activation. World transforms are composed
 * by walking parent_ links and stop before the parentless root, whose own transform is not
 * applied. Each parent owns its children through unique_ptr, so moving a node means taking its
 * owner out of one list and putting it in another. SetActive and SetParent compare
 * activeInHierarchy before and after the change, and call ActivateTree when it differs; Attach
 * does the same start-up steps for a single new component. Destruction is handed to the engine.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace platform {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Turns counter-clockwise about z and leaves z alone: 90 degrees takes (1, 0) to (0, 1), give or
// take rounding. The zero case returns the input bit for bit and skips the trigonometry.
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Node::Node(std::string name_, Engine* engine) : name(std::move(name_)), engine_(engine) {}

Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) {
    Engine* engine = parent ? parent->engine_ : Engine::Current();
    assert(engine && "Node::Create needs a live Engine");
    if (!parent) parent = engine->root();
    // The constructor is private, so make_unique cannot reach it.
    auto owned = std::unique_ptr<Node>(new Node(std::move(name), engine));
    Node* n = owned.get();
    n->parent_ = parent;
    parent->children_.push_back(std::move(owned));
    return n;
}

Vec3 Node::TransformPoint(Vec3 p) const {
    // Each level scales, then rotates, then translates. With scale 2, rotation 90 and position
    // (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    for (const Node* n = this; n && n->parent_; n = n->parent_)
        p = Rotate(p.Scale(n->localScale), n->localRotation) + n->localPosition;
    return p;
}

Vec3 Node::InverseTransformPoint(Vec3 p) const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n && n->parent_; n = n->parent_) chain.push_back(n);
    // The chain was gathered from this node upwards, so it is walked backwards: the outermost
    // transform was applied last and must be undone first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Node* n = *it;
        p = Rotate(p - n->localPosition, -n->localRotation);
        // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
        p = {n->localScale.x != 0 ? p.x / n->localScale.x : 0,
             n->localScale.y != 0 ? p.y / n->localScale.y : 0,
             n->localScale.z != 0 ? p.z / n->localScale.z : 0};
    }
    return p;
}

Vec3 Node::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Node::SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScale;
    // Rotations in between are ignored: a child turned 90 degrees under a parent scaled (2, 1)
    // still reports x = 2, though its x axis lies along the parent's y.
    for (const Node* n = parent_; n && n->parent_; n = n->parent_) s = s.Scale(n->localScale);
    return s;
}

float Node::rotation() const {
    float r = 0;
    // Angles add up without wrapping, so 270 under 180 reports 450.
    for (const Node* n = this; n && n->parent_; n = n->parent_) r += n->localRotation;
    return r;
}

bool Node::activeInHierarchy() const {
    // Unlike the transform walks this one includes the root, so switching the root off deactivates
    // the whole tree.
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    const int from = siblingIndex();
    // Clamping lets SetAsLastSibling pass a huge index and land on the last slot.
    const int to = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
    if (from == to) return;
    auto owned = std::move(sib[from]);
    sib.erase(sib.begin() + from);
    // The index counts positions after the removal, so the node ends exactly at `to`: moving A to
    // 2 in A, B, C, D gives B, C, A, D.
    sib.insert(sib.begin() + to, std::move(owned));
}

Node* Node::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& ch : children_) {
        if (ch->name != head || ch->destroyed_) continue;
        if (slash == std::string_view::npos) return ch.get();
        // When siblings share a name, a failed search below the first one goes on to the next
        // instead of giving up.
        if (Node* found = ch->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Needs a non-null parent_. The caller must keep the returned pointer, since dropping it frees the
// node and its subtree.
std::unique_ptr<Node> Node::DetachFromParent() {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
    auto owned = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return owned;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (!parent) parent = engine_->root();
    if (parent == parent_ || parent == this) return;
    // This also turns away the root itself, which is an ancestor of the new parent and has no
    // parent to be detached from.
    for (Node* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Both values depend on the old parents, so they are taken before detaching.
    const bool wasActive = activeInHierarchy();
    const Vec3 world = position();
    auto owned = DetachFromParent();
    parent_ = parent;
    parent->children_.push_back(std::move(owned));
    // Restores the position only; rotation and scale stay local and may look different under the
    // new parent.
    if (worldPositionStays) SetPosition(world);
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) ActivateTree(nowActive);
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    const bool nowActive = activeInHierarchy();
    // Under an inactive ancestor only the flag changes; callbacks wait until the ancestor is
    // activated.
    if (wasActive != nowActive) ActivateTree(nowActive);
}

// Runs a node's components before its children. Children switched off themselves are skipped,
// because their effective state did not change.
void Node::ActivateTree(bool becameActive) {
    // Indexes, not iterators: a callback may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (becameActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Checked again because Awake may have disabled or destroyed the component or
            // deactivated the node. enabledNow_ keeps a nested pass from sending OnEnable twice,
            // which is why it is set before the callback.
            if (c->enabled_ && !c->enabledNow_ && !c->destroyed_ && activeInHierarchy()) {
                c->enabledNow_ = true;
                engine_->NoteStartPending(c);
                c->OnEnable();
            }
        } else if (c->enabledNow_) {
            c->enabledNow_ = false;
            engine_->StopRoutinesOf(c);
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* ch = children_[i].get();
        if (ch->activeSelf_ && !ch->destroyed_) ch->ActivateTree(becameActive);
    }
}

// The component is stored, linked and registered before Awake so that its callbacks can already
// use the node. On an inactive node Awake is left to ActivateTree.
void Node::Attach(std::unique_ptr<Component> owned) {
    Component* c = owned.get();
    c->node_ = this;
    components_.push_back(std::move(owned));
    engine_->Register(c);
    if (!activeInHierarchy() || destroyed_) return;
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->destroyed_ && activeInHierarchy()) {
        c->enabledNow_ = true;
        engine_->NoteStartPending(c);
        c->OnEnable();
    }
}

void Destroy(Node* node) {
    if (node && !node->destroyed_) node->engine_->QueueDestroy(node);
}

void Destroy(Component* component) {
    if (component && !component->destroyed_) component->node_->engine_->QueueDestroy(component);
}

void DestroyImmediate(Node* node) {
    // The root has no parent and is therefore ignored here.
    if (!node || !node->parent_) return;
    node->engine_->DestroyNodeNow(node);
}

}  // namespace platform
