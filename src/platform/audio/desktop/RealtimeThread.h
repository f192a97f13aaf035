#pragma once
// A sound card's thread waits for a busy core and comes late, and the ear and the song clock follow
// it: the lowest real-time priority puts it ahead of ordinary work. Each period mixes a bounded
// amount, so it cannot starve the machine. Where the system refuses (no CAP_SYS_NICE, no
// RLIMIT_RTPRIO) the thread stays as it is. TILES_AUDIO_REALTIME=0 turns the request off.

namespace platform {

// Whether the environment allows the request (read when a device starts).
bool RealtimeAudioWanted();
// Raises the calling thread; true when it now runs at a real-time priority.
bool RaiseThisThreadToRealtime();

}  // namespace platform
