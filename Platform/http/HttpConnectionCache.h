// The connections of one HTTP client kept open between its requests, as a
// Windows HTTP session keeps them: every request made with the same cache
// reuses a connection to its server that an earlier request left open, and
// only opens a new one when none is free. A kept connection that the server
// has closed meanwhile is found dead and replaced, or, when the request went
// out on it before that showed, the request is sent once more on a new
// connection; the caller sees neither.
//
// The cache is libcurl's share of connections (and of resolved names), and
// the handles of finished requests, which the next requests take up again
// rather than make their own. Requests of several threads may use one cache
// at once: the share is locked around each use, the handles under a lock of
// their own. A request holds the cache while it lives, so the cache goes when
// its owner and its last request have let go of it.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/http/CurlLibrary.h"

namespace tolk {

class HttpConnectionCache {
public:
    // Null when `library` is not usable or the share cannot be made.
    static std::shared_ptr<HttpConnectionCache> Make(const CurlLibrary& library);
    // Closes the kept connections.
    ~HttpConnectionCache();
    HttpConnectionCache(const HttpConnectionCache&) = delete;
    HttpConnectionCache& operator=(const HttpConnectionCache&) = delete;

    // The share to set as a request's CURLOPT_SHARE.
    CURLSH* Share() const { return m_share; }

    // The handles one request works with. A handle given back keeps the
    // options of the request that used it last: the next request sets each
    // of them again, and those that are the same for every request only
    // while `configured` is false.
    struct Handles {
        CURL* easy = nullptr;
        CURLM* multi = nullptr;
        bool configured = false;
    };
    // Handles a finished request gave back, or new ones (null when none
    // could be made).
    Handles Take();
    // Takes back the handles of a request that is done with them (detached
    // from each other).
    void Give(Handles handles);

private:
    explicit HttpConnectionCache(const CurlApi& api);
    static void Lock(CURL*, curl_lock_data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data, void* self);
    std::mutex& LockOf(curl_lock_data data);

    CurlApi m_api;
    CURLSH* m_share = nullptr;
    // One lock per kind of shared data (libcurl may hold one kind while it
    // takes another); a request holds one only while libcurl looks a
    // connection or a name up or hands it back.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    std::mutex m_handlesLock;
    std::vector<Handles> m_handles;
};

}  // namespace tolk
