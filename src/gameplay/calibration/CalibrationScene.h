#pragma once
// The template "Popups/Calibration": the calibration as a popup of the game, opened from the
// settings popup.
void RegisterCalibrationScene();
void UnregisterCalibrationScene();
