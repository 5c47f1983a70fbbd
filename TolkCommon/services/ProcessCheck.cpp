/*
 * Looks for a running program by comparing lower-cased paths with the process list, after
 * resolving a path that has a slash to its canonical form; a bare name is compared as given.
 */
#include "TolkCommon/services/ProcessCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Platform/process/ProcessList.h"

namespace {

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

int IsProcessRunning(std::string path, bool partial) {
    if (path.find('/') != std::string::npos) {
        std::error_code error;
        auto canonical = std::filesystem::canonical(path, error);
        // A path that cannot be resolved, such as that of a missing file, is compared as it was
        // given.
        if (!error) path = canonical.string();
    }
    path = LowerCase(path);
    for (const auto& process : tolk::ListProcesses()) {
        const std::string program = LowerCase(process.executable);
        if (partial ? program.find(path) != std::string::npos : program == path) return 1;
    }
    return 0;
}
