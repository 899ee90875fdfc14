/*
 * Opens libcurl at run time and fills one table of function pointers that callers use in place of
 * linked symbols. The table is handed out only after the look-ups and the global initialisation
 * have succeeded; otherwise the caller gets null. The outcome of the first call, null included, is
 * kept for the life of the process, so a failed load is not tried again.
 */
#include "net/curl_library.h"

#include <kavel/loaded_library.h>

namespace kavel::signin::detail {
namespace {

// The ABI that <curl/curl.h> describes (libcurl's soname since 7.16).
constexpr const char* kCurlSoname = "libcurl.so.4";

// The chain stops at the first name that cannot be taken, so the table is usable only when this
// returns true.
bool resolve(void* library, CurlLibrary& curl) {
    return take_function(library, "curl_easy_init", curl.easy_init) &&
           take_function(library, "curl_easy_cleanup", curl.easy_cleanup) &&
           take_function(library, "curl_easy_reset", curl.easy_reset) &&
           take_function(library, "curl_easy_setopt", curl.easy_setopt) &&
           take_function(library, "curl_easy_getinfo", curl.easy_getinfo) &&
           take_function(library, "curl_slist_append", curl.slist_append) &&
           take_function(library, "curl_slist_free_all", curl.slist_free_all) &&
           take_function(library, "curl_multi_init", curl.multi_init) &&
           take_function(library, "curl_multi_cleanup", curl.multi_cleanup) &&
           take_function(library, "curl_multi_add_handle", curl.multi_add_handle) &&
           take_function(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
           take_function(library, "curl_multi_perform", curl.multi_perform) &&
           take_function(library, "curl_multi_poll", curl.multi_poll) &&
           take_function(library, "curl_multi_info_read", curl.multi_info_read);
}

const CurlLibrary* load() {
    void* library = open_library(kCurlSoname);
    if (!library) return nullptr;
    static CurlLibrary curl{};
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_version_info) version_info = nullptr;
    // global_init stands last in the chain, so libcurl is not initialised unless the functions
    // were found.
    if (!resolve(library, curl) || !take_function(library, "curl_global_init", global_init) ||
        !take_function(library, "curl_version_info", version_info) || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    // The version struct has capath only from age CURLVERSION_SEVENTH on; with an older libcurl
    // the field must not be read.
    const curl_version_info_data* version = version_info(CURLVERSION_NOW);
    curl.ca_directory = version && version->age >= CURLVERSION_SEVENTH ? version->capath : nullptr;
    return &curl;
}

}  // namespace

const CurlLibrary* curl_library() {
    // Thread-safe once: the start-up decision, the blocking pool's workers
    // and the command-line modes may each be first.
    static const CurlLibrary* const curl = load();
    return curl;
}

}  // namespace kavel::signin::detail
