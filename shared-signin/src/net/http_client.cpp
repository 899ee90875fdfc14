#include <shared_signin/http_client.h>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include <kavel/fatal.h>

namespace kavel::signin {
namespace {

using Clock = std::chrono::steady_clock;

CURL* as_easy(void* p) { return static_cast<CURL*>(p); }

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlSlist {
    curl_slist* list = nullptr;
    CurlSlist() = default;
    CurlSlist(const CurlSlist&) = delete;
    CurlSlist& operator=(const CurlSlist&) = delete;
    ~CurlSlist() { curl_slist_free_all(list); }
    bool append(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

struct MultiHandle {
    CURLM* multi = curl_multi_init();
    CURL* easy = nullptr;
    MultiHandle() = default;
    MultiHandle(const MultiHandle&) = delete;
    MultiHandle& operator=(const MultiHandle&) = delete;
    ~MultiHandle() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

// State of one transfer, filled by curl's callbacks.
struct Transfer {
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
    if (curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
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

bool apply_base_options(CURL* easy, const HttpClientConfig& config) {
    bool ok = curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // HTTP/1.1 keeps the Authorization header out of any header-compression table.
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK;
    if (config.connect_timeout)
        ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                                    static_cast<long>(config.connect_timeout->count())) == CURLE_OK;
    if (!config.user_agent.empty())
        ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, config.user_agent.c_str()) == CURLE_OK;
    return ok;
}

}  // namespace

bool is_valid_header_value(std::string_view value) {
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
}

HttpClient::HttpClient(std::string base_url, HttpClientConfig config, void* easy)
    : base_url_(std::move(base_url)), config_(std::move(config)), easy_(easy) {}

HttpClient::~HttpClient() { curl_easy_cleanup(as_easy(easy_)); }

Result<HttpReply, HttpSendFailed> HttpClient::post_json(std::string_view path, std::string_view json_body,
                                                        const std::vector<HttpHeader>& headers, ReplyBody body) {
    std::lock_guard guard(mutex_);
    CURL* easy = as_easy(easy_);
    // Reset keeps the connection cache, so a second request can reuse it.
    curl_easy_reset(easy);
    if (!apply_base_options(easy, config_)) return Err{HttpSendFailed{}};

    CurlSlist list;
    bool ok = list.append("Content-Type: application/json") && list.append("Expect:");
    for (const HttpHeader& header : headers) {
        if (!is_valid_header_value(header.value)) return Err{HttpSendFailed{}};
        ok = ok && list.append(header.name + ": " + header.value);
    }
    if (!ok) return Err{HttpSendFailed{}};

    Transfer transfer;
    transfer.easy = easy;
    transfer.read_body = body == ReplyBody::read;
    std::string url = base_url_ + std::string(path);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, json_body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.list);
    // A proxy's CONNECT head is not the platform's answer: keep it out of on_header.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    // Driven through a multi handle so that the two windows of the request
    // time-out (until the head, then afresh for the body) are kept exactly.
    MultiHandle multi;
    if (!multi.multi || curl_multi_add_handle(multi.multi, easy) != CURLM_OK) return Err{HttpSendFailed{}};
    multi.easy = easy;

    const auto started = Clock::now();
    CURLcode result = CURLE_OK;
    bool timed_out = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.multi, &running) != CURLM_OK) {
            result = CURLE_SEND_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi.multi, &left))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            break;
        }
        auto deadline = (transfer.head_done ? transfer.head_at : started) + config_.request_timeout;
        auto now = Clock::now();
        if (now >= deadline) {
            timed_out = true;
            break;
        }
        auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        curl_multi_poll(multi.multi, nullptr, 0, static_cast<int>(std::min<long long>(wait.count(), 1000)), nullptr);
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
    init_curl_once();
    CURL* easy = curl_easy_init();
    if (!easy) kavel::fatal("[kavel-signin] fatal: cannot make an HTTP client");
    HttpClientConfig config{std::chrono::seconds(4), std::chrono::seconds(8), kSigninUserAgent};
    if (!apply_base_options(easy, config)) {
        // The HTTP client's own defaults: 30 s for the request, nothing else.
        config = HttpClientConfig{std::nullopt, std::chrono::seconds(30), ""};
        curl_easy_reset(easy);
    }
    return std::make_unique<HttpClient>(std::move(base_url), std::move(config), easy);
}

}  // namespace kavel::signin
