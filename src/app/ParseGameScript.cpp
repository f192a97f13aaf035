// The script parser stands apart from the steps that drive the game, so it links on its own (the
// fuzz target needs nothing else).
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameScript.h"
#include "app/GameScriptArgs.h"

using script_args::LanguageOfCode;
using script_args::ParseFloat;
using script_args::ParseInt;

// Works line by line: cut the comment, split into words, then match the command against its
// argument rules. The first bad line ends the parse with an error and no steps, so a script is
// accepted whole or not at all. A script of blank lines and comments gives an empty list.
platform::Expected<std::vector<ScriptStep>> ParseGameScript(std::string_view text) {
    std::vector<ScriptStep> steps;
    int lineNo = 0;
    size_t start = 0;
    // The bound includes text.size() so that text after the last newline is still read. For "a\nb"
    // the starts are 0, 2 and then 4, which is past the size of 3 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        // The cut comes before the split and applies anywhere in the line, so a TEXT or FILE
        // argument cannot contain '#'.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words;
        size_t p = 0;
        while (p < line.size()) {
            while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
            size_t q = p;
            while (q < line.size() && !std::isspace(static_cast<unsigned char>(line[q]))) ++q;
            if (q > p) words.push_back(line.substr(p, q - p));
            p = q;
        }
        // Blank lines are skipped after being counted, which keeps reported numbers equal to those
        // in the script.
        if (words.empty()) continue;
        ScriptStep step;
        step.line = lineNo;
        step.command = words[0];
        step.args.assign(words.begin() + 1, words.end());
        // Only white space can precede the first word, so the first match is the command itself.
        // The rest is taken from the line, not rebuilt from the words, to keep inner spacing:
        // "tap-text Play  now" keeps both spaces.
        const size_t after = line.find(step.command) + step.command.size();
        step.rest = line.substr(after);
        step.rest.erase(0, step.rest.find_first_not_of(" \t"));
        // Also drops the '\r' of Windows line ends. With nothing left, npos + 1 wraps to 0 and the
        // erase is harmless.
        step.rest.erase(step.rest.find_last_not_of(" \t\r") + 1);
        const auto bad = [&](const std::string& why) {
            return platform::MakeError("line " + std::to_string(lineNo) + ": " + why);
        };
        const std::string& c = step.command;
        const size_t n = step.args.size();
        // Scratch targets for the checks below; the parsed numbers are dropped and the step keeps
        // its arguments as text.
        float f = 0;
        int i = 0;
        if (c == "wait") {
            // The count is tested first, so args[1] is read only when it exists. "wait Result 10"
            // passes, "wait Result soon" does not.
            if (n < 1 || n > 2 || (n == 2 && !ParseFloat(step.args[1], f))) return bad("wait NAME [SECONDS]");
        } else if (c == "wait-seconds" || c == "demo") {
            if (n != 1 || !ParseFloat(step.args[0], f)) return bad(c + " SECONDS");
        } else if (c == "play-song" || c == "scroll-to" || c == "buy-song") {
            if (n != 1 || !ParseInt(step.args[0], i)) return bad(c + " ID");
        } else if (c == "tab") {
            if (n != 1) return bad("tab NAME");
        } else if (c == "expect-stars") {
            int j = 0;
            if (n != 2 || !ParseInt(step.args[0], i) || !ParseInt(step.args[1], j))
                return bad("expect-stars ID N");
        } else if (c == "tap") {
            float g = 0;
            if (n != 2 || !ParseFloat(step.args[0], f) || !ParseFloat(step.args[1], g)) return bad("tap X Y");
        } else if (c == "tap-text" || c == "expect-text" || c == "screenshot") {
            // Tests the rest of the line and not the word count, since a text or file name may
            // hold spaces.
            if (step.rest.empty()) return bad(c + (c == "screenshot" ? " FILE" : " TEXT"));
        } else if (c == "type") {
            if (n < 2) return bad("type FIELD TEXT");
        } else if (c == "menu-tab") {
            if (n != 1 ||
                (step.args[0] != "songlist" && step.args[0] != "challenge" && step.args[0] != "leaderboard"))
                return bad("menu-tab songlist|challenge|leaderboard");
        } else if (c == "language") {
            if (n != 1 || LanguageOfCode(step.args[0]).empty()) return bad("language en|vi|fr");
        } else if (c == "scroll-list") {
            if (n != 1 || !ParseFloat(step.args[0], f)) return bad("scroll-list POSITION");
        } else if (c == "wait-login" || c == "wait-pictures") {
            if (n > 1 || (n == 1 && !ParseFloat(step.args[0], f))) return bad(c + " [SECONDS]");
        } else if (c == "leaderboard") {
            // The number is parsed only after the count and the word "song" match, so "leaderboard
            // song 12" passes and "leaderboard song" is refused.
            const bool song = n == 2 && step.args[0] == "song" && ParseInt(step.args[1], i);
            if (!song && !(n == 1 && (step.args[0] == "global" || step.args[0] == "friends")))
                return bad("leaderboard global|friends|song ID");
        } else if (c == "miss" || c == "back" || c == "quit" || c == "login" || c == "background" ||
                   c == "open-settings" || c == "ad-watch" || c == "ad-close" || c == "challenge" ||
                   c == "continue-diamonds" || c == "continue-ad" || c == "give-up") {
            if (n != 0) return bad(c + " takes no arguments");
        } else {
            return bad("unknown command \"" + c + "\"");
        }
        // The command reference c points into this step, so it must not be used after the move.
        steps.push_back(std::move(step));
    }
    return steps;
}
