#pragma once
// The creatives of our own ad network, listed in a JSON file on the content server:
//   {"creatives": [{"id": "rain_theme", "title": "Unlock the rain theme", "picture": "rain_theme.png",
//                   "seconds": 5, "link": ""}]}
// `picture` is an http(s) address or a path relative to the list's own address.
#include <string>
#include <vector>

#include "platform/serial/Fields.h"

struct HouseAdCreative {
    std::string id;
    std::string title;
    std::string picture;
    float seconds = 5;
    std::string link;  // optional, shown under the title

    TILES_FIELDS(HouseAdCreative, id, title, picture, seconds, link)
};

struct HouseAdList {
    std::vector<HouseAdCreative> creatives;

    TILES_FIELDS(HouseAdList, creatives)
};
