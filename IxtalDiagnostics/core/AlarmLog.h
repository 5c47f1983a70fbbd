// The suite's alarm log as the Instruments Alarm Log dialog shows it: the
// file named by the registry value `AlarmLogFile` (written with the default
// "alarm.txt" in the log folder when missing), read whole.
#pragma once

#include <optional>
#include <string>

namespace ixtal {

// The alarm log's path; a missing `AlarmLogFile` is written with the
// default first. The default also when the registry cannot be read.
std::string AlarmLogFileName();

// The whole content of the file; none when it cannot be opened.
std::optional<std::string> ReadAlarmLog(const std::string& path);

}  // namespace ixtal
