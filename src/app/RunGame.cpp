#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/AppOptions.h"

int RunGame(CLI::App& app) {
    (void)app;
    std::printf("tiles %s: no window yet; try `tiles --help`.\n", TILES_VERSION);
    return 0;
}
