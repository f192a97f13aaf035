#pragma once
// Sets up the localization and learns the player's country. At start-up it reads the built-in table
// in the player's language, then the current table from the content server through the file cache
// (again whenever a remote configuration fetch completes, its URL possibly new), and asks a geo-IP
// service for the country.
//
// The geo-IP address is a deployment setting: the CMake cache variable TILES_GEOIP_URL, overridden
// at run time by the environment variable of the same name.
#include <optional>
#include <string>

#include "content/RemoteConfig.h"
#include "platform/core/Coroutine.h"
#include "platform/core/SingletonMono.h"
#include "platform/serial/Fields.h"

// What is known of the player's location; the geo-IP answer is read into it by field name.
struct LocationInfo {
    std::string status;  // none (empty) until set
    std::string country;
    std::string countryCode = "us";
    std::string language = "English";
    TILES_FIELDS(LocationInfo, status, country, countryCode, language)
};

class LocationService : public platform::SingletonMono<LocationService> {
public:
    using LocationInfo = ::LocationInfo;

    // Stored preference holding the language the player picked; empty or absent: the device's.
    static constexpr const char* LANGUAGE_SETTING = "LANGUAGE_SETTING";

    static inline LocationService*& Instance = instance;
    static inline LocationInfo locationInfo;

    std::string apiUrl = DefaultApiUrl();
    std::string localizeUrl = RemoteConfig{}.localizeUrl;
    // The built-in table, set up with the scene; none leaves the texts at their defaults until the
    // downloaded table comes.
    std::optional<std::string> localizationTxt;

    static std::string DefaultApiUrl();
    static const std::string& CountryCode() { return locationInfo.countryCode; }
    static const std::string& Language() { return locationInfo.language; }

    void Awake() override;
    void OnDestroy() override;
    void OnSecondInstance() override;

    // Once, from start-up.
    void Init();
    void InitLocalization(const std::string& language);
    void OnConfigChanged(const RemoteConfig* config);
    platform::Task GetRequest(std::string uri);

    // The player's choice of language (the settings popup, the `language` script command): switches
    // every open label at once and is remembered for the next start. False, and nothing changes,
    // when the table has no such language.
    static bool SetLanguage(const std::string& language);
    // The player's language: the stored choice, else the device's.
    static std::string PreferredLanguage();

private:
    void OnTableLoaded(const std::string& text, const std::string& source);
};
