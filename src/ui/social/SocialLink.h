#pragma once
// Puts the cloud half of the profile store in place for the booted game: the profile sync over the
// social login (FacebookManager), asking its questions with the "Confirm" popup.
#include <memory>

#include "platform/core/Component.h"

class ProfileSync;

class SocialLink : public platform::Component {
public:
    SocialLink();
    ~SocialLink() override;
    void Awake() override;
    void OnDestroy() override;

    ProfileSync* sync() const { return sync_.get(); }

private:
    std::unique_ptr<ProfileSync> sync_;
};
