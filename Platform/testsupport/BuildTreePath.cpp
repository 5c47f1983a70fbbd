/*
 * Resolves a path against the folder of the running executable once and afterwards answers from a
 * mutex-guarded map, whose nodes never move, so pointers handed out earlier stay valid.
 */
#include "Platform/testsupport/BuildTreePath.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace tolk::testing {

const char* BuildTreePath(const char* relative) {
    static std::mutex lock;
    static std::map<std::string, std::string> paths;
    const std::scoped_lock guard(lock);
    auto [place, added] = paths.try_emplace(relative);
    if (added) {
        const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        place->second = (folder / relative).lexically_normal().string();
    }
    return place->second.c_str();
}

}  // namespace tolk::testing
