// The suite's alarm log as the Instruments Alarm Log dialog shows it: the
// file named by the registry value `AlarmLogFile` (written with the default
// "alarm.txt" in the log folder when missing), read whole, and opened in the
// desktop's own viewer through "xdg-open".
#pragma once

#include <optional>
#include <string>

namespace ixtal {

// The alarm log's path; a missing `AlarmLogFile` is written with the
// default first. The default also when the registry cannot be read.
std::string AlarmLogFileName();

// The whole content of the file; none when it cannot be opened.
std::optional<std::string> ReadAlarmLog(const std::string& path);

// The message for a text editor `editor` that could not be started, from
// the errno of the failed start.
std::string EditorStartFailureText(int error, const std::string& editor);

// Starts "xdg-open" (looked up on PATH) with `file`, not waited for. The
// message of a failure; none when it started. Without "xdg-open" on PATH the
// message names `file`: there is no editor to name.
std::optional<std::string> OpenInTextEditor(const std::string& file);

}  // namespace ixtal
