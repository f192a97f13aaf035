#pragma once
// Runs the built `tiles` program for end-to-end tests of its sub-commands.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

struct TilesRun {
    int code;         // exit code, -1 when it did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// `env` goes before the program ("TILES_LANGUAGE=French"); `args` after it.
inline TilesRun RunTiles(const std::string& args, const std::string& env = "") {
    static std::atomic<int> counter{0};
    const std::string errPath =
        (std::filesystem::temp_directory_path() /
         ("tiles-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
            .string();
    const std::string cmd = env + " " + TILES_BINARY + " " + args + " 2>" + errPath;
    TilesRun r{-1, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errPath);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    std::filesystem::remove(errPath);
    return r;
}
