#pragma once
// Shows the ad manager's "no ad" notice in the confirm popup (one button, no answer wanted); where
// no confirm popup is registered, as a toast.
void InstallAdsNotice();
