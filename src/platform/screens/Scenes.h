#pragma once
// Named scenes: a scene is a node tree made by a builder registered once under its name (kept in the
// Templates registry as "Scenes/<name>"). The screen manager builds screens, popups and the menu from
// them under its own layers; Load replaces the whole scene as a level load does, keeping only the
// root nodes marked keepAcrossScenes. Every build raises OnSceneLoaded.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Templates.h"

namespace platform {

class Node;

struct LoadedScene {
    std::string name;
    std::vector<Node*> roots;  // the scene's top nodes, in scene order
};

class Scenes {
public:
    static void Register(std::string_view name, Templates::Builder builder);
    static bool Unregister(std::string_view name);
    static bool Has(std::string_view name);

    // Builds the named scene under `parent` (the engine's root when null) and raises OnSceneLoaded.
    // Null, with an error line, when no scene has that name.
    static Node* Build(std::string_view name, Node* parent = nullptr);

    // Destroys every root node not kept across scenes, then builds the named scene at the root. A
    // name with no scene changes nothing and returns null.
    static Node* Load(std::string_view name);

    static inline Event<const LoadedScene&> OnSceneLoaded;
};

}  // namespace platform
