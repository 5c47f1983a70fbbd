// The second process of the platform's tests of named objects and of the
// registry file. It takes the object its arguments name, says so on its
// output, and keeps it until its input ends (or it is killed), or it changes
// the registry file and ends:
//   PlatformTestChild mutex <name>            owns the named mutex
//   PlatformTestChild await <name>            says "opened", then waits up to
//                                             10 s for the mutex: "held" or "timed out"
//   PlatformTestChild memory <name> <text>    holds a 64-byte block, writes <text>
//   PlatformTestChild clock                    joins the test's virtual time and says
//       "joined <ms>", sleeps 3 s ("slept <ms>"), waits 10 s ("woke <ms>"): <ms> is
//       the virtual time at each step
//   PlatformTestChild set <key> <prefix> <count>
//                                              sets the numbers <prefix>0 = 0 ... below
//                                              the key, created where missing
//   PlatformTestChild put <key> <name> <number>
//                                              sets the one number below the key
//   PlatformTestChild delete <key> <subkey>   deletes the subkey's tree
//   PlatformTestChild die-writing <file>      starts a writer's temporary file beside
//                                              <file> and dies before renaming it
//   PlatformTestChild connect-as <uid> <path> runs as the user <uid> (started as
//                                              root for another user) and connects to
//                                              the Unix socket at <path>, waiting up to
//                                              10 s; keeps the connection until its
//                                              input ends. Ends with 3 when it cannot
//                                              become the user, 4 when it cannot connect
//   PlatformTestChild listen-as <uid> <path>  runs as the user <uid> and listens on a
//                                              Unix socket at <path> (open to all), says
//                                              "listening", and accepts and drops
//                                              connections until its input ends. Ends
//                                              with 3 when it cannot become the user, 4
//                                              when it cannot listen
// The registry commands end with 0 when every change succeeded.
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "Platform/clock/VirtualClock.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/thread/Event.h"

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

int AwaitMutex(const std::string& name) {
    auto mutex = tolk::NamedMutex::Open(name);
    if (!mutex) return 1;
    std::cout << "opened" << std::endl;
    if (mutex->Wait(10000) != tolk::WaitResult::Obtained) {
        std::cout << "timed out" << std::endl;
        return 1;
    }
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

// The virtual time in milliseconds, as the test reads it too.
long long VirtualMs(const tolk::VirtualClock& clock) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch())
        .count();
}

int ShareTheClock() {
    tolk::VirtualClock clock(tolk::VirtualClock::Sharing::Namespace);
    if (!clock.Shared()) return 1;
    tolk::ScopedClock installed(clock);
    std::cout << "joined " << VirtualMs(clock) << std::endl;
    tolk::GetClock().SleepMs(3000);
    std::cout << "slept " << VirtualMs(clock) << std::endl;
    tolk::Event never(tolk::Event::ManualReset);
    if (never.Wait(10000) != tolk::WaitResult::TimedOut) return 1;
    std::cout << "woke " << VirtualMs(clock) << std::endl;
    return 0;
}

int SetNumber(const std::string& path, const std::string& name, uint32_t number) {
    tolk::RegistryKey key;
    return tolk::RegistryKey::Create(path, key) == tolk::RegistryStatus::Ok &&
                   key.SetValue(name, tolk::RegistryValue::FromDword(number)) ==
                       tolk::RegistryStatus::Ok
               ? 0
               : 1;
}

int SetNumbers(const std::string& path, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        if (SetNumber(path, prefix + std::to_string(i), static_cast<uint32_t>(i)) != 0) return 1;
    }
    return 0;
}

int DeleteTree(const std::string& path, const std::string& subkey) {
    tolk::RegistryKey key;
    if (tolk::RegistryKey::Open(path, key) != tolk::RegistryStatus::Ok) return 1;
    return key.DeleteSubKeyTree(subkey) == tolk::RegistryStatus::Ok ? 0 : 1;
}

// Dies as a writer can, between making its temporary file and renaming it.
int DieWriting(const std::string& file) {
    std::string temp = file + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0 || ::write(fd, "Windows Registry", 16) != 16) return 1;
    ::raise(SIGKILL);
    return 1;
}

// Becomes the user `uid` (with the group of the same number and no
// supplementary groups) unless it is that user already.
bool BecomeUser(uid_t uid) {
    if (uid == ::geteuid()) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(static_cast<gid_t>(uid)) == 0 &&
           ::setuid(uid) == 0;
}

int ConnectAs(uid_t uid, const std::string& path) {
    if (!BecomeUser(uid)) return 3;
    tolk::UniqueFd connection = tolk::ConnectUnix(path, tolk::DeadlineAfter(10000));
    if (!connection) return 4;
    HoldUntilInputEnds();
    return 0;
}

int ListenAs(uid_t uid, const std::string& path) {
    if (!BecomeUser(uid)) return 3;
    tolk::UniqueFd listener = tolk::ListenUnix(path, 4);
    if (!listener || ::chmod(path.c_str(), 0666) != 0) return 4;
    std::cout << "listening" << std::endl;
    std::thread dropping([fd = listener.Get()] {
        while (tolk::UniqueFd(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC))) {
        }
    });
    HoldUntilInputEnds();
    ::shutdown(listener.Get(), SHUT_RDWR);
    dropping.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "mutex" && argc == 3) return HoldMutex(argv[2]);
    if (what == "await" && argc == 3) return AwaitMutex(argv[2]);
    if (what == "memory" && argc == 4) return HoldMemory(argv[2], argv[3]);
    if (what == "clock" && argc == 2) return ShareTheClock();
    if (what == "set" && argc == 5) return SetNumbers(argv[2], argv[3], std::atoi(argv[4]));
    if (what == "put" && argc == 5)
        return SetNumber(argv[2], argv[3],
                         static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    if (what == "delete" && argc == 4) return DeleteTree(argv[2], argv[3]);
    if (what == "die-writing" && argc == 3) return DieWriting(argv[2]);
    if (what == "connect-as" && argc == 4)
        return ConnectAs(static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    if (what == "listen-as" && argc == 4)
        return ListenAs(static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    std::fprintf(stderr,
                 "usage: %s mutex <name> | await <name> | memory <name> <text> | clock | "
                 "set <key> <prefix> <count> | put <key> <name> <number> | delete <key> <subkey> | "
                 "die-writing <file> | connect-as <uid> <path> | listen-as <uid> <path>\n",
                 argv[0]);
    return 2;
}
