// libcurl, loaded on the first sign-in request rather than with the program.
//
// Linked in, libcurl and the libraries it pulls in (TLS, SSH, LDAP, SASL,
// RTMP...) were loaded and relocated at every start and stayed mapped, while
// most starts send nothing; they also lengthened every symbol look-up of the
// dynamic loader. The functions come from the header's own declarations, so
// their types are the header's.
#pragma once

#include <curl/curl.h>

namespace kavel::signin::detail {

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
    // The directory of hashed certificates that libcurl was built to trust,
    // or null when it has none.
    const char* ca_directory;
};

// Loaded and initialised once per process, on the first call, from any
// thread; null when libcurl cannot be loaded or lacks a function.
const CurlLibrary* curl_library();

}  // namespace kavel::signin::detail
