// One data channel of an instrument buffered in a file: values arrive in
// blocks from the data-collection side and are appended (optionally only from
// the inject-start marker on, and only up to a byte limit); the host side
// reads them back from where its last read stopped. Values are 32-bit words,
// taken as floats for the statistics; the inject-start marker is the word
// with all bits set.
//
// Every operation holds the channel's lock, which the holder may take again;
// callers that need several operations at once take it themselves (GetLock).
// File errors raise CFileException.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/thread/RecursiveMutex.h"
#include "TolkCommon/channels/InstrumentChannelStats.h"

class CInstrumentChannelData {
public:
    static constexpr uint32_t kInjectMarker = 0xFFFFFFFF;

    explicit CInstrumentChannelData(const char* name = nullptr, bool waitForInjectMarker = false);
    ~CInstrumentChannelData();
    CInstrumentChannelData(const CInstrumentChannelData&) = delete;
    CInstrumentChannelData& operator=(const CInstrumentChannelData&) = delete;

    // The file's path, set by the creator before OpenFile.
    std::string& FilePath() { return m_strFilePath; }
    const std::string& ChannelName() const { return m_strChannelName; }
    tolk::RecursiveMutex& GetLock() { return m_lock; }
    const InstrumentChannelStats& Statistics() const { return m_stats; }

    // Keep the values before the inject-start marker.
    void AcquirePreInject(bool acquire);
    // Creates the file (emptied when it exists); false when it cannot be
    // opened.
    bool OpenFile();
    bool IsOpen() const { return m_fd >= 0; }
    void CloseFile();
    // Empties the file and waits for the marker again; the read position
    // stays.
    void ResetFile();
    // Read position 0, the new limit, statistics cleared.
    void SetByteLimit(int bytes);
    int GetByteLimit() const { return m_nByteLimit; }
    int BytesReturned() const { return m_nBytesReturned; }
    unsigned int CurrentLength();
    // File length beyond the read position (0 when the position is past it).
    unsigned int BytesAvailable();
    void Flush();
    // Reads up to `size` bytes from the read position and advances it.
    int ReadAvailableBytes(unsigned char* buffer, int size);
    // The same in whole chunks of `chunk` bytes; a chunk that does not fit
    // `size` (or is not positive) becomes 4.
    int ReadAvailableBytes(unsigned char* buffer, int size, int chunk);
    // The file has reached the byte limit (and, with allRead, was read to
    // its end).
    bool IsCompleted(bool allRead);
    // Appends a block of `bytes` bytes (Algorithms in the .cpp).
    void AppendData(const void* data, int bytes);

private:
    static bool IsNAN(uint32_t word) { return word == kInjectMarker; }
    int ReadAt(unsigned char* buffer, unsigned int count);
    void Write(const unsigned char* data, unsigned int count);
    int RequireFile() const;

    std::string m_strFilePath;
    tolk::RecursiveMutex m_lock;
    std::string m_strChannelName;
    InstrumentChannelStats m_stats;
    int m_fd = -1;
    int m_nBytesReturned = 0;
    int m_nByteLimit = 0;
    bool m_bAcquirePreInject = false;
    bool m_bInjectStarted = false;
    bool m_bWaitForInjectMarker;
};
