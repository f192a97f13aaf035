/*
 * Groups a player's Facebook identity and device details as nullable texts that are serialized and
 * compared together.
 */
#pragma once
// Identity record carried inside the profile; the backend reads the device members.
#include <string_view>

#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

struct UserProfile {
    static constexpr std::string_view kTypeName = "UserProfile";

    // UserDataModel holds this id and the name at its top level too; AppendDataFacebook and
    // UnlinkFB change both copies.
    platform::NullableText facebook_id;
    platform::NullableText facebook_name;
    platform::NullableText email;
    platform::NullableText device_model;
    platform::NullableText push_id;
    platform::NullableText device_id;
    platform::NullableText device_os;

    TILES_FIELDS(UserProfile, facebook_id, facebook_name, email, device_model, push_id, device_id, device_os)
    bool operator==(const UserProfile&) const = default;
};
