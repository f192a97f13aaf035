/*
 * Converts a stored binary record file to canonical JSON on standard output and builds such a file
 * from JSON, for whatever record type T the caller names. AddCommands registers the sub-commands,
 * whose callbacks run Dump or Write while the command line is being parsed. Input is read through
 * ReadInput, and failures go through Fail, which throws, so the code after a check can rely on it
 * having passed.
 */
#pragma once
// Shared by the `profile` and `songs` tools: a stored binary record file to canonical JSON and back.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "platform/serial/CanonicalJson.h"
#include "platform/serial/Json.h"
#include "platform/serial/Nrbf.h"
#include "platform/storage/File.h"

namespace record_file_tool {

// 64 MiB, or 67108864 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxInputBytes = 64u << 20;  // far above any profile or catalogue

// Prints the reason itself because CLI11 prints nothing for a RuntimeError; the exception only
// carries the exit code up to main.
[[noreturn]] inline void Fail(const std::string& tool, const std::string& message) {
    std::cerr << "tiles " << tool << ": " << message << "\n";
    throw CLI::RuntimeError(kExitBadInput);
}

// Checks the size before loading, so an oversized file is refused without being read into memory.
// A path whose size cannot be read, such as a missing file, ends at the first check.
inline std::string ReadInput(const std::string& tool, const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) Fail(tool, path + ": " + ec.message());
    if (size > kMaxInputBytes) Fail(tool, path + ": file of " + std::to_string(size) + " bytes is too large");
    auto bytes = platform::File::ReadAll(path);
    if (!bytes) Fail(tool, bytes.error());
    return std::move(*bytes);
}

template <class T>
void Dump(const std::string& tool, const std::string& path) {
    auto record = platform::FromNrbf<T>(ReadInput(tool, path));
    if (!record) Fail(tool, path + ": not a readable " + tool + " file: " + record.error());
    std::cout << platform::ToCanonicalJsonText(*record) << "\n";
}

template <class T>
void Write(const std::string& tool, const std::string& out, const std::string& jsonPath, bool json) {
    // Parsing and conversion must both succeed before the target is touched, so bad JSON leaves an
    // existing file as it was.
    auto doc = platform::ParseJsonText(ReadInput(tool, jsonPath));
    if (!doc) Fail(tool, jsonPath + ": " + doc.error());
    T record{};
    if (platform::Status s = platform::FromJson(*doc, record); !s) Fail(tool, jsonPath + ": " + s.error());
    const std::string bytes = platform::ToNrbf(record);
    // Writes of this file that were killed before their rename left temp files beside it.
    const std::filesystem::path target(out);
    // A bare file name has an empty parent path, so "." stands in for it: "a.bin" gives "." and
    // "a.bin", while "out/a.bin" gives "out" and "a.bin".
    platform::File::RemoveStaleTempFiles(target.has_parent_path() ? target.parent_path().string() : ".",
                                         target.filename().string());
    if (platform::Status s = platform::File::WriteAtomic(out, bytes); !s) Fail(tool, s.error());
    if (json)
        std::cout << platform::Json{{"file", out}, {"bytes", bytes.size()}}.dump() << "\n";
    else
        std::cout << "wrote " << bytes.size() << " bytes to " << out << "\n";
}

// `tiles TOOL dump FILE` and `tiles TOOL write OUT --from-json FILE`.
template <class T>
void AddCommands(CLI::App& app, const std::string& tool, const std::string& description,
                 const std::string& what) {
    struct Options {
        std::string file, out, fromJson;
        bool json = false;
    };
    // The options are bound to these fields and read by callbacks that run after AddCommands has
    // returned, so the callbacks share ownership to keep them alive.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(tool, description);
    cmd->require_subcommand(1);

    CLI::App* dump = cmd->add_subcommand("dump", "Print a stored " + what + " as canonical JSON");
    dump->add_option("FILE", options->file, "The stored file")->required();
    dump->add_flag("--json", options->json, "Machine-readable output (the output is always JSON)");
    dump->callback([options, tool] { Dump<T>(tool, options->file); });

    CLI::App* write = cmd->add_subcommand("write", "Write a stored " + what + " from its canonical JSON");
    write->add_option("OUT", options->out, "The file to write")->required();
    write->add_option("--from-json", options->fromJson, "Canonical JSON to write")->required();
    write->add_flag("--json", options->json, "Machine-readable output");
    write->callback([options, tool] { Write<T>(tool, options->out, options->fromJson, options->json); });
}

}  // namespace record_file_tool
