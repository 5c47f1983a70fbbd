/*
 * Passes two flag bytes and a counter between processes through a named shared memory block,
 * changing a private copy rather than the block itself. A flag setter opens the block if needed,
 * locks with a fresh read, changes the copy and stores it on unlock; the flag getters unlock
 * without storing. The result of Lock says who must unlock, so a change made inside an outer Lock
 * reaches the block when the outer caller runs Unlock(true).
 */
#include "TolkInstr/server/VordelInstrStatusArea.h"

namespace {

constexpr size_t kResetComms = 0;
constexpr size_t kSuspended = 1;
constexpr size_t kReserved = 2;
constexpr size_t kCount = 4;

}  // namespace

std::string CVordelInstrStatusArea::AreaName(const std::string& configuration) {
    return "CVordelInstr_" + configuration;
}

void CVordelInstrStatusArea::Open(const char* configuration) {
    Create(kSize, AreaName(configuration ? configuration : "").c_str());
    // The null name keeps Clear from calling Open again when it checks the mapping.
    if (IsCreated() && MeFirst() && !m_opened) Clear(nullptr);
    m_opened = true;
}

bool CVordelInstrStatusArea::Lock(bool read) {
    // False means either that this object holds the mutex already or that it could not be had;
    // AddInstance tells the two apart by m_locked.
    if (m_locked || !CSharedMemory::Lock()) return false;
    m_locked = true;
    if (read) CSharedMemory::Read(m_copy.data(), kSize);
    return true;
}

bool CVordelInstrStatusArea::Unlock(bool write) {
    if (!m_locked) return false;
    if (write) CSharedMemory::Write(m_copy.data(), kSize);
    CSharedMemory::Unlock();
    m_locked = false;
    return true;
}

void CVordelInstrStatusArea::Clear(const char* configuration) {
    OpenIfUnmapped(configuration);
    if (!Lock(false)) return;
    m_copy[kResetComms] = 0;
    m_copy[kSuspended] = 0;
    m_copy[kReserved] = 0;
    SetCount(0);
    Unlock(true);
}

uint32_t CVordelInstrStatusArea::AddInstance(const char* configuration) {
    OpenIfUnmapped(configuration);
    const bool took = Lock(true);
    if (m_locked) SetCount(Count() + 1);
    if (took) Unlock(true);
    return Count();
}

bool CVordelInstrStatusArea::IsResetComms(const char* configuration) {
    return ReadFlag(kResetComms, configuration);
}

bool CVordelInstrStatusArea::IsSuspended(const char* configuration) {
    return ReadFlag(kSuspended, configuration);
}

void CVordelInstrStatusArea::SetResetComms(bool value, const char* configuration) {
    WriteFlag(kResetComms, value, configuration);
}

void CVordelInstrStatusArea::SetSuspended(bool value, const char* configuration) {
    WriteFlag(kSuspended, value, configuration);
}

void CVordelInstrStatusArea::OpenIfUnmapped(const char* configuration) {
    if (configuration && !IsCreated()) Open(configuration);
}

bool CVordelInstrStatusArea::ReadFlag(size_t offset, const char* configuration) {
    OpenIfUnmapped(configuration);
    if (Lock(true)) Unlock(false);
    return m_copy[offset] != 0;
}

void CVordelInstrStatusArea::WriteFlag(size_t offset, bool value, const char* configuration) {
    OpenIfUnmapped(configuration);
    const bool took = Lock(true);
    m_copy[offset] = value ? 1 : 0;
    if (took) Unlock(true);
}

uint32_t CVordelInstrStatusArea::Count() const {
    // Bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 300. The cast before the shift keeps a top byte
    // of 0x80 or more out of the sign bit of int.
    return static_cast<uint32_t>(m_copy[kCount]) | static_cast<uint32_t>(m_copy[kCount + 1]) << 8 |
           static_cast<uint32_t>(m_copy[kCount + 2]) << 16 |
           static_cast<uint32_t>(m_copy[kCount + 3]) << 24;
}

void CVordelInstrStatusArea::SetCount(uint32_t count) {
    for (size_t i = 0; i < 4; ++i) m_copy[kCount + i] = static_cast<uint8_t>(count >> (8 * i));
}
