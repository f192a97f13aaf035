/*
 * Init settles the language, loads the text tables and starts the country request as a coroutine,
 * so the table and the country arrive independently. The built-in table is read first; XLoader
 * then delivers the server's table to OnTableLoaded, which replaces the store only after checking
 * the header row. The static locationInfo is shared by these steps: its language decides how a
 * late table is read, and GetRequest fills in the country.
 */
#include "content/LocationService.h"

#include "content/Localization.h"
#include "content/RemoteConfigService.h"
#include "content/XLoader.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"

#ifndef TILES_GEOIP_URL
#define TILES_GEOIP_URL "http://ip-api.com/json"
#endif

using platform::Log;

namespace {

// Text without a slash comes back whole, text ending in one gives an empty string, and a query
// stays attached.
std::string AfterLastSlash(const std::string& uri) {
    const size_t slash = uri.rfind('/');
    return slash == std::string::npos ? uri : uri.substr(slash + 1);
}

// Whether the header row names at least one language, read the way Localization::Init reads it.
bool HasLanguage(const std::string& text) {
    const std::string header = text.substr(0, text.find(Localization::END_LINE));
    size_t start = header.find('\t');
    while (start != std::string::npos) {
        const size_t end = header.find('\t', start + 1);
        // The text before the first tab is the key column and is not looked at. For
        // "KEY\tEnglish", start is 3 and end is npos, so the cell is "English"; for "KEY\t\r" the
        // cell is just the carriage return, which counts as blank.
        const std::string cell = header.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (cell.find_first_not_of(" \r\v\f") != std::string::npos) return true;
        start = end;
    }
    return false;
}

}  // namespace

std::string LocationService::DefaultApiUrl() {
    const std::string env = platform::EnvText("TILES_GEOIP_URL");
    return env.empty() ? TILES_GEOIP_URL : env;
}

void LocationService::OnSecondInstance() { Log::Warning("LocationService should have only 1 instance!"); }

void LocationService::Awake() { SingletonMono::Awake(); }

void LocationService::OnDestroy() {
    // The subscription holds this, so it has to go before the object does.
    RemoteConfigService::OnFetchCompleted.Remove(this);
    SingletonMono::OnDestroy();
}

std::string LocationService::PreferredLanguage() {
    const std::string chosen = platform::PlayerPrefs::GetString(LANGUAGE_SETTING);
    return chosen.empty() ? platform::Storage::SystemLanguage() : chosen;
}

void LocationService::Init() {
    if (!IsTheInstance()) return;
    locationInfo.language = PreferredLanguage();
    InitLocalization(locationInfo.language);
    StartCoroutine(GetRequest(apiUrl));
}

void LocationService::InitLocalization(const std::string& language) {
    Log::Debug("Init Localization: " + language);
    // Read before the download is started, so labels have texts in the player's language while the
    // server's table is on its way.
    if (localizationTxt) Localization::Init(*localizationTxt, language, '\t');
    RemoteConfigService* remote = RemoteConfigService::Instance;
    // Starts the download in either case: without a service the null config leaves localizeUrl as
    // it is.
    OnConfigChanged(remote ? &remote->remoteConfig : nullptr);
    // With the configuration already complete, the call above has used its final address.
    if (remote && !remote->initCompleted)
        RemoteConfigService::OnFetchCompleted.Add(this,
                                                  [this](const RemoteConfig& c) { OnConfigChanged(&c); });
}

void LocationService::OnConfigChanged(const RemoteConfig* config) {
    if (config && !config->localizeUrl.empty()) localizeUrl = config->localizeUrl;
    XLoader::Load(
        localizeUrl,
        [this](const std::string& text, const std::string& source) { OnTableLoaded(text, source); },
        [](const std::string& message) { Log::Debug("Localization table not loaded: " + message); });
}

void LocationService::OnTableLoaded(const std::string& text, const std::string& source) {
    // A sign-in page or an error text in place of the table would empty the store and, once cached,
    // stay for good: keep the current table and drop the copy so a later start fetches again.
    if (!HasLanguage(text)) {
        Log::Warning("Localization table from " + source +
                     " has no language, kept the current one: " + localizeUrl);
        const std::string name = XLoader::ValidateFileName(AfterLastSlash(localizeUrl));
        // The name comes from a configurable address, so an empty or reserved one removes nothing.
        if (!name.empty() && !XLoader::IsReservedFileName(name))
            platform::File::Remove(XLoader::GetLocalPath(name));
        return;
    }
    Localization::Clear();
    // Language() is read now, not when the download began, so a language picked in the meantime is
    // kept.
    Localization::Init(text, Language(), '\t');
}

platform::Task LocationService::GetRequest(std::string uri) {
    // The guard aborts the request if the coroutine is destroyed while it is still waiting.
    platform::AbortUnlessDone guard{platform::HttpRequest::Get(uri)};
    auto& request = guard.request;
    request->SetMaxBodyBytes(platform::Http::downloadLimits().maxTableBytes);
    request->Send();
    co_await platform::Done(*request);
    const std::string name = AfterLastSlash(uri);
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Debug(name + ": Error: " + request->error());
        co_return;
    }
    Log::Debug(name + ": " + request->text());
    auto answer = platform::FromJsonText<LocationInfo>(request->text(), LocationInfo{});
    // An answer without a status keeps the empty default and is refused here, leaving the country
    // values as they were.
    if (!answer || answer->status != "success") co_return;
    // Copied one by one: assigning the whole answer would overwrite the player's language with the
    // struct's default.
    locationInfo.country = answer->country;
    locationInfo.countryCode = answer->countryCode;
}

bool LocationService::SetLanguage(const std::string& language) {
    // The table decides first, so a language it lacks is neither recorded nor saved.
    if (!Localization::SetLanguage(language)) return false;
    locationInfo.language = language;
    platform::PlayerPrefs::SetString(LANGUAGE_SETTING, language);
    platform::PlayerPrefs::Save();
    return true;
}
