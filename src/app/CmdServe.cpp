#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/AppOptions.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/serial/Json.h"
#include "platform/social/desktop/GraphServer.h"
#include "platform/storage/File.h"

namespace {

// A signal handler may do very little, so OnSignal only sets this flag and WaitForSignal polls it.
// Nothing resets it: one signal ends the wait for the rest of the process.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

// The parser writes straight into these fields, so their initial values are the option defaults.
// An empty dir or graphUsers means that source was not asked for.
struct ServeOptions {
    std::string dir;
    int port = 8080;
    bool json = false;
    platform::ContentServer::Fault fault;
    std::string graphUsers;  // --graph: the stand-in social Graph API instead of a folder
    platform::GraphServer::Options graph;
};

// Blocks until a signal, noticing it within about 50 ms. Catching the signal instead of letting it
// kill the process is what lets the callers go on to Stop().
void WaitForSignal() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void RunGraph(const ServeOptions& o) {
    auto text = platform::File::ReadAll(o.graphUsers);
    if (!text) {
        std::cerr << "tiles serve: " << o.graphUsers << ": " << text.error() << "\n";
        throw CLI::RuntimeError(kExitBadInput);
    }
    // Parsing comes before the server is built, so a malformed user file ends the command before
    // any port is opened.
    auto users = platform::GraphServer::ParseUsers(*text);
    if (!users) {
        std::cerr << "tiles serve: " << o.graphUsers << ": " << users.error() << "\n";
        throw CLI::RuntimeError(kExitBadInput);
    }
    platform::GraphServer server(std::move(*users), o.graph);
    if (auto status = server.Start(o.port); !status) {
        std::cerr << "tiles serve: " << status.error() << "\n";
        throw CLI::RuntimeError(1);
    }
    // truncateAfter is compared with 0 rather than tested for truth because 0 is a real setting:
    // drop the connection before any body byte. A path alone adds no fault, since it only narrows
    // the others.
    const auto& f = o.fault;
    if (f.status || f.delayMs || f.truncateAfter >= 0 || f.hang || f.chunkBytes || f.chunkDelayMs)
        server.http().AddFault(f);
    if (o.json) {
        // The port comes from the server, not the options, which still say 0 after --port 0.
        // std::endl flushes, so a script reading a pipe gets the line while this process sits in
        // WaitForSignal.
        platform::Json info = {{"url", server.Url()},
                               {"port", server.port()},
                               {"app_id", o.graph.appId},
                               {"client_token", o.graph.clientToken}};
        std::cout << info.dump() << std::endl;
    } else {
        std::cout << "Graph stand-in at " << server.Url() << " (app id " << o.graph.appId
                  << "; approve logins at " << server.Url("/device") << "; Ctrl-C stops)" << std::endl;
    }
    WaitForSignal();
    server.Stop();
}

void RunServe(const ServeOptions& o) {
    if (!o.graphUsers.empty()) {
        if (!o.dir.empty()) {
            std::cerr << "tiles serve: give a folder or --graph, not both\n";
            throw CLI::RuntimeError(kExitBadInput);
        }
        RunGraph(o);
        return;
    }
    if (o.dir.empty()) {
        std::cerr << "tiles serve: a folder to serve (or --graph USERS.json) is required\n";
        throw CLI::RuntimeError(kExitBadInput);
    }
    // The error_code overload reports failure without throwing, so a missing path gives false and
    // ends in the message below.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.dir, ec)) {
        std::cerr << "tiles serve: not a folder: " << o.dir << "\n";
        throw CLI::RuntimeError(kExitBadInput);
    }
    platform::ContentServer server(o.dir);
    if (auto status = server.Start(o.port); !status) {
        std::cerr << "tiles serve: " << status.error() << "\n";
        throw CLI::RuntimeError(1);
    }
    const auto& f = o.fault;
    bool faulty = f.status || f.delayMs || f.truncateAfter >= 0 || f.hang || f.chunkBytes || f.chunkDelayMs;
    if (faulty) server.AddFault(f);

    if (o.json) {
        platform::Json info = {{"url", server.Url()}, {"port", server.port()}, {"root", o.dir}};
        std::cout << info.dump() << std::endl;
    } else {
        std::cout << "Serving " << o.dir << " at " << server.Url() << " (Ctrl-C stops)" << std::endl;
    }
    WaitForSignal();
    server.Stop();
}

}  // namespace

void AddServeCommand(CLI::App& app) {
    // The callback holds a copy of this shared pointer, so the options outlive this function,
    // which returns before parsing fills them.
    auto o = std::make_shared<ServeOptions>();
    CLI::App* cmd = app.add_subcommand(
        "serve",
        "Serve a content folder over HTTP on 127.0.0.1 (catalogue and localization tables under "
        "/data/Configs/, song files), optionally misbehaving for tests. Faults can also be set while "
        "running: GET /_control/fault?status=500&delay_ms=..&truncate_after=..&hang=1&chunk_bytes=..&"
        "chunk_delay_ms=..&path=PREFIX, GET /_control/clear, GET /_control/requests.");
    cmd->add_option("dir", o->dir, "Folder to serve");
    cmd->add_option(
        "--graph", o->graphUsers,
        "Serve the stand-in social Graph API for the users of this JSON file instead "
        "({\"users\":[{\"id\",\"name\",\"email\",\"friends\":[ids]}]}): device login, /me, "
        "/me/friends, /{id}/picture; approve at /device or GET /_control/approve?user_code=..&user=ID");
    cmd->add_option("--app-id", o->graph.appId, "Graph stand-in: the app id it accepts");
    cmd->add_option("--client-token", o->graph.clientToken, "Graph stand-in: the client token it accepts");
    cmd->add_option("--auto-approve", o->graph.autoApprove,
                    "Graph stand-in: approve every login code for this user id at once");
    cmd->add_option("--code-seconds", o->graph.expiresIn, "Graph stand-in: how long a login code lives")
        ->check(CLI::Range(1, 3600));
    cmd->add_option("--poll-seconds", o->graph.interval, "Graph stand-in: the interval asked between polls")
        ->check(CLI::Range(1, 60));
    cmd->add_option("--port", o->port, "Port on 127.0.0.1 (0 picks a free one)")->check(CLI::Range(0, 65535));
    cmd->add_flag("--json", o->json, "Print the address as JSON on the first line");
    cmd->add_option("--fault-path", o->fault.path, "Apply the faults below only to paths starting with this");
    cmd->add_option("--status", o->fault.status, "Answer every request with this HTTP status")
        ->check(CLI::Range(100, 599));
    cmd->add_option("--delay-ms", o->fault.delayMs, "Wait this long before answering")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--truncate-after", o->fault.truncateAfter,
                    "Announce the full length but drop the connection after this many body bytes")
        ->check(CLI::NonNegativeNumber);
    cmd->add_flag("--hang", o->fault.hang, "Accept requests and never answer");
    cmd->add_option("--chunk-bytes", o->fault.chunkBytes, "Send bodies in pieces of this many bytes");
    cmd->add_option("--chunk-delay-ms", o->fault.chunkDelayMs, "Pause before each piece")
        ->check(CLI::NonNegativeNumber);
    cmd->callback([o] { RunServe(*o); });
}
