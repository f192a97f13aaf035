/*
 * Reads the environment switch and asks the Linux scheduler to put the calling thread in the
 * round-robin class.
 */
#include "platform/audio/desktop/RealtimeThread.h"

#include <sched.h>

#include "platform/core/Environment.h"

namespace platform {

bool RealtimeAudioWanted() { return EnvText("TILES_AUDIO_REALTIME") != "0"; }

bool RaiseThisThreadToRealtime() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    // Pid 0 means the calling thread, and reset-on-fork keeps the threads it creates from
    // inheriting the priority.
    return sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace platform
