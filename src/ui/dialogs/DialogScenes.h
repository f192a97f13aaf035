#pragma once
// The templates of the dialogs: "Popups/Confirm", "Popups/Setting" and "Popups/Rating", and the cloud
// sync's questions routed to the confirm popup. The settings popup's "Calibrate" opens the popup
// "Calibration" by name (gameplay/calibration registers it).
void RegisterDialogScenes();
void UnregisterDialogScenes();
