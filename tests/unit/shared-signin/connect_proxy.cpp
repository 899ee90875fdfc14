#include "connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace kavel::signin::test {
namespace {

struct UniqueFd {
    int fd;
    explicit UniqueFd(int f) : fd(f) {}
    ~UniqueFd() {
        if (fd >= 0) ::close(fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
};

// Waits until one of `fds` can be read; false once `stop` can (or on an error).
bool wait_readable(std::vector<pollfd>& fds, int stop) {
    fds.push_back({stop, POLLIN, 0});
    for (;;) {
        int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno == EINTR) continue;
        bool stopped = n < 0 || fds.back().revents != 0;
        fds.pop_back();
        return !stopped;
    }
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The request head up to its blank line; empty when the client left first.
std::string read_head(int fd, int stop) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        if (!wait_readable(fds, stop)) return {};
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

// Holds the connection open, sending nothing, until the client or the proxy ends it.
void hold(int fd, int stop) {
    char buffer[1024];
    for (;;) {
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        if (!wait_readable(fds, stop) || ::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }
}

// Copies bytes both ways until either side closes or the proxy ends.
void relay(int a, int b, int stop) {
    char buffer[16384];
    for (;;) {
        std::vector<pollfd> fds{{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (!wait_readable(fds, stop)) return;
        for (std::size_t i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0 || !send_all(fds[1 - i].fd, {buffer, static_cast<std::size_t>(n)})) return;
        }
    }
}

int loopback_socket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("proxy: no socket");
    return fd;
}

sockaddr_in loopback_address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The target's port; every target is on loopback here, as "*.localhost" names are.
int target_port(const std::string& target) {
    auto colon = target.rfind(':');
    return colon == std::string::npos ? 443 : std::atoi(target.c_str() + colon + 1);
}

}  // namespace

ConnectProxy::ConnectProxy(ProxyMode mode) : mode_(mode) {
    listener_ = loopback_socket();
    sockaddr_in address = loopback_address(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("proxy: cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    acceptor_ = std::thread([this] { accept_loop(); });
}

ConnectProxy::~ConnectProxy() {
    std::uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
    ::close(stop_);
}

std::string ConnectProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> ConnectProxy::targets() const {
    std::lock_guard guard(mutex_);
    return targets_;
}

void ConnectProxy::accept_loop() {
    for (;;) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        if (!wait_readable(fds, stop_)) return;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) connections_.emplace_back([this, client] { serve(client); });
    }
}

void ConnectProxy::serve(int client_fd) {
    UniqueFd client(client_fd);
    std::string head = read_head(client.fd, stop_);
    // "CONNECT host:port HTTP/1.1"
    auto first = head.find(' ');
    auto second = head.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos || head.compare(0, first, "CONNECT") != 0) return;
    std::string target = head.substr(first + 1, second - first - 1);
    {
        std::lock_guard guard(mutex_);
        targets_.push_back(target);
    }

    switch (mode_) {
        case ProxyMode::forbidden:
            (void)send_all(client.fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            return;
        case ProxyMode::wants_credentials:
            (void)send_all(client.fd,
                           "HTTP/1.1 407 Proxy Authentication Required\r\n"
                           "Proxy-Authenticate: Basic realm=\"kavel-test\"\r\nContent-Length: 0\r\n\r\n");
            return;
        case ProxyMode::silent_tunnel:
            if (send_all(client.fd, "HTTP/1.1 200 Connection established\r\n\r\n")) hold(client.fd, stop_);
            return;
        case ProxyMode::tunnel: {
            UniqueFd upstream(loopback_socket());
            sockaddr_in address = loopback_address(target_port(target));
            if (::connect(upstream.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                (void)send_all(client.fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            if (send_all(client.fd, "HTTP/1.1 200 Connection established\r\n\r\n"))
                relay(client.fd, upstream.fd, stop_);
            return;
        }
    }
}

ProxyEnvironment::ProxyEnvironment(const std::string& proxy_url) {
    for (const char* name : {"https_proxy", "no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        ::unsetenv(name);
    }
    ::setenv("https_proxy", proxy_url.c_str(), 1);
}

ProxyEnvironment::~ProxyEnvironment() {
    for (const Saved& saved : saved_) {
        if (saved.value)
            ::setenv(saved.name.c_str(), saved.value->c_str(), 1);
        else
            ::unsetenv(saved.name.c_str());
    }
}

}  // namespace kavel::signin::test
