// The error texts that the Pexin server collects from its module controllers,
// in a fixed buffer: `capacity` entries of at most 99 characters each. A text
// added while the buffer is full is dropped; a longer text keeps its first 99
// characters (never splitting a UTF-8 character). The server keeps one
// buffer of 50 entries for the whole process (ServerState.h), which hands
// its texts to the client as strings in COM task memory.
//
// Not thread-safe: the server serialises its use with its shared state.
#pragma once

#include <array>
#include <string>
#include <vector>

class ErrorTextBuffer {
public:
    static constexpr int kDefaultCapacity = 50;
    static constexpr int kTextSize = 100;      // NUL included
    static constexpr int kFormattedMax = 255;  // a formatted text before it is stored
    static constexpr const char* kLogFileName = "PumpLusk.txt";

    explicit ErrorTextBuffer(int capacity = kDefaultCapacity);

    // Forgets every text (what the entries held is overwritten later).
    void Reset();
    // 1 while the buffer holds a text, else 0.
    int IsErrorAvailable() const;
    // Adds a text formatted printf-style (at most 255 characters).
    void AddErrorPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AddError(const std::string& text);
    // Hands out every text: a new array of *count strings in task memory (an
    // allocation of zero bytes when there are none; null with *count 0 when
    // memory is short), each string a copy. The caller frees each string and
    // then the array with CoTaskMemFree. With `reset` non-zero the buffer is
    // emptied afterwards.
    void MakeComObject(int reset, char*** array, int* count);
    // Appends "<local date and time>\t<text>" as one line to "PumpLusk.txt"
    // in the log folder (LogData::GetLogPath), making the file when it is
    // missing; a text that holds "Not Responding" is never written, nor any
    // text without a log folder (an empty root folder).
    static void AddErrorToLog(const char* text);

    int Capacity() const { return m_capacity; }
    int Count() const { return m_count; }
    // The text of entry `index` (0 to Count() - 1).
    const char* Text(int index) const { return m_entries[static_cast<size_t>(index)].data(); }

private:
    int m_capacity;
    int m_count = 0;
    std::vector<std::array<char, kTextSize>> m_entries;
};
