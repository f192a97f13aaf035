/*
 * Gives scenes their own part of the Templates registry by prefixing each name, so "Menu" is kept
 * as "Scenes/Menu". Build makes the tree and announces it; Load first clears the root's children,
 * then calls Build.
 */
#include "platform/screens/Scenes.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace platform {
namespace {
std::string TemplateName(std::string_view name) { return "Scenes/" + std::string(name); }
}  // namespace

void Scenes::Register(std::string_view name, Templates::Builder builder) {
    Templates::Register(TemplateName(name), std::move(builder));
}

bool Scenes::Unregister(std::string_view name) { return Templates::Unregister(TemplateName(name)); }

bool Scenes::Has(std::string_view name) { return Templates::Has(TemplateName(name)); }

Node* Scenes::Build(std::string_view name, Node* parent) {
    if (!Has(name)) {
        Log::Error("No scene named '" + std::string(name) + "'");
        return nullptr;
    }
    Node* root = Templates::Instantiate(TemplateName(name), parent);
    if (!root) return nullptr;
    // The root takes the plain scene name before the event is raised, so listeners see it; they
    // run before the caller gets the node back.
    root->name = std::string(name);
    OnSceneLoaded.Raise(LoadedScene{std::string(name), {root}});
    return root;
}

Node* Scenes::Load(std::string_view name) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    // Checked before the loop, so that a wrong name can't leave an empty root.
    if (!Has(name)) {
        Log::Error("No scene named '" + std::string(name) + "'");
        return nullptr;
    }
    Node* top = engine->root();
    for (size_t i = 0; i < top->childCount(); ++i) {
        Node* n = top->GetChild(i);
        if (n->keepAcrossScenes || n->destroyed()) continue;
        // Gone from view at once; freed at the end of the frame.
        n->SetActive(false);
        Destroy(n);
    }
    return Build(name, top);
}

}  // namespace platform
