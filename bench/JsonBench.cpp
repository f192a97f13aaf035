// JSON: a large profile written and read through its field table, and a free-form cloud answer
// parsed and written back.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/serial/Json.h"
#include "session/UserDataModel.h"

namespace {

// Fills two lists with 2,000 entries each, so list handling outweighs the single fields. The last
// song, i = 1999, is {1999, 14993, 4, 2299}, and the last bought id is 5997.
UserDataModel BigProfile() {
    UserDataModel m;
    // Text outside ASCII, so the writer and reader also meet multi-byte UTF-8.
    m.facebook_name = std::string("Người chơi ") + "\xE2\x98\x85";
    m.exp = 123456789;
    for (int i = 0; i < 2000; ++i) {
        m.song_data.edit().push_back(UserDataSong{i, 1000 + i * 7, i % 7, 300 + i});
        m.song_buy.edit().push_back(i * 3);
    }
    return m;
}

// A ranking answer as the cloud sends it: an array of player objects with mixed value types.
std::string RankingAnswer() {
    std::string s = R"({"result":{"code":0,"me":{"index_me":17,"score":1.5e3},"list":[)";
    for (int i = 0; i < 1000; ++i) {
        // The comma goes before each entry but the first, because JSON allows none after the last.
        if (i) s += ',';
        // For i = 5 this gives id "900005", a name with escaped quotes around the 5, score 185,
        // ratio 0.5 and vip true. The number is pasted after "0.", so 10 gives 0.10. The ternary
        // needs its parentheses, since + binds tighter.
        s += R"({"id":")" + std::to_string(900000 + i) + R"(","name":"Player \")" + std::to_string(i) +
             R"(\" é","score":)" + std::to_string(i * 37) + R"(,"ratio":0.)" + std::to_string(i) +
             R"(,"vip":)" + (i % 2 ? "true" : "false") + R"(,"tags":[1,2,3],"note":null})";
    }
    // Closes the list, the result object and the outer object, in that order.
    return s + "]}}";
}

// The profile does not change between passes, so the size of the last text stands for each of them
// in the byte rate.
void BM_JsonWriteProfile(benchmark::State& state) {
    const UserDataModel m = BigProfile();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = platform::ToJsonText(m);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_JsonWriteProfile)->Unit(benchmark::kMicrosecond);

// The input comes from ToJsonText, so this also needs writer and reader to agree on the format.
// Writing it happens before the loop and is not timed.
void BM_JsonReadProfile(benchmark::State& state) {
    const std::string text = platform::ToJsonText(BigProfile());
    for (auto _ : state) {
        auto m = platform::FromJsonText<UserDataModel>(text);
        if (!m) state.SkipWithError("profile did not read");
        benchmark::DoNotOptimize(m->song_data.get().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonReadProfile)->Unit(benchmark::kMicrosecond);

// Parses into a generic document with no field table, unlike the profile read.
void BM_JsonParseDocument(benchmark::State& state) {
    const std::string text = RankingAnswer();
    for (auto _ : state) {
        auto j = platform::ParseJsonText(text);
        if (!j) state.SkipWithError("answer did not parse");
        benchmark::DoNotOptimize(&*j);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParseDocument)->Unit(benchmark::kMicrosecond);

// Parses once up front, so just the dump is timed. The rate uses the length of the dumped text,
// because numbers such as 1.5e3 may be written differently from the source.
void BM_JsonDumpDocument(benchmark::State& state) {
    const auto j = platform::ParseJsonText(RankingAnswer());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = j->dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_JsonDumpDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
