/*
 * Turns each transfer into one line of text and appends it to the trace file. Record puts the time
 * before the text from Describe, which quotes the bytes and adds hex when they are not all text.
 * The formatting touches no shared state; only the file is shared, and its lock is held just for
 * the write and the flush.
 */
#include "Simulators/trace/TransferTrace.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "Platform/clock/Clock.h"

namespace tolk::sim {

namespace {

const char* Arrow(TransferTrace::Direction direction) {
    switch (direction) {
        case TransferTrace::Direction::ToInstrument:
            return ">";
        case TransferTrace::Direction::FromInstrument:
            return "<";
        case TransferTrace::Direction::Trigger:
            return "T";
    }
    return "?";
}

constexpr char kDigits[] = "0123456789ABCDEF";

// Two digits per byte, high half first: 0x4F gives "4F". The bytes are taken as unsigned because a
// negative char would index outside the digits.
std::string Hex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// The escape of a line end, a tab, a quote or a backslash; 0 for others.
char ShortEscape(unsigned char byte) {
    switch (byte) {
        case '\r':
            return 'r';
        case '\n':
            return 'n';
        case '\t':
            return 't';
        case '"':
            return '"';
        case '\\':
            return '\\';
        default:
            return 0;
    }
}

bool Printable(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// The bytes in double quotes, printable ASCII as it is and every other byte
// escaped: \r, \n, \t, \", \\ or \xHH.
std::string Quoted(std::string_view bytes) {
    std::string text = "\"";
    for (unsigned char byte : bytes) {
        // Zero means no short escape, so a NUL byte falls through to the last branch and is
        // written as \x00.
        if (char escape = ShortEscape(byte)) {
            text += '\\';
            text += escape;
        } else if (Printable(byte)) {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0x0F];
        }
    }
    return text + '"';
}

// Text: printable ASCII, line ends and tabs only.
bool IsText(std::string_view bytes) {
    for (unsigned char byte : bytes) {
        if (!Printable(byte) && byte != '\r' && byte != '\n' && byte != '\t') return false;
    }
    return true;
}

// "2026-12-15T08:30:01.123Z" for the suite clock's calendar time.
std::string TimeStamp() {
    using namespace std::chrono;
    const auto now = GetClock().WallNow();
    // Seconds and milliseconds come from the same reading, both by rounding down, so they cannot
    // disagree at a second's edge: 08:30:01.250 gives 01 and 250. The remainder stays within 0 to
    // 999.
    const std::time_t seconds = system_clock::to_time_t(
        time_point_cast<system_clock::duration>(floor<std::chrono::seconds>(now)));
    const auto millis = duration_cast<milliseconds>(now - floor<std::chrono::seconds>(now));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof(text) - length, ".%03dZ", static_cast<int>(millis.count()));
    return text;
}

}  // namespace

std::unique_ptr<TransferTrace> TransferTrace::Open(const std::string& path, std::string* why) {
    // Appends, so earlier lines in the file survive; the "e" closes the file in programs started
    // by this process.
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) {
        if (why) *why = "cannot open trace file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. It is reached only with an open
    // file, so the destructor can close it without a check.
    return std::unique_ptr<TransferTrace>(new TransferTrace(file));
}

TransferTrace::~TransferTrace() {
    std::fclose(m_file);
}

std::string TransferTrace::Describe(std::string_view where, Direction direction,
                                    std::string_view bytes) {
    std::string line(where);
    line += ' ';
    line += Arrow(direction);
    line += ' ';
    if (bytes.empty()) return line + '-';
    line += Quoted(bytes);
    // Bytes 41 00 FF become "A\x00\xFF" 4100FF, while "ID" gets no hex.
    if (!IsText(bytes)) line += ' ' + Hex(bytes);
    return line;
}

void TransferTrace::Record(std::string_view where, Direction direction, std::string_view bytes) {
    const std::string line = TimeStamp() + ' ' + Describe(where, direction, bytes) + '\n';
    // Lines stand in the order in which threads took the lock, which need not be the order of
    // their times.
    std::lock_guard guard(m_lock);
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

}  // namespace tolk::sim
