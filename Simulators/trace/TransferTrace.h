// The transfer trace of a simulator: one line per transfer between the suite
// and a simulated instrument, appended to a file, so that a run can be
// checked from outside against the bytes the instruments must see:
//
//   <time> <where> <direction> <bytes>
//
// <time> is the suite clock's calendar time in UTC with milliseconds
// ("2026-12-15T08:30:01.123Z"); <where> names the instrument end: the
// primary address on the bus with its secondary after a dot when one was
// given ("5", "3.2"), or the instrument's address with the URL path
// ("127.0.0.1:8001/Upload"); <direction> is ">" for bytes to the instrument,
// "<" for bytes from it and "T" for a trigger (no bytes); <bytes> are the
// bytes in double quotes, printable ASCII as it is and every other byte
// escaped (\r, \n, \t, \", \\, else \xHH), followed by a blank and the bytes
// in upper-case hex without separators when any byte is neither printable
// ASCII nor a line end or tab; "-" when there are no bytes. So an ASCII
// command reads as text ("4 > "ID\n"") and a binary packet keeps its hex.
//
// One trace may be shared by the threads of a simulator: each line is
// written whole under its lock and flushed at once, so a trace read while
// the simulator runs holds every transfer so far.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tolk::sim {

class TransferTrace {
public:
    enum class Direction { ToInstrument, FromInstrument, Trigger };

    // Opens `path` for appending; nullptr, with the reason, when it cannot be
    // opened.
    static std::unique_ptr<TransferTrace> Open(const std::string& path, std::string* why);
    ~TransferTrace();
    TransferTrace(const TransferTrace&) = delete;
    TransferTrace& operator=(const TransferTrace&) = delete;

    void Record(std::string_view where, Direction direction, std::string_view bytes);

    // One line as Record writes it, without its time and line end.
    static std::string Describe(std::string_view where, Direction direction,
                                std::string_view bytes);

private:
    explicit TransferTrace(std::FILE* file) : m_file(file) {}

    std::mutex m_lock;
    std::FILE* m_file;
};

}  // namespace tolk::sim
