#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "support/JsonText.h"
#include "support/NetHarness.h"

extern char** environ;

namespace {

// `tiles ARGS...` with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;

    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), TILES_BINARY);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid, TILES_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
    }
    std::string ReadLine() {
        char buf[4096];
        return out && fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
    }
    // Stops it like Ctrl-C would and gives its exit code.
    int Interrupt() {
        kill(pid, SIGINT);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

struct ServeCommandTest : testing::Test, NetHarness {
    std::shared_ptr<platform::HttpRequest> Fetch(const std::string& url) {
        auto r = platform::HttpRequest::Get(url);
        r->SetTimeout(10);
        r->Send();
        EXPECT_TRUE(RunUntil([&] { return r->isDone(); }));
        return r;
    }
};

}  // namespace

TEST_F(ServeCommandTest, ServesAFolderAndTakesFaultsOnTheControlPath) {
    Serve("/data/Configs/songdata_global.txt", "id\tsongName\n");
    Child serve({"serve", content.path(), "--port", "0", "--json"});
    auto info = testjson::Parse(serve.ReadLine());
    ASSERT_TRUE(info.is_object());
    std::string url = info["url"].get<std::string>();
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);

    EXPECT_EQ(Fetch(url + "/data/Configs/songdata_global.txt")->text(), "id\tsongName\n");
    EXPECT_EQ(Fetch(url + "/data/%2e%2e/%2e%2e/etc/passwd")->responseCode(), 404);
    EXPECT_FALSE(Fetch(url + "/_control/fault?path=/data/&status=503")->isHttpError());
    EXPECT_EQ(Fetch(url + "/data/Configs/songdata_global.txt")->responseCode(), 503);
    auto seen = testjson::Parse(Fetch(url + "/_control/requests")->text());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(serve.Interrupt(), 0);
}

TEST_F(ServeCommandTest, StartupFaultFlagsApply) {
    Serve("/songs/a.mp3", std::string(10000, 'a'));
    Child serve({"serve", content.path(), "--port", "0", "--json", "--truncate-after", "100"});
    std::string url = testjson::Parse(serve.ReadLine())["url"].get<std::string>();
    EXPECT_TRUE(Fetch(url + "/songs/a.mp3")->isNetworkError());
    EXPECT_EQ(serve.Interrupt(), 0);
}

TEST_F(ServeCommandTest, MissingFolderIsAClearError) {
    Child serve({"serve", content / "nowhere", "--port", "0"});
    EXPECT_NE(serve.Wait(), 0);
}
