#pragma once
// The game's texts by key, from one tab-separated table: a header of languages, then a row per key
// with a cell per language. Get answers in the current language, falls back to the first language
// for an empty cell, and to the caller's default while no table is loaded or the key is missing, so
// every screen can call Get before start-up has read a table.
//
// Texts are found by the key's row position, so every row needs a cell for every language and each
// key one row (the content build checks the shipped table for both).
#include <map>
#include <string>
#include <vector>

#include "platform/core/Event.h"

class Localization {
public:
    static constexpr char END_LINE = '\n';

    // Raised after every successful Init and language switch.
    static inline platform::Event<> OnChanged;

    static inline std::map<std::string, std::vector<std::string>> languageDictionary;
    static inline std::vector<std::string> languages;
    static inline std::vector<std::string> keys;
    static inline std::string currentLanguage;
    static inline bool inited = false;

    // Adds the table to what the store holds; false when it holds no language. The current language
    // becomes `defaultLanguage` when the table has it, else its first language.
    static bool Init(const std::string& content, const std::string& defaultLanguage,
                     char separateChar = '\t');
    // Forgets the table; the current language and `inited` stay.
    static void Clear();
    static std::string Get(const std::string& key, const std::string& defaultText);
    static bool TryGetDefaultLanguage(const std::string& key, std::string& value);

    // Switches the current language at run time (for a player's choice); false, and no change, when
    // the table has no such language.
    static bool SetLanguage(const std::string& language);

private:
    static int IndexOf(const std::string& key);
    // Row position of every key, so a lookup does not walk the key list.
    static inline std::map<std::string, int> keyIndex_;
};
