// A small HTTP proxy of the tests' own on an ephemeral loopback port, and a
// scope that points libcurl's proxy variables at it, so a request can be
// made behind a proxy that refuses, stalls or passes the tunnel on.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kavel::signin::test {

// How the proxy answers every CONNECT.
enum class ProxyMode {
    forbidden,          // 403
    wants_credentials,  // 407 with a Basic challenge
    silent_tunnel,      // 200, then not one byte more
    tunnel,             // 200, then the bytes both ways to the target on loopback
};

class ConnectProxy {
public:
    explicit ConnectProxy(ProxyMode mode);
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    std::string url() const;  // "http://127.0.0.1:PORT"
    // The "host:port" of every CONNECT received so far, in order.
    std::vector<std::string> targets() const;

private:
    void accept_loop();
    void serve(int client);

    ProxyMode mode_;
    int listener_ = -1;
    int port_ = 0;
    int stop_ = -1;  // eventfd: readable once the proxy shuts down
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// Sets "https_proxy" and clears "no_proxy" / "NO_PROXY" for its lifetime,
// restoring what was there. libcurl reads them at every transfer, so only
// requests made inside the scope go through the proxy.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const std::string& proxy_url);
    ~ProxyEnvironment();
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};

// Runs `request` with libcurl's proxy variables pointing at `proxy`; what it returns.
template <class Request>
auto behind(const ConnectProxy& proxy, Request&& request) {
    ProxyEnvironment environment(proxy.url());
    return std::forward<Request>(request)();
}

}  // namespace kavel::signin::test
