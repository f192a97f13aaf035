#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/net/desktop/CurlTransport.h"

// One frame while N downloads wait on a server that never answers: what the web transport adds to
// every frame of the song-loading screen when the network is slow (budget: well under 1 ms).
static void BM_FrameWithStalledDownloads(benchmark::State& state) {
    auto root = std::filesystem::temp_directory_path() / "tiles-bench-http";
    std::filesystem::create_directories(root);
    platform::ContentServer server(root.string());
    if (!server.Start()) {
        state.SkipWithError("no server");
        return;
    }
    server.AddFault({.hang = true});
    {
        platform::Engine engine;
        platform::CurlTransport::Install(engine);
        std::vector<std::shared_ptr<platform::HttpRequest>> requests;
        for (int i = 0; i < state.range(0); ++i) {
            requests.push_back(
                platform::HttpRequest::Get(server.Url("/songs/" + std::to_string(i) + ".mp3")));
            requests.back()->Send();
        }
        for (int i = 0; i < 20; ++i) engine.Frame();  // connections made, requests sent
        for (auto _ : state) engine.Frame();
        for (auto& r : requests) r->Abort();
    }
    server.Stop();
}
BENCHMARK(BM_FrameWithStalledDownloads)->Arg(2)->Arg(16)->Unit(benchmark::kMicrosecond);
