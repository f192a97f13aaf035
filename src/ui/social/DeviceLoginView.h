#pragma once
// While a device login waits for the player, shows its code, the address to visit and a QR code of
// the address, over every screen, with a button (and the back key) that cancels the login.
#include <string>

#include "platform/core/Component.h"

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform

class DeviceLoginView : public platform::Component {
public:
    static constexpr int SORTING_ORDER = 900;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    bool shown() const;

private:
    void Build();
    void Show(bool on);

    platform::Node* panel_ = nullptr;
    platform::Text* code_ = nullptr;
    platform::Text* address_ = nullptr;
    platform::Image* qr_ = nullptr;
    std::string shownFor_;  // the user code on screen
};
