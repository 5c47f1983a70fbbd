/*
 * Opens libcurl at run time and fills the table of function pointers that the HTTP code calls
 * through. Load drops what an earlier call opened, then opens the file, resolves the entries and
 * runs libcurl's global initialisation, and marks the object usable only when all three succeed.
 * Each failing step has its own result and leaves a text in the load error. The destructor closes
 * by the same path as a new Load.
 */
#include "Platform/http/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "Platform/os/DynamicEntry.h"

namespace tolk {

namespace {

bool ResolveAll(void* handle, CurlApi& api, std::string& missing) {
    bool ok = true;
    // The &= does not short-circuit, so each entry is tried even after an earlier one failed.
    ok &= ResolveEntry(handle, "curl_global_init", api.global_init, missing);
    ok &= ResolveEntry(handle, "curl_easy_init", api.easy_init, missing);
    ok &= ResolveEntry(handle, "curl_easy_cleanup", api.easy_cleanup, missing);
    ok &= ResolveEntry(handle, "curl_easy_setopt", api.easy_setopt, missing);
    ok &= ResolveEntry(handle, "curl_easy_getinfo", api.easy_getinfo, missing);
    ok &= ResolveEntry(handle, "curl_easy_strerror", api.easy_strerror, missing);
    ok &= ResolveEntry(handle, "curl_multi_init", api.multi_init, missing);
    ok &= ResolveEntry(handle, "curl_multi_cleanup", api.multi_cleanup, missing);
    ok &= ResolveEntry(handle, "curl_multi_add_handle", api.multi_add_handle, missing);
    ok &= ResolveEntry(handle, "curl_multi_remove_handle", api.multi_remove_handle, missing);
    ok &= ResolveEntry(handle, "curl_multi_perform", api.multi_perform, missing);
    ok &= ResolveEntry(handle, "curl_multi_poll", api.multi_poll, missing);
    ok &= ResolveEntry(handle, "curl_multi_wakeup", api.multi_wakeup, missing);
    ok &= ResolveEntry(handle, "curl_multi_info_read", api.multi_info_read, missing);
    ok &= ResolveEntry(handle, "curl_share_init", api.share_init, missing);
    ok &= ResolveEntry(handle, "curl_share_setopt", api.share_setopt, missing);
    ok &= ResolveEntry(handle, "curl_share_cleanup", api.share_cleanup, missing);
    return ok;
}

// libcurl's global initialisation counts its callers; it is only guarded
// against concurrent first calls here. The library is opened with
// RTLD_NODELETE, so the state it sets up lives until the process ends.
bool InitialiseOnce(const CurlApi& api) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    return api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

CurlLibrary::~CurlLibrary() {
    Close();
}

std::string CurlLibrary::DefaultFileName() {
    const char* name = std::getenv("TOLK_CURL_LIBRARY");
    // A variable that is set but empty counts as unset.
    return name != nullptr && *name != '\0' ? name : "libcurl.so.4";
}

CurlLibrary::LoadResult CurlLibrary::Load(const std::string& fileName) {
    Close();
    m_loadError.clear();
    m_handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_handle == nullptr) {
        const char* text = dlerror();
        m_loadError = text != nullptr ? text : fileName;
        return LoadResult::LibraryMissing;
    }
    // From here on a failure leaves the handle open with IsUsable false; the next Load or the
    // destructor closes it.
    if (!ResolveAll(m_handle, m_api, m_loadError)) return LoadResult::EntryMissing;
    if (!InitialiseOnce(m_api)) {
        m_loadError = "curl_global_init";
        return LoadResult::InitFailed;
    }
    m_usable = true;
    return LoadResult::Loaded;
}

// RTLD_NODELETE keeps the code mapped after dlclose, so copies of the table taken by requests and
// caches stay callable; only this object's own table is emptied.
void CurlLibrary::Close() {
    m_usable = false;
    m_api = CurlApi{};
    if (m_handle != nullptr) dlclose(m_handle);
    m_handle = nullptr;
}

}  // namespace tolk
