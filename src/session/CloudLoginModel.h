#pragma once
// The answer of "Login": result_code 2 when the backend already holds a profile for the account,
// is_new when it has just made the account from the upload, and the backend's copy in `data`.
#include <memory>

#include "online/CloudDataModel.h"
#include "session/UserDataModel.h"

struct CloudLoginModel : CloudDataModel {
    static constexpr int32_t RESULT_HAS_ACCOUNT = 2;

    std::shared_ptr<UserDataModel> data;  // none when the answer has no copy

    TILES_FIELDS(CloudLoginModel, result_code, extra, is_new, server_time, data)
};
