// Whether the status-detail file's path can be used: a regular file, or
// nothing yet (the poll then writes one). Anything else found there (a
// folder, a pipe, a device) is left alone: the poll neither opens nor
// replaces it and goes on with the rest of its work, and the log says so
// once for each path and reason, not at every poll.
#pragma once

#include <string>

class StatusFileCheck {
public:
    bool Usable(const std::string& path);

private:
    // "<path>: <reason>" of the last refusal logged; empty while usable.
    std::string m_refused;
};
