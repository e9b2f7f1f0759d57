#pragma once
// libcurl loaded at run time: the HTTP library and the TLS libraries it pulls in (several megabytes
// of memory and milliseconds of start-up) are only mapped once the first request goes out.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace sk {

class CurlLibrary {
  public:
    // Loads `name` (once per process and name; later calls share it) and initialises libcurl. Null,
    // with the reason in `error`, when the library or one of its functions cannot be found.
    static std::shared_ptr<const CurlLibrary> open(const std::string& name, std::string& error);

    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
};

} // namespace sk
