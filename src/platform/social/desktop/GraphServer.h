#pragma once
// A stand-in for the social network's Graph API on 127.0.0.1, for development and tests: the device
// login (a code to approve, then a token), "/me", "/me/friends" and profile pictures (small PNG
// avatars drawn per id) for a few made-up users read from a JSON file:
//
//   {"users": [{"id": "1001", "name": "Ada Tester", "email": "ada@example.test", "friends": ["1002"]}]}
//
// A waiting code is approved in a browser at /device (the address the game shows), over HTTP with
// GET /_control/approve?user_code=CODE&user=ID (or &deny=1), from code with Approve, or for every new
// code at once with SetAutoApprove. The content server's fault switches and request log come along
// (/_control/fault, /_control/clear, /_control/requests).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Expected.h"
#include "platform/net/desktop/ContentServer.h"

namespace platform {

class GraphServer {
public:
    struct User {
        std::string id;
        std::string name;
        std::string email;
        std::vector<std::string> friends;  // ids of other users in the file
    };
    struct Options {
        std::string appId = "tiles-dev";
        std::string clientToken = "tiles-dev-client";
        int expiresIn = 300;      // seconds a login code lives
        int interval = 1;         // seconds the game is asked to wait between polls
        std::string autoApprove;  // user id every new code is approved for; empty: none
    };

    static Expected<std::vector<User>> ParseUsers(std::string_view json);

    GraphServer(std::vector<User> users, Options options);
    explicit GraphServer(std::vector<User> users) : GraphServer(std::move(users), Options{}) {}
    ~GraphServer();
    GraphServer(const GraphServer&) = delete;
    GraphServer& operator=(const GraphServer&) = delete;

    Status Start(int port = 0);
    void Stop();
    int port() const;
    std::string Url(const std::string& path = "") const;
    const Options& options() const;

    // The user code most recently handed out; empty before the first.
    std::string LastUserCode() const;
    // False when the code is unknown or the user is not in the file.
    bool Approve(const std::string& userCode, const std::string& userId);
    bool Deny(const std::string& userCode);
    void SetAutoApprove(std::string userId);
    // The user a token belongs to; none for an unknown token.
    std::optional<std::string> UserForToken(const std::string& token) const;

    // Faults and the request log.
    ContentServer& http();
    std::vector<std::string> RequestedPaths() const;

    // A small PNG avatar for an id (the same picture every time).
    static std::string AvatarPng(std::string_view id, int size = 100);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
