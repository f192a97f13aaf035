#pragma once
// Named builders of node trees: what a saved template is in a scene editor. Screens, popups and
// pooled objects register a builder once and instantiate it by name.
//
//   Templates::Register("Popups/Confirm", [](Node* parent) {
//       Node* root = Node::Create("Confirm", parent);
//       root->AddComponent<ConfirmPopup>()->title = Node::Create("Title", root);
//       return root;
//   });
//   Node* popup = Templates::Instantiate("Popups/Confirm", canvas);
//
// Like a saved template, the tree is complete before it wakes: the builder works under an inactive
// staging node placed under `parent`, and Awake/OnEnable of every component run once the finished
// tree is moved to `parent` (in tree order), so a builder may set component fields after AddComponent
// and Awake sees them. Under an inactive parent they run when the parent becomes active.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Node;

class Templates {
public:
    using Builder = std::function<Node*(Node* parent)>;

    // Registers or replaces (with a warning) the builder called `name`.
    static void Register(std::string name, Builder builder);
    static bool Unregister(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();

    // Builds the named tree under `parent` (the engine's root when null). Returns its top node, or
    // null with a warning when no such template exists or the builder made nothing.
    static Node* Instantiate(std::string_view name, Node* parent = nullptr);
    static Node* Instantiate(const Builder& builder, Node* parent = nullptr);

private:
    static Node* Build(const Builder& builder, Node* parent, std::string_view what);
};

}  // namespace platform
