// An exclusive lock on a lock file (flock), held while its descriptor stays
// open and dropped by the system when the holder dies.
#pragma once

#include <string>

#include "Platform/io/UniqueFd.h"

namespace tolk {

// Takes the lock on the file at `path`, made (mode 0600) when missing,
// without waiting: the open descriptor that holds it, or an invalid one when
// another holder has it (`busy` true) or the file cannot be opened (`busy`
// false, with the reason in `why` when given). A lock taken on a file that
// its previous holder removed meanwhile is taken again on the file now at
// the path, so a holder that removes its lock file before letting go never
// shares the lock with a newcomer.
UniqueFd TryLockFile(const std::string& path, bool* busy = nullptr, std::string* why = nullptr);

}  // namespace tolk
