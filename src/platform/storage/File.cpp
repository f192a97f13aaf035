/*
 * Reads whole files and replaces them so that a reader sees either the old content or the new. A
 * write goes to a temporary file beside the target, is flushed, and is then renamed over it; the
 * old file can be kept as a backup on the way. Temporary names carry the writer's process id,
 * which lets RemoveStaleTempFiles tell leftovers of dead processes from writes in progress.
 * Successful changes are reported through one optional hook, and two more hooks let tests make
 * steps fail.
 */
#include "platform/storage/File.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"

namespace platform {
namespace {

std::function<bool(const std::string&)> g_beforeRename;
std::function<void(const std::string&)> g_afterChange;
std::function<std::string(const std::string&)> g_renameFailure;
// Keeps temporary names apart within one process; the process id in the name does so between
// processes.
std::atomic<unsigned> g_tempCounter{0};

void Changed(const std::string& path) {
    if (g_afterChange) g_afterChange(path);
}

constexpr std::string_view kTempMark = ".tmp-";

// The limit of 18 digits keeps the later std::stol within a 64-bit long, so it does not throw.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool ProcessIsAlive(long pid) {
    if (pid == ::getpid()) return true;
    // EPERM: it exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Reads errno, so it must be called before any clean-up such as close or unlink that may overwrite
// it.
std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Gives names like "save.json.tmp-4242-7", the form TempFileOwner takes apart again.
std::string TempNameFor(const std::string& path) {
    return path + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
           std::to_string(g_tempCounter.fetch_add(1));
}

// The current file becomes the backup: a second name for it (no copy) renamed over the old backup.
void KeepBackup(const std::string& path, const std::string& backupPath) {
    if (!File::Exists(path)) return;
    const std::string link = TempNameFor(backupPath);
    Status kept;
    // With a link the file stays reachable under its own name throughout, and the old backup is
    // there until the rename replaces it.
    if (::link(path.c_str(), link.c_str()) == 0) {
        if (std::rename(link.c_str(), backupPath.c_str()) != 0) {
            kept = MakeError(ErrnoText("cannot replace", backupPath));
            ::unlink(link.c_str());
        }
    } else if (auto old = File::ReadAll(path)) {  // a file system without hard links
        // Called without a backup path, so it does not come back into KeepBackup.
        kept = File::WriteAtomic(backupPath, *old);
    } else {
        kept = MakeError(old.error());
    }
    if (!kept) Log::Warning("previous " + path + " not kept: " + kept.error());
}

}  // namespace

Expected<std::string> File::ReadAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return MakeError(ErrnoText("cannot open", path));
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return MakeError(ErrnoText("cannot read", path));
    return data;
}

Expected<std::string> File::ReadAll(const std::string& path, size_t maxBytes) {
    auto tooLarge = [&](const std::string& size) {
        return MakeError("file of " + size + " bytes is larger than the limit of " +
                         std::to_string(maxBytes) + " bytes");
    };
    std::error_code ec;
    // A size that cannot be told, as for a pipe, is no error here; the loop below enforces the
    // limit.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > maxBytes)
        return tooLarge(std::to_string(size));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return MakeError(ErrnoText("cannot open", path));
    std::string data;
    char buf[65536];
    size_t n;
    // Counted while reading too, so a pipe or a growing file is bounded as well.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // The data read so far does not exceed maxBytes, so the subtraction cannot wrap. With a
        // limit of 100000 and 65536 bytes read, 34464 more are accepted and one beyond that is
        // refused.
        if (n > maxBytes - data.size()) {
            std::fclose(f);
            return tooLarge("more than " + std::to_string(maxBytes));
        }
        data.append(buf, n);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return MakeError(ErrnoText("cannot read", path));
    return data;
}

Status File::WriteAtomic(const std::string& path, std::string_view bytes) {
    return WriteAtomic(path, bytes, {});
}

