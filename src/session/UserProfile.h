#pragma once
// Identity record carried inside the profile; the backend reads the device members.
#include <string_view>

#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

struct UserProfile {
    static constexpr std::string_view kTypeName = "UserProfile";

    platform::Text facebook_id;
    platform::Text facebook_name;
    platform::Text email;
    platform::Text device_model;
    platform::Text push_id;
    platform::Text device_id;
    platform::Text device_os;

    TILES_FIELDS(UserProfile, facebook_id, facebook_name, email, device_model, push_id, device_id, device_os)
    bool operator==(const UserProfile&) const = default;
};
