#pragma once
// The browser build's deployment settings: a small JSON object beside the page (settings.json), as
// the desktop reads its environment. Its keys are the environment variables' names; the build's
// own settings stay the default for any key it leaves out. Only the keys listed below are taken,
// and addresses only when they are http or https, so the file cannot point the game at local files.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PageSettings {
    static constexpr const char* kFile = "settings.json";

    std::vector<std::pair<std::string, std::string>> values;  // name, value: to put in the environment
    std::vector<std::string> warnings;                        // what was left out, and why

    static PageSettings Read(std::string_view json);
};
