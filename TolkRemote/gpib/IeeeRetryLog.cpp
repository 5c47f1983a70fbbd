// The retry log of IeeeDevice: one appended line per failed attempt, to the
// file named by RetryLogFile (none when that is missing or empty). The value
// is read for every line, so the log can be switched on and off at run time.
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/Gpib.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkRemote/gpib/IeeeDevice.h"

namespace {

// "Wed Jun  3 21:49:08.123": the first 19 characters of the C library's
// standard time text, then the milliseconds.
std::string TimeStamp() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Seconds and milliseconds come from the same clock reading, so a stamp cannot combine one
    // second with the fraction of the next.
    auto now = tolk::GetClock().WallNow();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The day of the month is padded to three places and supplies its own separating blank: day 3
    // gives "Jun  3" and day 12 gives "Jun 12", so the stamp keeps its width.
    return tolk::Format("%.3s %.3s%3d %.2d:%.2d:%.2d.%03d", kDays[local.tm_wday],
                        kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, static_cast<int>(ms.count()));
}

// Names the events that come after a successful write. LogIeeeEvent handles lock, exception and
// write events before it gets here, so the default stands for a wrong echo.
const char* ReplyEventName(IeeeEventType type) {
    switch (type) {
        case IeeeReadFailed:
            return "READ FAILED";
        case IeeeByteCountFailed:
            return "BYTE COUNT FAILED";
        default:
            return "WRONG RESPONSE";
    }
}

}  // namespace

void IeeeDevice::LogIeeeEvent(IeeeEventType type, const char* command, int retries,
                              int expectedLength, int receivedLength, const char* reply) {
    const std::string path = GetRegistryString(kInstrumentsRegistryKey, "RetryLogFile", "", 0);
    // Leaving here skips the time stamp and the formatting when logging is off.
    if (path.empty()) return;
    if (command == nullptr) command = "";
    if (reply == nullptr) reply = "";

    const std::string stamp = TimeStamp();
    // The driver values are copied before the line is built, so they describe the call that
    // failed. The lock and exception lines omit them, as those events need not stem from a driver
    // call.
    const int status = tolk::ibsta();
    const int error = tolk::iberr();
    const long count = tolk::ibcntl();
    std::string line;
    switch (type) {
        case IeeeLockFailed:
            line = tolk::Format(" %s - Failed Lock in IeeeDevice Cmd:%s(%02d)\n", stamp.c_str(),
                                command, m_address);
            break;
        case IeeeException:
            line = tolk::Format(" %s - Exception in IeeeDevice Cmd:%s(%02d)\n", stamp.c_str(),
                                command, m_address);
            break;
        case IeeeWriteFailed:
            line = tolk::Format(
                " %s - WRITE FAILED (%02d:%02d)- Cmd:%s Retries:%d ibsta:0x%04x iberr:%03d "
                "ibcntl:0x%04lx (ZolanRemote)\n",
                stamp.c_str(), m_address, m_secondary, command, retries, status, error, count);
            break;
        // Rsp shows expected and received length: "Rsp(5,3)" means 5 bytes were wanted and 3 came,
        // and an expected 0 means the length was not checked. The reply text is cut at 40
        // characters and also ends at its first NUL.
        default:
            line = tolk::Format(
                " %s - %s (%02d:%02d)- Cmd:%s Rsp(%d,%d):%.40s Retries:%d ibsta:0x%04x "
                "iberr:%03d ibcntl:0x%04lx (ZolanRemote)\n",
                stamp.c_str(), ReplyEventName(type), m_address, m_secondary, command,
                expectedLength, receivedLength, reply, retries, status, error, count);
            break;
    }
    // The temporary stream is flushed and closed at the end of this statement, so no file stays
    // open between lines. Binary mode keeps the newline as written. A file that cannot be opened
    // loses the line silently, and the transaction's result is unaffected.
    std::ofstream(path, std::ios::app | std::ios::binary) << line;
}
