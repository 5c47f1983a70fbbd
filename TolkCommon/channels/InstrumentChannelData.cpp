/*
 * Buffers a channel's values in a file that a writer extends and a reader drains at its own pace.
 * AppendData filters a block by the inject marker, feeds the statistics and writes at the file's
 * end; the ReadAvailableBytes overloads read from m_nBytesReturned. Both sides pass explicit
 * offsets to pread and pwrite, so neither moves the other's place. FilePath, OpenFile and
 * SetByteLimit come before the first block. Locked methods call one another, which needs the lock
 * to be recursive.
 */
#include "TolkCommon/channels/InstrumentChannelData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/com/Exceptions.h"
#include "Platform/ipc/SecurityAttributes.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr int kWordBytes = 4;

uint32_t WordAt(const std::vector<unsigned char>& block, size_t index) {
    uint32_t word;
    std::memcpy(&word, block.data() + index * kWordBytes, kWordBytes);
    return word;
}

}  // namespace

CInstrumentChannelData::CInstrumentChannelData(const char* name, bool waitForInjectMarker)
    : m_strChannelName(name ? name : ""), m_bWaitForInjectMarker(waitForInjectMarker) {}

CInstrumentChannelData::~CInstrumentChannelData() {
    CloseFile();
}

void CInstrumentChannelData::AcquirePreInject(bool acquire) {
    std::lock_guard hold(m_lock);
    m_bAcquirePreInject = acquire;
}

bool CInstrumentChannelData::OpenFile() {
    std::lock_guard hold(m_lock);
    // Closes the old descriptor first, since the assignment below would otherwise leak it on a
    // second call.
    CloseFile();
    m_fd = ::open(m_strFilePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                  tolk::SecurityAttributes{}.fileMode);
    return m_fd >= 0;
}

void CInstrumentChannelData::CloseFile() {
    std::lock_guard hold(m_lock);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int CInstrumentChannelData::RequireFile() const {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, m_strFilePath);
    return m_fd;
}

void CInstrumentChannelData::ResetFile() {
    std::lock_guard hold(m_lock);
    m_bInjectStarted = false;
    if (::ftruncate(RequireFile(), 0) != 0) {
        throw CFileException(CFileException::ErrnoToCause(errno), errno, m_strFilePath);
    }
    DiagnosticLog(DiagDebug, "DEBUG", "RESETTING to ZERO BYTES (%.120s)", m_strFilePath.c_str());
}

void CInstrumentChannelData::SetByteLimit(int bytes) {
    std::lock_guard hold(m_lock);
    m_nBytesReturned = 0;
    m_nByteLimit = bytes;
    m_stats.Initialize(0);
}

unsigned int CInstrumentChannelData::CurrentLength() {
    std::lock_guard hold(m_lock);
    struct stat info {};
    if (::fstat(RequireFile(), &info) != 0) {
        throw CFileException(CFileException::ErrnoToCause(errno), errno, m_strFilePath);
    }
    return static_cast<unsigned int>(info.st_size);
}

unsigned int CInstrumentChannelData::BytesAvailable() {
    std::lock_guard hold(m_lock);
    auto position = static_cast<unsigned int>(std::max(m_nBytesReturned, 0));
    unsigned int length = CurrentLength();
    // After ResetFile the position can lie past the end: length 100 and position 400 give 0, where
    // the unsigned difference would wrap to a huge count.
    return length > position ? length - position : 0;
}

void CInstrumentChannelData::Flush() {
    std::lock_guard hold(m_lock);
    if (::fdatasync(RequireFile()) != 0) {
        throw CFileException(CFileException::ErrnoToCause(errno), errno, m_strFilePath);
    }
}

// The caller holds the lock. The position advances by what pread returned, so a short read leaves
// the rest for the next call.
int CInstrumentChannelData::ReadAt(unsigned char* buffer, unsigned int count) {
    ssize_t got = count > 0 ? ::pread(RequireFile(), buffer, count, m_nBytesReturned) : 0;
    if (got < 0) throw CFileException(CFileException::ErrnoToCause(errno), errno, m_strFilePath);
    m_nBytesReturned += static_cast<int>(got);
    DiagnosticLog(DiagDebug, "DEBUG", "RETURNING %d points beginning at position %d (%.120s)",
                  static_cast<int>(got / kWordBytes), m_nBytesReturned, m_strFilePath.c_str());
    return static_cast<int>(got);
}

