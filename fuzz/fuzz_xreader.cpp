// XReader::Load over any bytes, into the song record and a record with every supported field type.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/SongDataModel.h"
#include "content/XReader.h"
#include "platform/core/Log.h"

namespace {
enum class Kind { A, B };
struct Everything {
    std::string s;
    platform::NullableText t;
    int32_t i = 0;
    float f = 0;
    bool b = false;
    platform::Vec3 v;
    Kind k = Kind::A;
    std::vector<int32_t> li;
    std::vector<std::string> ls;
    platform::List<int32_t> nli;
    TILES_FIELDS(Everything, s, t, i, f, b, v, k, li, ls, nli)
    static constexpr XName XNames[] = {{"s", "alias"}, {"i", "number"}};
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::Log::SetPrinting(false), true);
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the delimiter, so tabs, commas and odd ones all get their turn.
    const char delimiter = static_cast<char>(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto songs = XReader::Load<SongDataModel>(text, delimiter);
    auto rows = XReader::Load<Everything>(text, delimiter);
    auto one = XReader::LoadVerticalData<Everything>(text, delimiter);
    size_t pairs = 0;
    for (const auto& p : XReader::GetHorizontalData(text, delimiter))
        pairs += p.first.size() + p.second.size();
    (void)songs;
    (void)rows;
    (void)one;
    (void)pairs;
    return 0;
}
