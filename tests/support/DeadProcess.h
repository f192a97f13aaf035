#pragma once
// The id of a process that has just ended: what a save killed in mid-write leaves in its temp name.
#include <sys/wait.h>
#include <unistd.h>

inline long DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