int CInstrumentChannelData::ReadAvailableBytes(unsigned char* buffer, int size) {
    std::lock_guard hold(m_lock);
    return ReadAt(buffer, std::min(BytesAvailable(), static_cast<unsigned int>(std::max(size, 0))));
}

int CInstrumentChannelData::ReadAvailableBytes(unsigned char* buffer, int size, int chunk) {
    if (size < chunk || chunk < 1) {
        DiagnosticLog(DiagDebug, "DEBUG",
                      "CInstrumentChannelData::ReadAvailableBytes() buffer size %d too small to "
                      "accomodate chunk size %d, reducing chunk size to minimum...",
                      size, chunk);
        chunk = kWordBytes;
    }
    std::lock_guard hold(m_lock);
    unsigned int count = std::min(BytesAvailable(), static_cast<unsigned int>(std::max(size, 0)));
    // Rounds down to whole chunks: 50 bytes available, size 40 and chunk 12 give 36; the rest
    // waits for a later read.
    count -= count % static_cast<unsigned int>(chunk);
    return ReadAt(buffer, count);
}

bool CInstrumentChannelData::IsCompleted(bool allRead) {
    std::lock_guard hold(m_lock);
    // Compared as signed 64-bit values, so a negative limit counts as reached at once rather than
    // turning into a large unsigned number.
    bool complete = static_cast<int64_t>(CurrentLength()) >= m_nByteLimit;
    return complete && (!allRead || BytesAvailable() == 0);
}

// The caller holds the lock, so the end found once stays valid while the loop carries on after
// partial writes.
void CInstrumentChannelData::Write(const unsigned char* data, unsigned int count) {
    off_t end = CurrentLength();
    while (count > 0) {
        ssize_t written = ::pwrite(RequireFile(), data, count, end);
        if (written < 0) {
            throw CFileException(CFileException::ErrnoToCause(errno), errno, m_strFilePath);
        }
        data += written;
        count -= static_cast<unsigned int>(written);
        end += written;
    }
}

// 1. Waiting for the inject marker: with pre-inject the marker alone is taken
//    out of the block (and the values already in the file no longer count
//    against the limit); without it everything up to and including the
//    marker is dropped, and a block without the marker is dropped whole.
// 2. Every value left counts in the statistics; the file takes the block up
//    to 4 bytes beyond the byte limit.
void CInstrumentChannelData::AppendData(const void* data, int bytes) {
    if (!data || bytes <= 0) return;
    std::lock_guard hold(m_lock);
    const auto* start = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> block(start, start + bytes);
    if (m_bWaitForInjectMarker && !m_bInjectStarted) {
        size_t words = block.size() / kWordBytes;
        // The marker is compared bit for bit at multiples of 4 from the block's start, so other
        // NaN values do not match. Without a marker the index ends at the word count.
        size_t marker = 0;
        while (marker < words && !IsNAN(WordAt(block, marker))) ++marker;
        bool found = marker < words;
        auto markerAt = block.begin() + static_cast<ptrdiff_t>(marker * kWordBytes);
        if (m_bAcquirePreInject) {
            if (found) {
                m_bInjectStarted = true;
                // CurrentLength does not include this block yet, so values before the marker in it
                // still use up the limit: 200 bytes on file turn a limit of 1000 into 1200.
                m_nByteLimit += static_cast<int>(CurrentLength());
                block.erase(markerAt, markerAt + kWordBytes);
            }
        } else if (found) {
            DiagnosticLog(DiagDebug, "DEBUG", "Found the inject start marker");
            m_bInjectStarted = true;
            // For the words 1.0, marker, 2.0 this drops the first 8 bytes and leaves 2.0; the
            // pre-inject branch would leave 1.0 and 2.0.
            block.erase(block.begin(), markerAt + kWordBytes);
        } else {
            block.clear();
        }
    }
    if (block.empty()) return;
    for (size_t i = 0; i < block.size() / kWordBytes; ++i) {
        m_stats.AddValue(std::bit_cast<float>(WordAt(block, i)));
    }
    m_stats.ComputeMean();
    // With limit 400 and 396 bytes on file, room is 8, so a 12-byte block is cut to 8 and the file
    // ends at 404; after that room is 0 and nothing more is written.
    int64_t room = int64_t{m_nByteLimit} - CurrentLength() + kWordBytes;
    if (room > 0) {
        Write(block.data(), static_cast<unsigned int>(std::min<int64_t>(block.size(), room)));
    }
}
