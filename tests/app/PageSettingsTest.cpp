// The browser page's settings file: the listed keys become the environment, anything else is left
// out with a reason, and nothing in it can point the game at a local file.
#include <gtest/gtest.h>

#include "app/PageSettings.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// A key that is not listed costs only itself: the five listed ones are still taken, and each of
// the other two gets its own warning, in the order of the file.
TEST(PageSettings, TakesTheListedKeysAndLeavesTheRestOutWithAReason) {
    const PageSettings s = PageSettings::Read(R"({
        "TILES_CLOUD_URL": "https://cloud.example.com/parse",
        "TILES_CLOUD_APP_ID": "tiles", "TILES_CLOUD_CLIENT_KEY": "public-key",
        "TILES_CLOUD_TIMEOUT": 4.5,
        "TILES_SCORE_SERVER_URL": "http://127.0.0.1:8090/",
        "TILES_ASSETS_DIR": "/data",
        "TILES_CIPHER_PASSPHRASE": "x"
    })");
    // The values are all text, as an environment needs them, so the number 4.5 comes out as
    // "4.500000" with six decimals. Both http and https addresses pass.
    EXPECT_EQ(s.values, (Values{{"TILES_CLOUD_URL", "https://cloud.example.com/parse"},
                                {"TILES_CLOUD_APP_ID", "tiles"},
                                {"TILES_CLOUD_CLIENT_KEY", "public-key"},
                                {"TILES_CLOUD_TIMEOUT", "4.500000"},
                                {"TILES_SCORE_SERVER_URL", "http://127.0.0.1:8090/"}}));
    EXPECT_EQ(s.warnings,
              (std::vector<std::string>{"settings.json: unknown setting TILES_ASSETS_DIR, left out",
                                        "settings.json: unknown setting TILES_CIPHER_PASSPHRASE, left out"}));
}

// Each case holds one fault, so the result must have no values and exactly one warning.
TEST(PageSettings, RefusesValuesOfTheWrongKind) {
    struct Case {
        const char* json;
        const char* warning;
    };
    // The second case uses the raw string delimiter j because its value contains a closing bracket
    // followed by a quote, which would end a plain raw string too soon. The \r\n in the client key
    // reaches the parser as JSON escapes and becomes a real line break, so the key is no longer
    // one line. The timeout "15" is refused for being text even though it reads as a number. An
    // array is valid JSON and a web page is not, yet both end in the same warning.
    const Case cases[] = {
        {R"({"TILES_CLOUD_URL": "file:///data/USERDATA_PROFILE"})",
         "settings.json: TILES_CLOUD_URL must be an http or https address, left out"},
        {R"j({"TILES_SCORE_SERVER_URL": "javascript:alert(1)"})j",
         "settings.json: TILES_SCORE_SERVER_URL must be an http or https address, left out"},
        {R"({"TILES_CLOUD_APP_ID": 7})",
         "settings.json: TILES_CLOUD_APP_ID must be a line of text, left out"},
        {R"({"TILES_CLOUD_CLIENT_KEY": "key\r\nX-Parse-Master-Key: m"})",
         "settings.json: TILES_CLOUD_CLIENT_KEY must be a line of text, left out"},
        {R"({"TILES_CLOUD_TIMEOUT": -1})",
         "settings.json: TILES_CLOUD_TIMEOUT must be a number of seconds up to 600, left out"},
        {R"({"TILES_CLOUD_TIMEOUT": "15"})",
         "settings.json: TILES_CLOUD_TIMEOUT must be a number of seconds up to 600, left out"},
        {"[1, 2]", "settings.json is not a JSON object: the build's settings stay"},
        {"<html>404</html>", "settings.json is not a JSON object: the build's settings stay"},
    };
    for (const Case& c : cases) {
        // Names the failing JSON in the output, since all cases share the same checks.
        SCOPED_TRACE(c.json);
        const PageSettings s = PageSettings::Read(c.json);
        EXPECT_TRUE(s.values.empty());
        EXPECT_EQ(s.warnings, std::vector<std::string>{c.warning});
    }
}

}  // namespace
