// `tiles cloud status` and `tiles cloud call NAME [--param k=v ...]`: the cloud backend as operators
// see it. Prints the backend's answer as JSON: {"result": ...} or {"error": ..., "code": ...}.
#include <CLI/CLI.hpp>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/services/desktop/ParseRestClient.h"
#include "platform/storage/File.h"

namespace {

using platform::Json;

// 1u << 20 is 1048576 bytes, the 1 MiB that the error message in AddParam names.
constexpr size_t kMaxParamFileBytes = 1u << 20;

// The default code 2 marks wrong arguments; the offline checks pass 1, the same code as a backend
// that gives an error.
[[noreturn]] void Fail(const std::string& message, int code = 2) {
    std::cerr << "tiles cloud: " << message << "\n";
    throw CLI::RuntimeError(code);
}

// k=v: v as JSON when it reads as JSON (numbers, true, {...}), else as text; k=@FILE: the file's text.
// With `asText` v is always text.
void AddParam(Json& params, const std::string& pair, bool asText = false) {
    // Only the first equals sign splits, so "where=x=y" gives the key "where" and the value "x=y".
    // A missing sign or an empty key is refused.
    const auto eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) Fail("--param wants KEY=VALUE, got \"" + pair + "\"");
    const std::string key = pair.substr(0, eq);
    std::string value = pair.substr(eq + 1);
    if (!value.empty() && value[0] == '@') {
        auto text = platform::File::ReadAll(value.substr(1));
        if (!text) Fail(text.error());
        if (text->size() > kMaxParamFileBytes) Fail(value.substr(1) + ": larger than 1 MiB");
        // Stored without a JSON parse, so a file that holds {"a":1} is sent as that text and not
        // as an object.
        params[key] = std::move(*text);
        return;
    }
    // "level=5" sends the number 5 and "on=true" a boolean, while "name=Bob" is not JSON and goes
    // as text. A value that parses as a JSON string is kept as typed, quotes included.
    auto parsed = platform::ParseJsonText(value);
    if (!asText && parsed && !parsed->is_string())
        params[key] = std::move(*parsed);
    else
        params[key] = value;
}

// Turns the client's callback into a blocking call: the callback fills the promise and get() waits
// for it, with no time limit of its own. The callback must run only once, because a second
// set_value would throw.
platform::CloudAnswer Call(const std::string& name, Json params) {
    platform::ParseRestClient client(1);
    client.Initialize(platform::CloudSettings::FromBuild());
    std::promise<platform::CloudAnswer> done;
    auto answer = done.get_future();
    client.CallFunction(name, std::move(params),
                        [&done](platform::CloudAnswer a) { done.set_value(std::move(a)); });
    return answer.get();
}

// A success holds only the result. A failure always has the error text, while code and http_status
// appear only when they are not zero.
Json AnswerJson(const platform::CloudAnswer& a) {
    if (a.ok()) return Json{{"result", *a.result}};
    Json j = Json::object();
    j["error"] = a.error.message;
    if (a.error.code) j["code"] = a.error.code;
    if (a.error.httpStatus) j["http_status"] = a.error.httpStatus;
    return j;
}

// Errors are printed to standard output as well, so a script reads one JSON line in both cases and
// tells them apart by the exit code.
int Report(const platform::CloudAnswer& a) {
    std::cout << AnswerJson(a).dump() << "\n";
    return a.ok() ? 0 : 1;
}

}  // namespace

void AddCloudCommand(CLI::App& app) {
    auto* cloud =
        app.add_subcommand("cloud", "Talk to the cloud backend (TILES_CLOUD_URL, _APP_ID, _CLIENT_KEY)");
    cloud->require_subcommand(1);

    auto* status = cloud->add_subcommand("status", "Whether the backend answers: its address and clock");
    status->callback([] {
        // Checked when the command runs, before any client is created.
        if (platform::Http::IsForcedOffline()) Fail("offline: network access is turned off", 1);
        const auto settings = platform::CloudSettings::FromBuild();
        const auto a = Call("GetTimeServer", Json::object());
        Json j = Json::object();
        j["server"] = settings.serverURL;
        j["up"] = a.ok();
        // The clock is copied only if the answer is an object that has it; without it the backend
        // still counts as up.
        if (a.ok() && a.result->is_object() && a.result->contains("server_time"))
            j["server_time"] = (*a.result)["server_time"];
        if (!a.ok()) j["error"] = a.error.message;
        std::cout << j.dump() << "\n";
        if (!a.ok()) throw CLI::RuntimeError(1);
    });

    auto params = std::make_shared<std::vector<std::string>>();
    auto texts = std::make_shared<std::vector<std::string>>();
    auto name = std::make_shared<std::string>();
    auto* call = cloud->add_subcommand("call", "Call a cloud function and print its answer");
    call->add_option("NAME", *name, "Cloud function, e.g. GetGlobalRanking")->required();
    // A vector option would otherwise go on taking the words after it. With one value per --param,
    // "call --param a=1 GetGlobalRanking" still finds its NAME.
    call->add_option("--param", *params, "KEY=VALUE (JSON or text), or KEY=@FILE for a file's text")
        ->allow_extra_args(false);
    call->add_option("--text", *texts, "KEY=VALUE sent as text as it stands (e.g. a profile's JSON text)")
        ->allow_extra_args(false);
    call->callback([params, texts, name] {
        if (platform::Http::IsForcedOffline()) Fail("offline: network access is turned off", 1);
        // Starts as an object, so a call without parameters sends {} and not null. A repeated key
        // overwrites the earlier value, and since --text is applied last, it wins over --param.
        Json body = Json::object();
        for (const auto& p : *params) AddParam(body, p);
        for (const auto& p : *texts) AddParam(body, p, true);
        if (int code = Report(Call(*name, std::move(body))); code != 0) throw CLI::RuntimeError(code);
    });
}
