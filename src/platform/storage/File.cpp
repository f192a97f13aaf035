#include "platform/storage/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

std::function<bool(const std::string&)> g_beforeRename;
std::function<std::string(const std::string&)> g_renameFailure;
std::atomic<unsigned> g_tempCounter{0};

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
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
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > maxBytes)
        return tooLarge(std::to_string(size));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return MakeError(ErrnoText("cannot open", path));
    std::string data;
    char buf[65536];
    size_t n;
    // Counted while reading too, so a pipe or a growing file is bounded as well.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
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
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    const std::string temp =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return MakeError(ErrnoText("cannot create", temp));
    size_t done = 0;
    while (done < bytes.size()) {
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
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const std::string reason = ErrnoText("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return MakeError(reason);
    }
    ::close(fd);
    if (g_beforeRename && !g_beforeRename(temp)) return MakeError("write interrupted before rename: " + path);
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
    return {};
}

bool File::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool File::Remove(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

Status File::Rename(const std::string& from, const std::string& to) {
    if (g_renameFailure) {
        if (std::string reason = g_renameFailure(from); !reason.empty())
            return MakeError("cannot rename " + from + ": " + reason);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) return MakeError(ErrnoText("cannot rename", from));
    return {};
}

Status File::CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return MakeError("cannot create " + path + ": " + ec.message());
    return {};
}

void File::SetBeforeRenameHookForTesting(std::function<bool(const std::string&)> hook) {
    g_beforeRename = std::move(hook);
}

void File::SetRenameFailureForTesting(std::function<std::string(const std::string&)> hook) {
    g_renameFailure = std::move(hook);
}

}  // namespace platform
