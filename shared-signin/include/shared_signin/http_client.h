// The blocking HTTPS client behind every sign-in request (libcurl).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/result.h>

namespace kavel::signin {

// Headers are never shown in diagnostics (curl's verbose output stays off)
// and never enter a header-compression table (requests go out as HTTP/1.1),
// so an Authorization value stays between us and the platform.
struct HttpHeader {
    std::string name;
    std::string value;
};

// A reply whose head arrived: the platform's own final head, never a proxy's
// answer to CONNECT. For a non-2xx status the body is not read.
struct HttpReply {
    long status = 0;
    std::string body;
    bool body_complete = false;  // false: reading the body failed, timed out, passed kMaxReplyBytes or was not wanted
};

// Far above any reply of the platform's; a longer body is not read further.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} * 1024;

// Nothing or no head came back: connect, a proxy tunnel refused or never
// carried through, TLS, time-out.
struct HttpSendFailed {};

// Whether a 2xx reply's body is read or the transfer ends at the head.
enum class ReplyBody {
    read,     // whole, within the request time-out counted from the head
    discard,  // only the status is wanted; a slow body holds nobody up
};

// libcurl is loaded and its handles made on the first request: most sign-in
// operations send nothing (no record, a state query), and making a client
// costs them nothing then. The handles stay for the client's life, so its
// requests share one connection (and one TLS handshake).
class HttpClient {
public:
    explicit HttpClient(std::string base_url);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const std::string& base_url() const { return base_url_; }

    // POSTs `json_body` (Content-Type application/json) to base_url + path.
    Result<HttpReply, HttpSendFailed> post_json(std::string_view path, std::string_view json_body,
                                                const std::vector<HttpHeader>& headers = {},
                                                ReplyBody body = ReplyBody::read);

    // libcurl's handles and the settings they were given (http_client.cpp).
    struct Handles;

private:
    std::string base_url_;
    std::mutex mutex_;  // one transfer at a time on the shared handles
    std::unique_ptr<Handles> handles_;
};

// Connect 4 s, request 8 s, "KavelDesktop-Signin/0.1.0"; a plain 30 s client
// when those settings cannot be made; a fatal error at the first request
// when libcurl cannot be loaded or give a handle.
std::unique_ptr<HttpClient> signin_http_client(std::string base_url);

inline constexpr const char* kSigninUserAgent = "KavelDesktop-Signin/0.1.0";

// A header value may hold no control character but tab.
bool is_valid_header_value(std::string_view value);

}  // namespace kavel::signin
