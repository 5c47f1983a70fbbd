// The access with which the suite creates its named objects, files and
// folders: the owning user only. Every descriptor the suite opens is
// close-on-exec, so programs it starts inherit none of them.
#pragma once

#include <sys/types.h>

namespace tolk {

struct SecurityAttributes {
    mode_t fileMode = 0600;    // named mutexes, shared memory, files
    mode_t folderMode = 0700;  // folders
};

}  // namespace tolk
