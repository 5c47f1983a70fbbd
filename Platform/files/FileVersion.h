// One version of a file, to tell later whether the path still holds it: the
// same inode, size and modification time. The version is held open, so its
// inode cannot be given to a newer file while we compare.
#pragma once

#include <sys/stat.h>

#include <string>

#include "Platform/io/UniqueFd.h"

namespace tolk {

class FileVersion {
public:
    // Takes the version now at `path`; false, holding none, when there is
    // no file to open.
    bool Take(const std::string& path);
    // Holds none.
    void Forget();
    // Whether `path` still holds the version taken (false when none is).
    bool IsCurrent(const std::string& path) const;

private:
    UniqueFd m_fd;
    struct stat m_stat {};
};

}  // namespace tolk
