#pragma once
// A test folder holding a small song (12 even quarter notes), for end-to-end runs of `tiles play`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gameplay/TinyMidi.h"

struct SongFileFixture : testing::Test {
    std::string dir = testing::TempDir() + "tiles-song-" + std::to_string(::getpid());
    std::string midi = dir + "/song.mid";
    void SetUp() override {
        std::filesystem::create_directories(dir);
        const auto bytes = tinymidi::EvenNotes(12);
        std::ofstream(midi, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};
