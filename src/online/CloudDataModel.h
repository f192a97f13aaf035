#pragma once
// Members every cloud function result carries. Results are read by member name: absent members keep
// these values, unknown ones are ignored.
#include <cstdint>

#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

struct CloudDataModel {
    int32_t result_code = 0;
    platform::NullableText extra;
    bool is_new = false;
    int64_t server_time = 0;

    TILES_FIELDS(CloudDataModel, result_code, extra, is_new, server_time)
};
