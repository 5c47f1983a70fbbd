/*
 * Checks whether a test running as root could reach a path as another user, walking from its
 * parent folder up to the root and testing each folder's search bit for others.
 */
#include "Platform/testsupport/OtherUser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/text/Format.h"

namespace tolk::testing {

std::optional<std::string> WhyOtherUserCannotReach(const std::string& path) {
    if (::geteuid() != 0) return "acting as another user needs root";
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    for (std::filesystem::path above = absolute.parent_path();; above = above.parent_path()) {
        struct stat info {};
        if (::stat(above.c_str(), &info) != 0) return "cannot read the folder " + above.string();
        if ((info.st_mode & S_IXOTH) == 0) {
            return Format(
                "user %u cannot reach %s: the folder %s lets no other user pass "
                "(mode %03o)",
                static_cast<unsigned>(kOtherUser), path.c_str(), above.c_str(),
                static_cast<unsigned>(info.st_mode & 07777));
        }
        // The root is its own parent, so the walk must stop here, after checking the root too.
        if (above == above.root_path()) return std::nullopt;
    }
}

}  // namespace tolk::testing
