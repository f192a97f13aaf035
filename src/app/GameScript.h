#pragma once
// Scripted sessions: a small text script, one command a line ('#' starts a comment), drives the
// booted game as a player would. The host calls AfterFrame() after every frame; a step that waits
// keeps the script on it until its condition holds or its time runs out.
//
//   wait NAME [SECONDS]   until the screen, a popup or an active node NAME is shown (default 10 s)
//   wait-seconds S        S seconds of frame time
//   play-song ID          starts the song as a tap on its row does
//   demo SECONDS          plays the current song well for SECONDS (every tile at its moment)
//   miss                  a tap in an empty lane at the hit line
//   tap X Y               a tap at canvas point X, Y of the 1080 x 1920 canvas (origin lower left)
//   tap-text TEXT         clicks the visible button showing TEXT
//   back                  the back key
//   screenshot FILE       the next frame as a PNG
//   expect-text TEXT      some visible text reads TEXT (or contains it)
//   quit                  leaves as closing the window does
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Expected.h"

struct ScriptStep {
    int line = 0;
    std::string command;
    std::vector<std::string> args;
    std::string rest;  // the text after the command, for TEXT and FILE arguments
};

// Parses and checks every line; the error names the line.
platform::Expected<std::vector<ScriptStep>> ParseGameScript(std::string_view text);

class GameScript {
public:
    struct Hooks {
        // Asked one frame before `screenshot`, so the host can keep that frame's picture.
        std::function<void()> keepNextFrame;
        // Saves the frame drawn last to the file.
        std::function<platform::Status(const std::string& file)> screenshot;
        // One line of output (a JSON step report).
        std::function<void(const std::string& line)> print;
    };

    GameScript(std::vector<ScriptStep> steps, Hooks hooks, bool json);

    // Advances the script after a frame; false once it has ended (finished, failed or quit).
    bool AfterFrame();

    bool failed() const { return !failure_.empty(); }
    // "step 7: waited 10 s for Result, still GamePlay"
    const std::string& failure() const { return failure_; }

private:
    enum class Outcome { Pending, Done, Failed };
    Outcome Step(const ScriptStep& step);
    void Report(const ScriptStep& step, bool ok);
    Outcome Fail(const ScriptStep& step, const std::string& why);

    std::vector<ScriptStep> steps_;
    Hooks hooks_;
    bool json_;
    size_t index_ = 0;
    bool started_ = false;           // the current step has begun
    float elapsed_ = 0;              // unscaled seconds in the current step
    int phase_ = 0;                  // for steps of several frames
    float pointX_ = 0, pointY_ = 0;  // a tap's screen point, from press to release
    float adWaitLimit_ = 0;          // ad-watch: how long the house ad may take to end
    std::string failure_;
    bool ended_ = false;
};
