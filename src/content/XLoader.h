#pragma once
// Small downloaded files, cache first: the localization table and other texts fetched by URL are
// read from the data directory when present and downloaded (then kept, without expiry) otherwise.
// Also the file cipher of enciphered cache files and the files built into the game.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/core/Component.h"
#include "platform/core/SingletonMono.h"

class XLoader : public platform::SingletonMono<XLoader> {
public:
    // A file built into the game, standing for a downloadable one.
    struct Item {
        std::string fileName;  // the validated cache name
        std::string url;       // the address the file stands for (not read by the loader)
        std::shared_ptr<const platform::TextAsset> data;
    };

    using OnCompleted = std::function<void(const std::string& result, const std::string& source)>;
    using OnError = std::function<void(const std::string& message)>;
    using OnBytes = std::function<void(const std::string& bytes)>;

    // The one instance under the name the game uses for this service.
    static inline XLoader*& Instance = instance;
    std::vector<Item> embedItems;
    std::map<std::string, Item> itemsMapper;
    // The cipher passphrase: the build's setting, or TILES_CIPHER_PASSPHRASE from the environment.
    static std::string DefaultPassphrase();
    static inline std::string VCL = DefaultPassphrase();

    void Awake() override;
    void OnDestroy() override;
    void OnSecondInstance() override;

    // `onCompleted` gets the text and its source, "cache" or "online".
    static void Load(const std::string& path, OnCompleted onCompleted, OnError onError);
    void LoadCacheOrDowload(const std::string& path, OnCompleted onCompleted, OnError onError);
    // One GET with a time-out; `onError` gets the platform's error text.
    platform::Task Download(std::string uri, OnBytes onCompleted, OnError onError, float timeout);

    static std::string GetLocalPath(const std::string& fileName);
    static bool Exists(const std::string& fileName);
    static std::string ValidateFileName(const std::string& fileName);
    // Names of the game's own files in the data folder (profile and its backup, settings, device id,
    // stored configuration, temp and backup files), in any letter case: never the name a download
    // is kept under, whatever its address says.
    static bool IsReservedFileName(std::string_view fileName);

    // A text, stored as UTF-8, enciphered with VCL when `encrypt` is true.
    static void SaveFile(std::string_view data, const std::string& fileName, bool encrypt);
    // Bytes, stored as they are.
    static void SaveFile(std::string_view data, const std::string& fileName);
    static std::optional<std::string> LoadFile(const std::string& fileName, bool crypted);
    static std::optional<std::string> LoadFile(const std::string& fileName);

    std::optional<std::string> LoadAndCacheEmbedFile(const std::string& fileName);
    const Item* TryGetEmbedData(const std::string& fileName);

    // Base64 of the Triple-DES (ECB, PKCS#7) cipher of the text's ASCII bytes (other characters
    // become "?"), keyed by the MD5 of the passphrase; "" on any error.
    static std::string Encrypt(std::string_view text, std::string_view passphrase);
    // The reverse; "" when the text is not Base64, does not decipher or is not UTF-8 text.
    static std::string Decrypt(std::string_view text, std::string_view passphrase);
};
