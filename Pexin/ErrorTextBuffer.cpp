/*
 * Texts go into fixed slots filled from the front, where m_count is both the number of valid texts
 * and the index of the next free slot. Printf-style texts are formatted and shortened first, then
 * take the same path as plain ones. Handing out copies the slots into task memory, so the client's
 * strings stay valid after the buffer is emptied or refilled. The log writer uses no slot and
 * appends straight to a file.
 */
#include "Pexin/ErrorTextBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "Pexin/ComMemory.h"
#include "Platform/clock/Clock.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/LogData.h"

namespace {

constexpr const char* kNeverLogged = "Not Responding";

// The clock's local date and time, as "2026-12-15 02:30:00".
std::string LocalTimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(tolk::GetClock().WallNow());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

ErrorTextBuffer::ErrorTextBuffer(int capacity)
    : m_capacity(std::max(capacity, 0)), m_entries(static_cast<size_t>(m_capacity)) {
    for (auto& entry : m_entries) entry[0] = '\0';
}

void ErrorTextBuffer::Reset() {
    m_count = 0;
}

int ErrorTextBuffer::IsErrorAvailable() const {
    return m_count > 0 ? 1 : 0;
}

void ErrorTextBuffer::AddErrorPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = tolk::FormatV(format, args);
    va_end(args);
    AddError(std::string(tolk::TruncateUtf8(text, kFormattedMax)));
}

void ErrorTextBuffer::AddError(const std::string& text) {
    if (m_count >= m_capacity) return;
    tolk::CopyText(m_entries[static_cast<size_t>(m_count)].data(), kTextSize, text.c_str());
    ++m_count;
}

void ErrorTextBuffer::MakeComObject(int reset, char*** array, int* count) {
    *array = static_cast<char**>(CoTaskMemAlloc(sizeof(char*) * static_cast<size_t>(m_count)));
    *count = *array != nullptr ? m_count : 0;
    // The loop runs to *count, not m_count, so it is skipped when the array could not be
    // allocated. A string whose own copy fails is a null element that *count still includes.
    for (int i = 0; i < *count; ++i) MakeComString(&(*array)[i], Text(i));
    // Emptying has to follow the copies, because they read the slots.
    if (reset != 0) {
        for (auto& entry : m_entries) entry[0] = '\0';
        m_count = 0;
    }
}

void ErrorTextBuffer::AddErrorToLog(const char* text) {
    if (text == nullptr || std::strstr(text, kNeverLogged) != nullptr) return;
    std::string folder;
    const std::string path = LogData::FileInLogFolder(LogData::GetLogPath(folder), kLogFileName);
    if (path.empty()) return;  // no log folder
    // One write of the whole line, so that lines of several writers never mix.
    const std::string line = LocalTimeStamp() + "\t" + text + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A short write counts as a failure too. When the open failed, the || stops before write sees
    // the bad descriptor.
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        DiagnosticLog(DiagError, "PexinCONTROL", "%s cannot be written", path.c_str());
    }
    if (fd >= 0) ::close(fd);
}
