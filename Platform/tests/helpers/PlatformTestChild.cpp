// The second process of the platform's named-object tests. It takes the
// object its arguments name, says so on its output, and keeps it until its
// input ends (or it is killed):
//   PlatformTestChild mutex <name>            owns the named mutex
//   PlatformTestChild memory <name> <text>    holds a 64-byte block, writes <text>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Platform/ipc/NamedMutex.h"
#include "Platform/ipc/SharedSegment.h"

namespace {

void HoldUntilInputEnds() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

int HoldMutex(const std::string& name) {
    auto mutex = tolk::NamedMutex::Open(name);
    if (!mutex || mutex->Wait(tolk::kInfinite) != tolk::WaitResult::Obtained) return 1;
    std::cout << "held" << std::endl;
    HoldUntilInputEnds();
    mutex->Release();
    return 0;
}

int HoldMemory(const std::string& name, const std::string& text) {
    auto block = tolk::OpenSharedMemory(name, 64);
    if (!block) return 1;
    std::cout << (block->First() ? "first" : "second") << " "
              << static_cast<const char*>(block->Data()) << std::endl;
    std::strncpy(static_cast<char*>(block->Data()), text.c_str(), 63);
    std::cout << "written" << std::endl;
    HoldUntilInputEnds();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "mutex" && argc == 3) return HoldMutex(argv[2]);
    if (what == "memory" && argc == 4) return HoldMemory(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s mutex <name> | memory <name> <text>\n", argv[0]);
    return 2;
}
