/*
 * Closes the held descriptor on replacement or destruction; a negative value, as after a move, is
 * skipped.
 */
#include "Platform/io/UniqueFd.h"

#include <unistd.h>

namespace tolk {

void UniqueFd::Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

}  // namespace tolk
