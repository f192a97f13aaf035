#pragma once
// Parse's REST protocol for cloud functions, shared by the clients over any transport: POST
// {serverURL}/functions/{name} with the application id and client key headers and the parameters
// as a JSON body; the answer is {"result": ...} (200) or {"code": n, "error": "..."}; bad keys give
// 403 {"error":"unauthorized"}.
#include <map>
#include <string>

#include "platform/core/Expected.h"
#include "platform/serial/Json.h"
#include "platform/services/CloudFunctions.h"

namespace platform {

struct ParseRest {
    // Answers larger than this end the call: the cloud never sends anything near it.
    static constexpr size_t kMaxAnswerBytes = size_t{16} << 20;

    struct Call {
        std::string url;
        std::map<std::string, std::string> headers;  // Content-Type included
        std::string body;
    };

    static bool ValidFunctionName(const std::string& name);
    // The request of one call, or why it cannot go out (no address, a name that is not a
    // function's).
    static Expected<Call> BuildCall(const CloudSettings& settings, const std::string& name,
                                    const Json& params);
    // Reads one HTTP answer of a cloud function.
    static CloudAnswer ReadAnswer(long httpStatus, const std::string& body);

    static CloudAnswer Failure(long httpStatus, std::string message, int code = 0);
    static long TimeoutMs(const CloudSettings& settings);
    static std::string TimeoutMessage(const CloudSettings& settings);
};

}  // namespace platform
