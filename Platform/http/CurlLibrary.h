// libcurl, loaded at run time. The suite does not link libcurl: it opens the
// installed library with dlopen and resolves the entries it calls, so that a
// machine without libcurl, or with one that lacks an entry, is a result the
// callers report rather than a program that does not start.
#pragma once

#include <curl/curl.h>

#include <string>

namespace tolk {

// The libcurl entries the HTTP layer calls; all null until resolved.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_share_init) share_init = nullptr;
    decltype(&curl_share_setopt) share_setopt = nullptr;
    decltype(&curl_share_cleanup) share_cleanup = nullptr;
};

class CurlLibrary {
public:
    enum class LoadResult { Loaded, LibraryMissing, EntryMissing, InitFailed };

    CurlLibrary() = default;
    // Closes the library when it was opened.
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    // Opens `fileName` and resolves every entry of CurlApi. When only entries
    // are missing the library stays open (IsUsable stays false). Loading
    // again first closes what an earlier call opened.
    LoadResult Load(const std::string& fileName = DefaultFileName());
    // True when every entry is resolved and libcurl is initialised.
    bool IsUsable() const { return m_usable; }
    bool IsOpen() const { return m_handle != nullptr; }
    // The resolved entries; only meaningful while IsUsable().
    const CurlApi& Api() const { return m_api; }
    // What the last failed Load found (dlopen's text, or the missing entry).
    const std::string& LoadError() const { return m_loadError; }

    // $TOLK_CURL_LIBRARY, else the installed "libcurl.so.4".
    static std::string DefaultFileName();

private:
    void Close();

    void* m_handle = nullptr;
    CurlApi m_api;
    bool m_usable = false;
    std::string m_loadError;
};

}  // namespace tolk
