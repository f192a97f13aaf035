#pragma once
// A scene object: name, active flag, parent and children, local transform and components.
// A node owns its children and components. Nodes without a parent hang under the engine's root.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Engine;

class Node {
public:
    // Makes a node under `parent`, or under the current engine's root when parent is null.
    static Node* Create(std::string name, Node* parent = nullptr);

    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    // A root node that a scene load leaves in place (long-lived services). Set through
    // KeepAcrossScenes; the screen manager reads it.
    bool keepAcrossScenes = false;
    void KeepAcrossScenes() { keepAcrossScenes = true; }

    // Local transform: position, scale and rotation about z in degrees.
    Vec3 localPosition;
    Vec3 localScale = Vec3::one();
    float localRotation = 0;

    // World transform, composed through the parents.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;
    float rotation() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Node* parent() const { return parent_; }
    void SetParent(Node* parent, bool worldPositionStays = false);
    size_t childCount() const { return children_.size(); }
    Node* GetChild(size_t i) const { return children_[i].get(); }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(1u << 30)); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A child by name, or a path of names separated by '/'.
    Node* Find(std::string_view path) const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* c = owned.get();
        Attach(std::move(owned));
        return c;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    friend class Component;
    friend void Destroy(Node*);
    friend void Destroy(Component*);
    friend void DestroyImmediate(Node*);

    Node(std::string name, Engine* engine);
    void Attach(std::unique_ptr<Component> c);
    void ActivateTree(bool becameActive);
    std::unique_ptr<Node> DetachFromParent();

    Engine* engine_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
};

// Deferred to the end of the frame; the object keeps working until then. Safe while iterating.
void Destroy(Node* node);
void Destroy(Component* component);
// Now: OnDisable and OnDestroy run at once and the node is freed (never call it on a node whose
// component is running right now).
void DestroyImmediate(Node* node);

template <class T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace platform
