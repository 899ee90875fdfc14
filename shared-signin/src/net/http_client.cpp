#include <shared_signin/http_client.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include <kavel/fatal.h>

#include "net/curl_library.h"

namespace kavel::signin {
namespace {

using Clock = std::chrono::steady_clock;
using detail::CurlLibrary;

struct HttpClientConfig {
    // nullopt: no connect limit of our own.
    std::optional<std::chrono::milliseconds> connect_timeout;
    // Bounds the wait for the reply's head, then afresh the body's reading.
    std::chrono::milliseconds request_timeout;
    std::string user_agent;  // empty: none of our own
};

struct CurlSlist {
    const CurlLibrary& curl;
    curl_slist* list = nullptr;
    explicit CurlSlist(const CurlLibrary& library) : curl(library) {}
    CurlSlist(const CurlSlist&) = delete;
    CurlSlist& operator=(const CurlSlist&) = delete;
    ~CurlSlist() { curl.slist_free_all(list); }
    bool append(const std::string& line) {
        curl_slist* next = curl.slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

// State of one transfer, filled by curl's callbacks.
struct Transfer {
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    bool read_body = true;  // a 2xx body is wanted
    long status = 0;
    bool head_done = false;     // the final (non-1xx) head has arrived
    bool stop_at_head = false;  // set when the body is not read
    Clock::time_point head_at;
    std::string body;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    // Only the blank line that ends a head matters (later ones end trailers).
    if (t->head_done || (line != "\r\n" && line != "\n")) return n;
    // libcurl's response code is the platform's: a proxy's answer to CONNECT
    // is kept apart from it, and its head never reaches this callback.
    long status = 0;
    if (t->curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    if (status >= 100 && status < 200) return n;  // an interim head; the real one follows
    t->status = status;
    t->head_done = true;
    t->head_at = Clock::now();
    // A refusal or another non-2xx answer is judged by its status alone.
    if (status < 200 || status > 299 || !t->read_body) {
        t->stop_at_head = true;
        return 0;
    }
    return n;
}

// A C callback: nothing may be thrown through libcurl. Returning less than
// was given ends the transfer with a write error, so the body is incomplete.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (n > kMaxReplyBytes - t->body.size()) return 0;
    try {
        t->body.append(data, n);
    } catch (...) {
        return 0;
    }
    return n;
}

bool apply_base_options(const CurlLibrary& curl, CURL* easy, const HttpClientConfig& config) {
    bool ok = curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // HTTP/1.1 keeps the Authorization header out of any header-compression table.
    ok = ok && curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK;
    if (config.connect_timeout)
        ok = ok && curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                                    static_cast<long>(config.connect_timeout->count())) == CURLE_OK;
    if (!config.user_agent.empty())
        ok = ok && curl.easy_setopt(easy, CURLOPT_USERAGENT, config.user_agent.c_str()) == CURLE_OK;
    return ok;
}

// The system's trust roots, looked up in its directory of hashed
// certificates: the issuer a chain needs is read when it is needed, where
// the bundle of every root (the other copy of the same set) was parsed whole
// for each handshake, some 240 M instructions. Without such a directory
// libcurl's defaults stay.
void trust_roots_by_directory(const CurlLibrary& curl, CURL* easy) {
    if (!curl.ca_directory) return;
    if (curl.easy_setopt(easy, CURLOPT_CAPATH, curl.ca_directory) == CURLE_OK)
        (void)curl.easy_setopt(easy, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
}

}  // namespace

struct HttpClient::Handles {
    const CurlLibrary& curl;
    CURL* easy;
    // The connections live in the multi handle: kept, a second request reuses one.
    CURLM* multi;
    HttpClientConfig config;

