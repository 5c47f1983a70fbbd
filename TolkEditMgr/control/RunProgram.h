// Runs an outside program of the method editor (the LaunchNew program of
// the control, the Launch program of Modify) and waits for its end.
#pragma once

#include <optional>
#include <string>

class QWidget;

// Starts `program` (a path; blanks in it are part of the name) with the
// single argument `argument` when one is given, no argument otherwise, in
// a process group of its own with the caller's environment and folder, its
// input from the null device and its output beside the caller's. While it
// runs `window` (may be null) is disabled and the GUI thread's event loop
// keeps running, so that the host and the editor stay painted; the window
// is enabled again at the end. Returns the program's exit code; -1 at once
// for a path shorter than 2 characters, -1 when the program cannot be
// started or does not end normally (a signal).
int RunProgram(const std::string& program, const std::optional<std::string>& argument,
               QWidget* window);
