#pragma once
// The templates of the dialogs: "Popups/Confirm", "Popups/Setting", "Popups/Rating" and
// "Popups/Calibration", and the cloud sync's questions routed to the confirm popup.
void RegisterDialogScenes();
void UnregisterDialogScenes();
