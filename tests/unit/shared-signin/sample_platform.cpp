/*
 * Sends one blocking HTTP request to the test platform with libcurl and turns the JSON reply into
 * a value. Each call builds and frees its own easy handle and header list, so calls share no state
 * here. A transport error or a status other than 200 ends in a std::runtime_error.
 */
#include "sample_platform.h"

#include <curl/curl.h>

#include <stdexcept>

#include "test_settings.h"

namespace kavel::signin::test {
namespace {

// libcurl may deliver the body in several pieces, so each is appended; returning a count other
// than the one handed over would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

nlohmann::json platform_control(const std::string& method, const std::string& path_and_query,
                                const nlohmann::json& body) {
    CURL* easy = curl_easy_init();
    std::string url = kTestHosts.platform_base_url + path_and_query;
    std::string text = body.is_null() ? "{}" : body.dump();
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // CURLOPT_POSTFIELDS does not copy, so text must live until the transfer ends.
    if (method != "GET") curl_easy_setopt(easy, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    // status is still 0 when no reply arrived.
    if (rc != CURLE_OK || status != 200)
        throw std::runtime_error("sample platform " + path_and_query + ": " + curl_easy_strerror(rc) + " status " +
                                 std::to_string(status) + " " + answer);
    return nlohmann::json::parse(answer);
}

nlohmann::json platform_requests(const std::string& path) {
    return platform_control("GET", "/__control/requests" + (path.empty() ? "" : "?path=" + path));
}

}  // namespace kavel::signin::test