    Handles(const CurlLibrary& library, CURL* e, CURLM* m, HttpClientConfig c)
        : curl(library), easy(e), multi(m), config(std::move(c)) {}
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        curl.multi_cleanup(multi);
        curl.easy_cleanup(easy);
    }
};

bool is_valid_header_value(std::string_view value) {
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
}

HttpClient::HttpClient(std::string base_url) : base_url_(std::move(base_url)) {}

HttpClient::~HttpClient() = default;

namespace {

// Connect 4 s, request 8 s and our user agent; curl's own defaults (30 s for
// the request, nothing else) when those cannot be set.
std::unique_ptr<HttpClient::Handles> make_handles() {
    const CurlLibrary* curl = detail::curl_library();
    CURL* easy = curl ? curl->easy_init() : nullptr;
    CURLM* multi = easy ? curl->multi_init() : nullptr;
    if (!multi) kavel::fatal("[kavel-signin] fatal: cannot make an HTTP client");
    HttpClientConfig config{std::chrono::seconds(4), std::chrono::seconds(8), kSigninUserAgent};
    if (!apply_base_options(*curl, easy, config)) config = HttpClientConfig{std::nullopt, std::chrono::seconds(30), ""};
    return std::make_unique<HttpClient::Handles>(*curl, easy, multi, std::move(config));
}

// The easy handle in the multi handle for one transfer; out again however it ends.
class Attached {
public:
    Attached(const CurlLibrary& curl, CURLM* multi, CURL* easy)
        : curl_(curl), multi_(multi), easy_(easy), ok_(curl.multi_add_handle(multi, easy) == CURLM_OK) {}
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    ~Attached() {
        if (ok_) curl_.multi_remove_handle(multi_, easy_);
    }
    bool ok() const { return ok_; }

private:
    const CurlLibrary& curl_;
    CURLM* multi_;
    CURL* easy_;
    bool ok_;
};

}  // namespace

Result<HttpReply, HttpSendFailed> HttpClient::post_json(std::string_view path, std::string_view json_body,
                                                        const std::vector<HttpHeader>& headers, ReplyBody body) {
    std::lock_guard guard(mutex_);
    if (!handles_) handles_ = make_handles();
    const CurlLibrary& curl = handles_->curl;
    const HttpClientConfig& config = handles_->config;
    CURL* easy = handles_->easy;
    // A reset easy handle still reaches the multi handle's connections.
    curl.easy_reset(easy);
    if (!apply_base_options(curl, easy, config)) return Err{HttpSendFailed{}};
    trust_roots_by_directory(curl, easy);

    CurlSlist list(curl);
    bool ok = list.append("Content-Type: application/json") && list.append("Expect:");
    for (const HttpHeader& header : headers) {
        if (!is_valid_header_value(header.value)) return Err{HttpSendFailed{}};
        ok = ok && list.append(header.name + ": " + header.value);
    }
    if (!ok) return Err{HttpSendFailed{}};

    Transfer transfer;
    transfer.curl = &curl;
    transfer.easy = easy;
    transfer.read_body = body == ReplyBody::read;
    std::string url = base_url_ + std::string(path);
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_POST, 1L);
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, json_body.data());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()));
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, list.list);
    // A proxy's CONNECT head is not the platform's answer: keep it out of on_header.
    curl.easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    // Driven through the multi handle so that the two windows of the request
    // time-out (until the head, then afresh for the body) are kept exactly.
    CURLM* multi = handles_->multi;
    Attached attached(curl, multi, easy);
    if (!attached.ok()) return Err{HttpSendFailed{}};

    const auto started = Clock::now();
    CURLcode result = CURLE_OK;
    bool timed_out = false;
    for (;;) {
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_SEND_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl.multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            break;
        }
        auto deadline = (transfer.head_done ? transfer.head_at : started) + config.request_timeout;
        auto now = Clock::now();
        if (now >= deadline) {
            timed_out = true;
            break;
        }
        auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        curl.multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(wait.count(), 1000)), nullptr);
    }

    if (!transfer.head_done) return Err{HttpSendFailed{}};
    HttpReply reply;
    reply.status = transfer.status;
    if (!transfer.stop_at_head) {
        reply.body = std::move(transfer.body);
        reply.body_complete = !timed_out && result == CURLE_OK;
    }
    return reply;
}

std::unique_ptr<HttpClient> signin_http_client(std::string base_url) {
    return std::make_unique<HttpClient>(std::move(base_url));
}

}  // namespace kavel::signin
