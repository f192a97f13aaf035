/*
 * Drives PostgreSQL's own initdb and pg_ctl through the shell. The constructor finds the programs,
 * picks a port, creates the cluster and starts it, stopping at the first of these steps that fails
 * and leaving the reason in why_. Check ok() before using url(). Start and Stop can be called
 * again later to restart the server on the same data and port.
 */
#pragma once
// A throw-away PostgreSQL cluster for one test suite: initdb in a temp folder, the server on a
// free port of 127.0.0.1, stopped and removed at the end. As root it runs as the "postgres" user
// (initdb refuses root). `ok()` is false, with `why()`, when PostgreSQL is not installed.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

class PgCluster {
public:
    PgCluster() {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::exists("/usr/lib/postgresql", ec))
            for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", ec))
                if (fs::exists(version.path() / "bin/initdb")) bin_ = (version.path() / "bin").string();
        // With several versions installed, the last one listed wins, and the listing order is
        // unspecified.
        if (bin_.empty()) {
            why_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)";
            return;
        }
        port_ = FreePort();
        data_ = dir_.path() + "/data";
        std::string as;
        if (::geteuid() == 0) {
            as = "runuser -u postgres -- ";
            // initdb then runs as postgres and has to create the data folder in here, so that user
            // must own it.
            Run("chown postgres " + dir_.path());
        }
        if (Run(as + bin_ + "/initdb -D " + data_ + " -A trust -U tiles --no-sync -E UTF8 >" + dir_.path() +
                "/initdb.log 2>&1") != 0) {
            why_ = "initdb failed (see " + dir_.path() + "/initdb.log)";
            return;
        }
        as_ = as;
        if (!Start()) why_ = "the PostgreSQL server did not start";
    }
    ~PgCluster() {
        // data_ is still empty if no installation was found, and then there is nothing to stop.
        // This body runs before dir_ is destroyed, so the server stops while its folder still
        // exists.
        if (!data_.empty()) Stop();
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    std::string url() const { return "postgresql://tiles@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

    bool Start() {
        // -w waits for start-up to finish, so exit code 0 means the server is ready. -k puts the
        // Unix socket in the data folder rather than the system's default directory.
        return Run(as_ + bin_ + "/pg_ctl -D " + data_ + " -w -l " + data_ + "/server.log -o \"-p " +
                   std::to_string(port_) + " -k " + data_ +
                   " -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null") == 0;
    }
    // Fast mode disconnects open sessions instead of waiting for them to end.
    void Stop() { Run(as_ + bin_ + "/pg_ctl -D " + data_ + " -w -m fast stop >/dev/null 2>&1"); }

private:
    static int Run(const std::string& command) { return std::system(command.c_str()); }
    static int FreePort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed sin_port asks the kernel to choose an unused port, which getsockname then
        // reads back in network byte order.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(s);
        return ntohs(a.sin_port);
    }

    TempDir dir_;
    std::string bin_, data_, as_, why_;
    int port_ = 0;
};
