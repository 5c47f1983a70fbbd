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

std::string Hex(std::string_view bytes) {
    if (bytes.empty()) return "-";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// "2026-12-15T08:30:01.123Z" for the suite clock's calendar time.
std::string TimeStamp() {
    using namespace std::chrono;
    const auto now = GetClock().WallNow();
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
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) {
        if (why) *why = "cannot open trace file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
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
    line += Hex(bytes);
    return line;
}

void TransferTrace::Record(std::string_view where, Direction direction, std::string_view bytes) {
    const std::string line = TimeStamp() + ' ' + Describe(where, direction, bytes) + '\n';
    std::lock_guard guard(m_lock);
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

}  // namespace tolk::sim
