// Whether a program is running, by the path of its program file.
#pragma once

#include <string>

// Nonzero when a running process (of those the user may see) runs the
// program at `path`; with `partial`, when its program file's path contains
// `path` (a bare file name finds the program started from any folder).
// Letter case plays no part.
int IsProcessRunning(std::string path, bool partial);
