/*
 * Brings the font faces that the page does not preload to the paths the font table names, from a
 * stored copy if there is one, else over HTTP. The download is kept in the storage folder and the
 * font path is only a symbolic link to it, which is how a later visit can do without the network.
 * FetchLateFonts takes the missing faces one at a time and sets the final state once, after the
 * last.
 */
#include "app/web/WebFonts.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/FontEngine.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

namespace {

const char* g_state = "fetching";

// The faces of the font table the page does not preload: the UI's bold and every fallback file.
std::vector<std::string> LateFontPaths() {
    std::vector<std::string> out;
    auto text = platform::File::ReadAll("/assets/fonts.json");
    if (!text) return out;
    const auto doc = platform::ParseJsonText(*text);
    if (!doc || !doc->is_object()) return out;
    const platform::Json& j = *doc;
    // Entries that are absent or of the wrong type are skipped, so an incomplete table only
    // shortens the list.
    auto add = [&](const char* face, const char* style) {
        if (j.contains(face) && j[face].is_object() && j[face].contains(style) && j[face][style].is_string())
            out.push_back(j[face][style].get<std::string>());
    };
    add("ui", "bold");
    add("fallback", "regular");
    add("fallback", "bold");
    return out;
}

// For "/assets/a.ttf" this gives "a.ttf" and Folder gives "/assets". Without a slash both return
// the whole text.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }
// Copies are stored by file name alone, so faces in different folders need different file names.
std::string StoredPath(const std::string& path) {
    return platform::Storage::PathOf("cache/fonts/" + BaseName(path));
}

bool LinkIntoPlace(const std::string& stored, const std::string& path) {
    if (auto st = platform::File::CreateDirectories(Folder(path)); !st) return false;
    // symlink() fails if the name is already taken, so whatever is there goes first.
    platform::File::Remove(path);
    return symlink(stored.c_str(), path.c_str()) == 0;
}

// True when the face is at its path, linking a stored copy there if need be.
bool InPlace(const std::string& path) {
    if (platform::File::Exists(path)) return true;
    const std::string stored = StoredPath(path);
    return platform::File::Exists(stored) && LinkIntoPlace(stored, path);
}

}  // namespace

void UseStoredLateFonts() {
    // The result is ignored on purpose: a face without a stored copy is left for FetchLateFonts.
    for (const std::string& path : LateFontPaths()) InPlace(path);
}

platform::Task FetchLateFonts() {
    bool failed = false;
    for (const std::string& path : LateFontPaths()) {
        if (InPlace(path)) continue;
        auto request = platform::HttpRequest::Get("fonts/" + BaseName(path));
        request->SetTimeout(120);
        request->SetMaxBodyBytes(64u << 20);
        request->Send();
        // Suspends the coroutine instead of blocking, so frames go on during the download. The
        // lambda holds its own reference to the request.
        co_await platform::Until{[request] { return request->isDone(); }};
        const std::string stored = StoredPath(path);
        // A font file starts with its version tag or "ttcf"; anything else (an error page) is not kept.
        const std::string& bytes = request->bytes();
        const bool font =
            bytes.size() > 12 && (bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 ||
                                  bytes.compare(0, 4, "ttcf") == 0 || bytes.compare(0, 4, "OTTO") == 0);
        if (request->isNetworkError() || request->isHttpError() || !font) {
            platform::Log::Warning("fonts: cannot fetch " + BaseName(path) + ": " +
                                   (request->error().empty() ? "not a font" : request->error()));
            // One bad face does not stop the others, but the final state will be "failed".
            failed = true;
            continue;
        }
        // The order matters: the link is made only after the copy has been written whole, and the
        // first step that fails skips the rest.
        if (!platform::File::CreateDirectories(Folder(stored)) ||
            !platform::File::WriteAtomic(stored, bytes) || !LinkIntoPlace(stored, path)) {
            platform::Log::Warning("fonts: cannot store " + BaseName(path));
            failed = true;
            continue;
        }
        // Told after each face, so texts can use it without waiting for the remaining downloads.
        platform::FontEngine::FontsChanged();
    }
    g_state = failed ? "failed" : "ready";
}

const char* LateFontsState() { return g_state; }
