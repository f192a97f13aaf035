#pragma once
// Small scenes for screen-manager tests: each scene's controller writes what happens to it into one
// shared journal ("A.OnSet 7", "A.OnHide", ...), and the scenes are unregistered when the test ends.
#include <any>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/screens/Scenes.h"
#include "platform/screens/ScreenController.h"

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Lines written since the last Take.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

class JournalScreen : public platform::ScreenController {
public:
    Journal* journal = nullptr;
    std::string tag;
    int enableFS = 0;
    int startedAlone = 0;

    void OnSet(const std::any& data) override {
        const int* n = std::any_cast<int>(&data);
        Write("OnSet" + (n ? " " + std::to_string(*n) : std::string()));
    }
    void OnShow() override { Write("OnShow"); }
    void OnHide() override { Write("OnHide"); }
    void OnFocus(bool focus) override { Write(focus ? "OnFocus 1" : "OnFocus 0"); }
    void OnEnableFS() override { ++enableFS; }
    void OnStartWithoutSceneManager() override { ++startedAlone; }

private:
    void Write(const std::string& what) {
        if (journal) journal->Add(tag + "." + what);
    }
};

// Registers scenes named by the test; each build counts and writes its controller's journal.
class ScreenScenes {
public:
    explicit ScreenScenes(Journal& journal) : journal_(journal) {}
    ~ScreenScenes() {
        for (const auto& n : names_) platform::Scenes::Unregister(n);
    }
    ScreenScenes(const ScreenScenes&) = delete;
    ScreenScenes& operator=(const ScreenScenes&) = delete;

    void Add(const std::string& name) {
        names_.push_back(name);
        platform::Scenes::Register(name, [this, name](platform::Node* parent) {
            ++builds[name];
            platform::Node* root = platform::Node::Create(name, parent);
            auto* c = root->AddComponent<JournalScreen>();
            c->journal = &journal_;
            c->tag = name;
            return root;
        });
    }

    std::map<std::string, int> builds;

private:
    Journal& journal_;
    std::vector<std::string> names_;
};
