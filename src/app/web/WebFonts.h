#pragma once
// The bold face and the CJK fallback face are most of the font bytes (0.35 MB and 2.3 MB gzipped)
// and no first screen needs them, so the page does not wait for them: they come from `fonts/`
// beside the page after the first frame, are kept in the data directory for later visits, and
// appear at the paths the font table names. Until then bold is drawn thickened; texts drawn before
// a face arrives draw again with it.
#include "platform/core/Coroutine.h"

// Links the copies kept by an earlier visit into place.
void UseStoredLateFonts();
// Downloads the faces that are not there yet, one after the other, and tells the texts of each.
platform::Task FetchLateFonts();
// "fetching", "ready" (every face there) or "failed", for the test hook.
const char* LateFontsState();
