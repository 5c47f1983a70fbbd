/*
 * Builds one libcurl share for connections and resolved names and keeps a stack of idle handle
 * pairs beside it. Make hands out a cache only when the share was fully set up. Requests draw a
 * pair with Take and return it with Give, while libcurl calls Lock and Unlock around its own use
 * of the share.
 */
#include "Platform/http/HttpConnectionCache.h"

namespace tolk {

std::shared_ptr<HttpConnectionCache> HttpConnectionCache::Make(const CurlLibrary& library) {
    if (!library.IsUsable()) return nullptr;
    std::shared_ptr<HttpConnectionCache> cache(new HttpConnectionCache(library.Api()));
    return cache->m_share != nullptr ? cache : nullptr;
}

HttpConnectionCache::HttpConnectionCache(const CurlApi& api) : m_api(api) {
    CURLSH* share = m_api.share_init();
    if (share == nullptr) return;
    // libcurl keeps `this` for its lock callbacks, so the object must stay at its address while
    // the share lives.
    bool ok =
        m_api.share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpConnectionCache::Lock) == CURLSHE_OK &&
        m_api.share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpConnectionCache::Unlock) ==
            CURLSHE_OK &&
        m_api.share_setopt(share, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
        m_api.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
        m_api.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
    if (!ok) {
        m_api.share_cleanup(share);
        return;
    }
    m_share = share;
}

HttpConnectionCache::~HttpConnectionCache() {
    // Every request that used the share holds this object: none is left, and
    // the handles given back go before the share they used.
    for (const Handles& handles : m_handles) {
        m_api.easy_cleanup(handles.easy);
        m_api.multi_cleanup(handles.multi);
    }
    if (m_share != nullptr) m_api.share_cleanup(m_share);
}

HttpConnectionCache::Handles HttpConnectionCache::Take() {
    {
        std::lock_guard lock(m_handlesLock);
        if (!m_handles.empty()) {
            // The pair given back last goes out first, with its `configured` flag as the last
            // request left it.
            Handles handles = m_handles.back();
            m_handles.pop_back();
            return handles;
        }
    }
    Handles handles{m_api.easy_init(), m_api.multi_init(), false};
    if (handles.easy != nullptr && handles.multi != nullptr) return handles;
    // A half-made pair is freed, so the caller gets both handles or neither.
    if (handles.easy != nullptr) m_api.easy_cleanup(handles.easy);
    if (handles.multi != nullptr) m_api.multi_cleanup(handles.multi);
    return {};
}

void HttpConnectionCache::Give(Handles handles) {
    if (handles.easy == nullptr || handles.multi == nullptr) return;
    std::lock_guard lock(m_handlesLock);
    m_handles.push_back(handles);
}

std::mutex& HttpConnectionCache::LockOf(curl_lock_data data) {
    // The remainder keeps the index inside the array, so at() does not throw inside a libcurl
    // callback.
    return m_locks.at(static_cast<size_t>(data) % m_locks.size());
}

void HttpConnectionCache::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // The access kind is ignored: shared access locks as exclusively as single access.
    static_cast<HttpConnectionCache*>(self)->LockOf(data).lock();
}

void HttpConnectionCache::Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<HttpConnectionCache*>(self)->LockOf(data).unlock();
}

}  // namespace tolk