// The order matters: the new bytes are on disk before the backup or the target is touched, so a
// failed write leaves both as they were. The temporary file shares the target's folder because a
// rename does not work across file systems.
Status File::WriteAtomic(const std::string& path, std::string_view bytes, const std::string& backupPath) {
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::error_code ec;
        // The error is not looked at here; if the folder is missing, the open below fails and
        // reports it.
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    const std::string temp = path + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
                             std::to_string(g_tempCounter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return MakeError(ErrnoText("cannot create", temp));
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            const std::string reason = ErrnoText("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return MakeError(reason);
        }
        done += static_cast<size_t>(w);
    }
    // EINVAL means this kind of file does not support flushing, which is accepted.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const std::string reason = ErrnoText("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return MakeError(reason);
    }
    ::close(fd);
    // A hook returning false leaves the temporary file in place, as a process dying at this point
    // would.
    if (g_beforeRename && !g_beforeRename(temp)) return MakeError("write interrupted before rename: " + path);
    if (!backupPath.empty()) KeepBackup(path, backupPath);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string reason = ErrnoText("cannot replace", path);
        ::unlink(temp.c_str());
        return MakeError(reason);
    }
    // Make the rename itself durable.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Reported once both renames have been tried, so the hook finds the new content under the
    // target's name.
    if (!backupPath.empty()) Changed(backupPath);
    Changed(path);
    return {};
}

// True for regular files, not directories; a lookup error counts as "not there".
bool File::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A path that was not there gives false and no report to the hook.
bool File::Remove(const std::string& path) {
    std::error_code ec;
    const bool removed = std::filesystem::remove(path, ec);
    if (removed) Changed(path);
    return removed;
}

Status File::Rename(const std::string& from, const std::string& to) {
    if (g_renameFailure) {
        // An empty reason lets the real rename go ahead.
        if (std::string reason = g_renameFailure(from); !reason.empty())
            return MakeError("cannot rename " + from + ": " + reason);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) return MakeError(ErrnoText("cannot rename", from));
    Changed(to);
    return {};
}

Status File::CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return MakeError("cannot create " + path + ": " + ec.message());
    return {};
}

void File::SetAfterChangeHook(std::function<void(const std::string&)> hook) {
    g_afterChange = std::move(hook);
}

std::optional<long> File::TempFileOwner(std::string_view fileName) {
    // The last mark counts, so a target whose own name contains ".tmp-" still works:
    // "a.tmp-1-2.tmp-30-4" belongs to process 30.
    const size_t mark = fileName.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view rest = fileName.substr(mark + kTempMark.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) ||
        !AllDigits(rest.substr(dash + 1)))
        return std::nullopt;
    const long pid = std::stol(std::string(rest.substr(0, dash)));
    // Zero is refused because kill would take it as the caller's whole process group.
    if (pid <= 0) return std::nullopt;
    return pid;
}

// Goes through this one folder without descending. An empty target accepts leftovers of any file,
// and a listing error ends the walk with the count so far.
int File::RemoveStaleTempFiles(const std::string& dir, std::string_view target) {
    int removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto owner = TempFileOwner(name);
        // A living owner, this process included, may still be writing its file.
        if (!owner || ProcessIsAlive(*owner)) continue;
        // Compares what stands before the mark with the target, so "save.json" does not match
        // leftovers of "save.json.bak".
        if (!target.empty() && name.compare(0, name.rfind(kTempMark), target) != 0) continue;
        std::error_code type;
        if (!it->is_regular_file(type)) continue;
        if (Remove(it->path().string())) ++removed;
    }
    return removed;
}

void File::SetBeforeRenameHookForTesting(std::function<bool(const std::string&)> hook) {
    g_beforeRename = std::move(hook);
}

void File::SetRenameFailureForTesting(std::function<std::string(const std::string&)> hook) {
    g_renameFailure = std::move(hook);
}

}  // namespace platform
