/*
 * Holds a block of shared memory together with the mutex that guards it, and copies bytes in and
 * out. Create stores both in the object only after it has obtained the mutex, so a failed call
 * leaves the object empty. An empty object has size 0 and no mutex, which makes the copy functions
 * and Lock return 0 without touching the view.
 */
#include "TolkCommon/services/SharedMemory.h"

#include <cerrno>
#include <cstring>

#include "Platform/com/Guid.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/SecurityAttrib.h"

namespace {

// The attributes of every block's lock mutex.
CSecurityAttrib& CompanionMutexAttributes() {
    // Built on first use and shared by the blocks of this library, so it exists before the first
    // mutex that needs it.
    static CSecurityAttrib attributes;
    return attributes;
}

std::string NewBlockName() {
    GUID guid{};
    CoCreateGuid(&guid);
    return tolk::GuidToString(guid);
}

// How many of `count` bytes at `offset` lie inside a block of `size`.
uint32_t BytesInside(uint32_t size, uint32_t count, uint32_t offset) {
    // Needs offset < size, or the unsigned subtraction wraps; both callers check that first.
    // Subtracting also avoids the overflow that offset + count could have. With size 100, offset
    // 90 and count 20, only 10 bytes are left, so the result is 10.
    return count >= size - offset ? size - offset : count;
}

}  // namespace

CSharedMemory::CSharedMemory() = default;

// A constructor has no result, so callers learn from IsCreated whether the block was made.
CSharedMemory::CSharedMemory(uint32_t size, const char* name, int debug) : m_bDebug(debug) {
    Create(size, name);
}

CSharedMemory::~CSharedMemory() {
    Delete();
}

int CSharedMemory::Create(uint32_t size, const char* name, uint32_t lockTimeoutMs) {
    // An earlier block is given up first, even if the new one then cannot be made.
    Delete();
    const std::string blockName = name ? name : NewBlockName();
    auto mapping = tolk::OpenSharedMemory(blockName, size);
    if (m_bDebug) {
        // Saved before the first log call, which may change errno.
        const int error = errno;
        DiagnosticLog(DiagDebug, "DEBUG", "CSharedMem::Create(%d,%.60s) produced:", size,
                      blockName.c_str());
        DiagnosticLog(DiagDebug, "DEBUG", "   hMapping=0x%x, result=%d, %s",
                      mapping ? mapping->Descriptor() : 0, mapping ? 0 : error,
                      mapping && mapping->First() ? "FIRST" : "ALREADY EXISTS");
    }
    if (!mapping) {
        if (m_bDebug) DiagnosticLog(DiagDebug, "DEBUG", "CSharedMem::Create() failed (3)");
        return 0;
    }
    auto mutex = tolk::NamedMutex::Open(blockName + "_MUTEX",
                                        *CompanionMutexAttributes().GetFullAccessAttributes());
    if (!mutex) {
        if (m_bDebug) DiagnosticLog(DiagDebug, "DEBUG", "CSharedMem::Create() failed (5)");
        return 0;
    }
    // Another holder may be filling the block: start only once it is done.
    if (const tolk::WaitResult waited = mutex->Wait(lockTimeoutMs);
        waited != tolk::WaitResult::Obtained) {
        if (m_bDebug) DiagnosticLog(DiagDebug, "DEBUG", "CSharedMem::Create() failed (6)");
        // Set after logging, so that the log call cannot replace the code meant for the caller.
        errno = waited == tolk::WaitResult::TimedOut ? ETIMEDOUT : EIO;
        return 0;
    }
    m_nSize = size;
    m_strName = blockName;
    m_bMeFirst = mapping->First();
    m_pView = mapping->Data();
    m_hMapping = std::move(mapping);
    m_pMutex = std::move(mutex);
    // The lock served only to wait for other holders; a caller that is first must take Lock itself
    // to fill the block.
    m_pMutex->Release();
    return 1;
}

// Unlike Delete, this keeps both objects and the size in place, so threads still using the block
// find it unchanged.
void CSharedMemory::LetGo() {
    if (m_hMapping) m_hMapping->LetGo();
    if (m_pMutex) m_pMutex->LetGo();
}

int CSharedMemory::Delete() {
    // The mapping marks whether anything is held, so a second call, or the destructor after
    // Delete, changes nothing.
    if (!m_hMapping) return 0;
    m_nSize = 0;
    m_strName.clear();
    m_pMutex.reset();
    m_pView = nullptr;
    m_hMapping.reset();
    m_bMeFirst = 0;
    return 1;
}

int CSharedMemory::Read(void* destination, uint32_t count, uint32_t* done, uint32_t offset) {
    // This also catches an object without a block, whose size is 0, before the null view is used.
    if (offset >= m_nSize) {
        if (done) *done = 0;
        return 0;
    }
    count = BytesInside(m_nSize, count, offset);
    std::memcpy(destination, static_cast<const char*>(m_pView) + offset, count);
    if (done) *done = count;
    return 1;
}

int CSharedMemory::Write(const void* source, uint32_t count, uint32_t* done, uint32_t offset) {
    if (offset >= m_nSize) {
        if (done) *done = 0;
        return 0;
    }
    count = BytesInside(m_nSize, count, offset);
    std::memcpy(static_cast<char*>(m_pView) + offset, source, count);
    // The result is 1 even when the copy was cut, so only this count tells the caller.
    if (done) *done = count;
    return 1;
}

int CSharedMemory::Write(int value) {
    return Write(&value, sizeof value);
}

int CSharedMemory::Write(float value) {
    return Write(&value, sizeof value);
}

int CSharedMemory::Read(int* value) {
    return Read(value, sizeof *value);
}

int CSharedMemory::Read(float* value) {
    return Read(value, sizeof *value);
}

int CSharedMemory::Lock() {
    return m_pMutex && m_pMutex->Wait(kLockTimeoutMs) == tolk::WaitResult::Obtained ? 1 : 0;
}

int CSharedMemory::Unlock() {
    return m_pMutex && m_pMutex->Release() ? 1 : 0;
}
