/*
 * Parses a separated text table into one list of texts per language and answers lookups from it. A
 * key's row position, kept in keyIndex_, is also the index of its text in each language's list, so
 * the lists must grow in step with keys. All of this state is static, and Init appends to it: a
 * replacement table needs Clear first, or known keys would still find their old texts.
 */
#include "content/Localization.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace {

std::string Trimmed(const std::string& s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    size_t b = 0, e = s.size();
    while (b < e && space(s[b])) ++b;
    while (e > b && space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Searching on from at + 1 steps past the break just written: in "a<br>b" the tag is found at 1,
// and the search resumes at 2, on the "b".
void ReplaceBreaks(std::string& s) {
    for (size_t at = s.find("<br>"); at != std::string::npos; at = s.find("<br>", at + 1))
        s.replace(at, 4, 1, Localization::END_LINE);
}

}  // namespace

bool Localization::Init(const std::string& content, const std::string& defaultLanguage, char separateChar) {
    if (content.empty()) return false;
    std::string cell;
    size_t i = 0, j = 0;
    // Files one finished cell by column i and row j. With a header of "key", "en", "fr", the cell
    // at i = 2, j = 1 goes to languages[1], "fr", as its text 0, matching the position its key got
    // in keys at i = 0.
    auto complete = [&] {
        std::string text = Trimmed(cell);
        cell.clear();
        if (j == 0) {
            if (i > 0 && !text.empty() &&
                std::find(languages.begin(), languages.end(), text) == languages.end()) {
                languages.push_back(text);
                languageDictionary[text];
            }
        } else if (i == 0) {
            if (!keyIndex_.contains(text)) {
                keyIndex_.emplace(text, static_cast<int>(keys.size()));
                keys.push_back(std::move(text));
            }
        } else if (i - 1 < languages.size()) {
            auto list = languageDictionary.find(languages[i - 1]);
            if (list == languageDictionary.end()) return;
            ReplaceBreaks(text);
            list->second.push_back(std::move(text));
        }
    };
    for (size_t at = 0; at < content.size(); ++at) {
        const char c = content[at];
        if (c != separateChar && c != END_LINE) {
            cell += c;
            // The last cell may end with the content instead of a line break; without this call it
            // would be lost.
            if (at + 1 == content.size()) complete();
            continue;
        }
        complete();
        if (c == END_LINE) {
            i = 0;
            ++j;
        } else {
            ++i;
        }
    }
    if (languages.empty()) return false;
    const bool known = !defaultLanguage.empty() &&
                       std::find(languages.begin(), languages.end(), defaultLanguage) != languages.end();
    currentLanguage = known ? defaultLanguage : languages.front();
    inited = true;
    OnChanged.Raise();
    return true;
}

// Until the next Init, Get finds no list for the kept language and returns the caller's default.
void Localization::Clear() {
    languageDictionary.clear();
    languages.clear();
    keys.clear();
    keyIndex_.clear();
}

int Localization::IndexOf(const std::string& key) {
    auto it = keyIndex_.find(key);
    return it == keyIndex_.end() ? -1 : it->second;
}

std::string Localization::Get(const std::string& key, const std::string& defaultText) {
    if (currentLanguage.empty()) return defaultText;
    auto list = languageDictionary.find(currentLanguage);
    if (list == languageDictionary.end()) {
        platform::Log::Debug("[Editor] languageDictionary cannot find currentLanguage: " + currentLanguage);
        return defaultText;
    }
    const int index = IndexOf(key);
    if (index < 0 || static_cast<size_t>(index) >= list->second.size()) return defaultText;
    const std::string& text = list->second[static_cast<size_t>(index)];
    // An empty cell takes the first language's text. If that is empty too, TryGetDefaultLanguage
    // still succeeds and the result is an empty string, not defaultText.
    if (!text.empty()) return text;
    std::string first;
    return TryGetDefaultLanguage(key, first) ? first : defaultText;
}

bool Localization::TryGetDefaultLanguage(const std::string& key, std::string& value) {
    value.clear();
    if (languages.empty() || key.empty()) return false;
    auto list = languageDictionary.find(languages.front());
    if (list == languageDictionary.end()) return false;
    const int index = IndexOf(key);
    if (index < 0 || static_cast<size_t>(index) >= list->second.size()) return false;
    value = list->second[static_cast<size_t>(index)];
    return true;
}

bool Localization::SetLanguage(const std::string& language) {
    if (!languageDictionary.contains(language)) return false;
    currentLanguage = language;
    OnChanged.Raise();
    return true;
}
