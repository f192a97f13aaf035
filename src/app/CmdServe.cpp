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

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

struct ServeOptions {
    std::string dir;
    int port = 8080;
    bool json = false;
    platform::ContentServer::Fault fault;
};

void RunServe(const ServeOptions& o) {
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
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
}

}  // namespace

void AddServeCommand(CLI::App& app) {
    auto o = std::make_shared<ServeOptions>();
    CLI::App* cmd = app.add_subcommand(
        "serve",
        "Serve a content folder over HTTP on 127.0.0.1 (catalogue and localization tables under "
        "/data/Configs/, song files), optionally misbehaving for tests. Faults can also be set while "
        "running: GET /_control/fault?status=500&delay_ms=..&truncate_after=..&hang=1&chunk_bytes=..&"
        "chunk_delay_ms=..&path=PREFIX, GET /_control/clear, GET /_control/requests.");
    cmd->add_option("dir", o->dir, "Folder to serve")->required();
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
