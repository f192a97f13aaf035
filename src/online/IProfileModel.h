#pragma once
// One row of a player list: a ranking row or a Facebook profile.
class IProfileModel {
public:
    virtual ~IProfileModel() = default;
};
