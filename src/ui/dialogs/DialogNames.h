#pragma once
// Popups of the dialogs family beyond the shared names.
namespace Tiny {
struct DialogNames {
    static constexpr const char* Calibration = "Calibration";
};
}  // namespace Tiny
