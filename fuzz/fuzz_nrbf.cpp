// The binary object reader on arbitrary bytes, as the stored profile and catalogue copy are read.
// Whatever loads must write back and load again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "content/SongDataModel.h"
#include "platform/serial/Nrbf.h"
#include "session/UserDataModel.h"

namespace {

template <class T>
void RoundTrip(std::string_view bytes) {
    auto first = platform::FromNrbf<T>(bytes);
    if (!first) return;
    auto second = platform::FromNrbf<T>(platform::ToNrbf(*first));
    if (!second || !(*second == *first)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoundTrip<UserDataModel>(bytes);
    RoundTrip<std::vector<platform::Nullable<UserDataSong>>>(bytes);
    auto songs = platform::FromNrbf<std::vector<platform::Nullable<SongDataModel>>>(bytes);
    if (songs) (void)platform::ToNrbf(*songs);
    return 0;
}
