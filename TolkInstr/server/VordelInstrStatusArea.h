// CVordelInstrStatusArea: the 8-byte shared status area through which the
// pump-system objects of every process pass two communication flags and
// count the objects ever constructed. The block is named "CVordelInstr_"
// and a configuration name; its lock mutex adds "_MUTEX". In practice
// every object opens the area of "Vordel_1" at construction, so a flag set
// through any object is seen by the next status poll of every object.
//
// Layout (little-endian):
//   byte 0   ResetComms flag: the next poll reports NOTFOUND with errors once
//   byte 1   Suspended flag
//   byte 2   reserved, cleared by the first creator
//   byte 3   reserved
//   4..7     instance count, incremented by every object at construction,
//            never decremented; a block made anew starts from 0 again
//
// Each object keeps a private copy of the block. Lock(read) takes the
// area's mutex (at most 5000 ms) and may refresh the copy; Unlock(write)
// may write the copy back. An operation called while the object already
// holds the mutex neither takes nor releases it, so an outer Lock reads
// several flags from one snapshot. When the mutex cannot be taken, reads
// answer the last private copy and writes change only the copy (the request
// is lost); without a mapping every operation works on the copy alone.
//
// Every operation that takes a configuration name first opens the area of
// that name when the object has none mapped yet (a null name skips this).
// One thread at a time: the owning COM object's lock covers every call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "TolkCommon/services/SharedMemory.h"

class CVordelInstrStatusArea : public CSharedMemory {
public:
    static constexpr uint32_t kSize = 8;

    CVordelInstrStatusArea() = default;

    // "CVordelInstr_<configuration>".
    static std::string AreaName(const std::string& configuration);

    // Creates or opens the area of `configuration`; a first creator clears
    // it (unless this object had opened an area before).
    void Open(const char* configuration);
    // Takes the area's mutex unless this object holds it already; with
    // `read` the block is copied into the private copy. Whether this call
    // took the mutex.
    bool Lock(bool read);
    // Releases the mutex this object holds, first writing the private copy
    // into the block with `write`; false when it held none.
    bool Unlock(bool write);
    // Zeroes the flags, the reserved byte 2 and the count, in the block too.
    void Clear(const char* configuration);
    // Counts this object in; the count (this object's instance number), 0
    // when the area's mutex could not be taken.
    uint32_t AddInstance(const char* configuration);
    bool IsResetComms(const char* configuration);
    bool IsSuspended(const char* configuration);
    void SetResetComms(bool value, const char* configuration);
    void SetSuspended(bool value, const char* configuration);

    bool Opened() const { return m_opened; }

private:
    void OpenIfUnmapped(const char* configuration);
    bool ReadFlag(size_t offset, const char* configuration);
    void WriteFlag(size_t offset, bool value, const char* configuration);
    uint32_t Count() const;
    void SetCount(uint32_t count);

    std::array<uint8_t, kSize> m_copy{};
    bool m_locked = false;
    bool m_opened = false;
};
