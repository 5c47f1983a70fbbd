// A named block of memory shared by the suite's processes, with its own
// named lock mutex ("<name>_MUTEX"). The first live holder gets the block
// zero-filled and MeFirst(); the block gives its bytes no layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/ipc/NamedMutex.h"
#include "Platform/ipc/SharedSegment.h"

class CSharedMemory {
public:
    // Holds nothing until Create.
    CSharedMemory();
    // Creates the block at once; `debug` logs the steps of Create.
    CSharedMemory(uint32_t size, const char* name, int debug = 0);
    virtual ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // The longest wait for the lock mutex, in Lock and in Create.
    static constexpr uint32_t kLockTimeoutMs = 5000;

    // Creates or opens the block of `name` (a new GUID text when null) and
    // its lock mutex, then waits for the lock (at most `lockTimeoutMs`) so
    // that it never starts while another holder works on the block. 1 on
    // success; 0 when nothing could be made or the lock stayed busy (errno
    // ETIMEDOUT): the object then holds nothing. A caller that must not block
    // passes 0.
    int Create(uint32_t size, const char* name, uint32_t lockTimeoutMs = kLockTimeoutMs);
    // Releases what Create made: 1, or 0 when nothing was held.
    int Delete();
    // At the process's end, for a block that threads may still use: gives
    // up the process's part in the block and its mutex (the last live holder
    // removes their names) and keeps both usable (SharedSegment::LetGo).
    void LetGo();

    int IsCreated() const { return m_hMapping != nullptr; }
    int MeFirst() const { return m_bMeFirst; }
    uint32_t GetSize() const { return m_nSize; }
    std::string GetName() const { return m_strName; }

    // Copies up to `count` bytes at `offset`, cut at the end of the block;
    // 0 (and 0 done) when the offset lies at or past the end. They take no
    // lock: callers hold Lock around related reads and writes.
    int Read(void* destination, uint32_t count, uint32_t* done = nullptr, uint32_t offset = 0);
    int Write(const void* source, uint32_t count, uint32_t* done = nullptr, uint32_t offset = 0);
    // The 4 bytes at offset 0.
    int Write(int value);
    int Write(float value);
    int Read(int* value);
    int Read(float* value);

    // Takes the lock mutex, waiting at most 5 s: 0 without a block or on a
    // time-out. A lock whose holder died is obtained.
    int Lock();
    // 0 when there is no block (or the lock was not held).
    int Unlock();

protected:
    void* m_pView = nullptr;
    uint32_t m_nSize = 0;
    std::unique_ptr<tolk::SharedSegment> m_hMapping;
    std::string m_strName;
    std::unique_ptr<tolk::NamedMutex> m_pMutex;
    int m_bMeFirst = 0;
    int m_bDebug = 0;
};
