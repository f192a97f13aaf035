#pragma once
// A Facebook profile as the Graph API returns it: the player's own, or a friend's (no email).
#include <string>
#include <utility>

#include "online/IProfileModel.h"
#include "platform/serial/Fields.h"

struct FBProfile : IProfileModel {
    std::string id;
    std::string name;
    std::string email;

    FBProfile() = default;
    FBProfile(std::string id, std::string name, std::string email)
        : id(std::move(id)), name(std::move(name)), email(std::move(email)) {}
    TILES_FIELDS(FBProfile, id, name, email)
};
