/*
 * Gives a test its own folder on disk and, with the derived class, points the game's storage at
 * it. Base and derived parts nest: the folder exists before storage is switched to it, and storage
 * is switched back before the folder is deleted.
 */
#pragma once
// A fresh data directory for one test; the previous one comes back afterwards.
#include <filesystem>
#include <random>
#include <string>

#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("tiles-test-" + std::to_string(rd()) + std::to_string(rd())))
                    .string();
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal is ignored instead of throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class TempDataDir : public TempDir {
public:
    TempDataDir() : previous_(platform::Storage::DataDir()) {
        platform::Storage::SetDataDir(path());
        // Preferences are read again after each switch of folder, so values loaded from the former
        // one do not carry over.
        platform::PlayerPrefs::Reload();
    }
    ~TempDataDir() {
        platform::Storage::SetDataDir(previous_);
        platform::PlayerPrefs::Reload();
    }

private:
    std::string previous_;
};
