/*
 * Keeps node tree builders in one process-wide map and runs them on demand. Both Instantiate
 * overloads end in Build, which lets the builder work under an inactive staging node, moves what
 * it made to the real parent and then removes the staging node. Failures are logged and come back
 * as null, so callers must test the result.
 */
#include "platform/core/Templates.h"

#include <algorithm>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace platform {
namespace {
// Created on first use, so static initialisers in other files may register templates. std::less<>
// allows lookup by string_view without building a string.
std::map<std::string, Templates::Builder, std::less<>>& Registry() {
    static std::map<std::string, Templates::Builder, std::less<>> registry;
    return registry;
}
}  // namespace

void Templates::Register(std::string name, Builder builder) {
    if (!builder) {
        Log::Warning("Template '" + name + "' registered without a builder: ignored");
        return;
    }
    auto& reg = Registry();
    if (reg.count(name)) Log::Warning("Template '" + name + "' registered twice: the last one wins");
    // The name is moved from only here, after the warning above has read it.
    reg[std::move(name)] = std::move(builder);
}

bool Templates::Unregister(std::string_view name) {
    auto& reg = Registry();
    auto it = reg.find(name);
    if (it == reg.end()) return false;
    reg.erase(it);
    return true;
}

bool Templates::Has(std::string_view name) { return Registry().find(name) != Registry().end(); }

std::vector<std::string> Templates::Names() {
    std::vector<std::string> names;
    for (auto& [name, builder] : Registry()) names.push_back(name);
    return names;
}

void Templates::Clear() { Registry().clear(); }

Node* Templates::Instantiate(std::string_view name, Node* parent) {
    auto& reg = Registry();
    auto it = reg.find(name);
    if (it == reg.end()) {
        Log::Warning("Template not found: " + std::string(name));
        return nullptr;
    }
    // A copy: the builder may register or replace templates while it runs.
    const Builder builder = it->second;
    return Build(builder, parent, name);
}

Node* Templates::Instantiate(const Builder& builder, Node* parent) {
    if (!builder) {
        Log::Warning("Template instantiated without a builder");
        return nullptr;
    }
    return Build(builder, parent, "<builder>");
}

Node* Templates::Build(const Builder& builder, Node* parent, std::string_view what) {
    Engine* engine = parent ? parent->engine() : Engine::Current();
    if (!engine) {
        Log::Error("Template '" + std::string(what) + "' instantiated with no live engine");
        return nullptr;
    }
    if (!parent) parent = engine->root();
    if (parent->destroyed()) {
        Log::Warning("Template '" + std::string(what) + "' instantiated under a destroyed node: ignored");
        return nullptr;
    }
    Node* staging = Node::Create("<template " + std::string(what) + ">", parent);
    // Must come before the builder runs, or components would wake before their fields are set.
    staging->SetActive(false);
    Node* top = builder(staging);
    // Everything the builder put under the staging node goes to the real parent, in order; this is
    // where the tree wakes up.
    while (staging->childCount() > 0 && !staging->destroyed()) staging->GetChild(0)->SetParent(parent);
    if (!staging->destroyed()) DestroyImmediate(staging);
    // Tested after the move, since waking can destroy the top node, as a second SingletonMono does
    // to its own.
    if (!top || top->destroyed()) {
        Log::Warning("Template '" + std::string(what) + "' built nothing");
        return nullptr;
    }
    return top;
}

}  // namespace platform
