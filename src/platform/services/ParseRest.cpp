/*
 * Translates between cloud calls and HTTP without sending anything or keeping state, so clients on
 * different transports and threads can share it. A client passes its settings, name and parameters
 * to BuildCall, sends the result its own way, and gives the status and body to ReadAnswer.
 * Failures, whether from a client or from an answer, take the same form through Failure.
 */
#include "platform/services/ParseRest.h"

#include <algorithm>
#include <cctype>

#include "platform/net/HttpRequest.h"

namespace platform {

namespace {

constexpr int kMaxNesting = 64;

// Answers nested deeper than the cloud ever sends are refused before the parser sees them.
bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets inside strings do not count, and an escaped quote does not end a string:
        // {"a":"[["} has depth 1.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // The 64th open bracket still passes and the 65th ends the scan. Balance is not
            // checked here; that is the parser's work.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

}  // namespace

// The name goes into the address unescaped, so slashes, question marks and percent signs must not
// get through. The lambda takes unsigned char because isalnum is undefined for negative values.
bool ParseRest::ValidFunctionName(const std::string& name) {
    return !name.empty() && name.size() <= 128 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

Expected<ParseRest::Call> ParseRest::BuildCall(const CloudSettings& settings, const std::string& name,
                                               const Json& params) {
    if (!ValidFunctionName(name)) return MakeError("not a cloud function name: " + name);
    // Trailing slashes go first, so a base ending in "/parse//" gives "/parse/functions/name" with
    // single slashes. A base of slashes alone ends up empty and is refused.
    std::string base = settings.serverURL;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return MakeError("no cloud server address set");
    if (!Http::IsWebUrl(base)) return MakeError("the cloud server address is not an http or https address");
    Call call;
    call.url = base + "/functions/" + name;
    call.headers = {{"Content-Type", "application/json"},
                    {"X-Parse-Application-Id", settings.applicationId},
                    {"X-Parse-Client-Key", settings.clientKey}};
    // Parameters that are not an object are replaced by an empty one.
    call.body = params.is_object() ? params.dump() : std::string("{}");
    return call;
}

CloudAnswer ParseRest::Failure(long httpStatus, std::string message, int code) {
    CloudAnswer a;
    a.error = {code, httpStatus, std::move(message)};
    return a;
}

long ParseRest::TimeoutMs(const CloudSettings& settings) {
    // Rounds to the nearest millisecond and never returns 0, which curl would take as no time
    // limit: 1.5 s gives 1500, 0 s gives 1.
    return static_cast<long>(std::max(0.001f, settings.timeoutSeconds) * 1000.0f + 0.5f);
}

std::string ParseRest::TimeoutMessage(const CloudSettings& settings) {
    return "no answer within " + std::to_string(TimeoutMs(settings)) + " ms";
}

// `doc` is set only for a JSON object within the nesting limit. Success needs status 200 and a
// "result"; other statuses end as failures.
CloudAnswer ParseRest::ReadAnswer(long httpStatus, const std::string& body) {
    std::optional<Json> doc;
    if (NestingWithin(body, kMaxNesting)) {
        if (auto j = ParseJsonText(body); j && j->is_object()) doc = std::move(*j);
    }
    if (httpStatus == 200) {
        if (!doc) return Failure(httpStatus, "answer is not a JSON object");
        Json* it = doc->find("result");
        if (!it) return Failure(httpStatus, "answer has no result");
        CloudAnswer a;
        a.result = std::move(*it);
        return a;
    }
    // Defaults for bodies without usable fields: a 502 with an HTML page gives "HTTP 502" and code
    // 0. Fields of the wrong type are passed over.
    std::string message = "HTTP " + std::to_string(httpStatus);
    int code = 0;
    if (doc) {
        if (const Json* v = doc->find("error"); v && v->is_string()) message = v->get<std::string>();
        if (const Json* v = doc->find("code"); v && v->is_number_integer()) code = v->get<int>();
    }
    return Failure(httpStatus, std::move(message), code);
}

}  // namespace platform
