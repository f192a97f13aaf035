/*
 * Starts a separate program with the address as its single argument and reports whether that
 * program could be started, not whether a page ever opened. The constructor picks the program
 * name, and each call to Open looks it up afresh. The child's exit status is collected on a
 * detached thread and dropped.
 */
#include "platform/services/desktop/SpawnUrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/Environment.h"

extern char** environ;

namespace platform {

SpawnUrlOpener::SpawnUrlOpener() {
    program = EnvText("TILES_URL_OPENER");
    if (program.empty()) program = "xdg-open";
}

Status SpawnUrlOpener::Open(const std::string& url) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The opener's chatter stays out of the game's output.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string arg0 = program, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawnp returns the error number itself, so the message is built from rc and not errno.
    if (rc != 0) return MakeError("cannot start " + program + ": " + std::strerror(rc));
    // Reaped off the frame loop: the opener may take its time handing over to the browser.
    std::thread([pid] {
        int status = 0;
        // A signal may interrupt the wait; giving up then would leave the finished child as a
        // zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Status::Ok();
}

void InstallDesktopUrlOpener() {
    static SpawnUrlOpener* opener = new SpawnUrlOpener();
    if (!UrlOpener::Current()) UrlOpener::SetCurrent(opener);
}

}  // namespace platform
