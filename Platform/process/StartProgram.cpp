#include "Platform/process/StartProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace tolk {

namespace {

std::mutex g_starterLock;
ScopedProgramStarter::Starter g_starter;

// The starter a test installed, if any.
ScopedProgramStarter::Starter InstalledStarter() {
    std::lock_guard<std::mutex> hold(g_starterLock);
    return g_starter;
}

}  // namespace

ScopedProgramStarter::ScopedProgramStarter(Starter starter) {
    std::lock_guard<std::mutex> hold(g_starterLock);
    m_previous = std::exchange(g_starter, std::move(starter));
}

ScopedProgramStarter::~ScopedProgramStarter() {
    std::lock_guard<std::mutex> hold(g_starterLock);
    g_starter = std::move(m_previous);
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(std::move(current));
    return arguments;
}

bool StartDetachedProgram(const std::vector<std::string>& arguments,
                          const std::string& workingDirectory) {
    if (ScopedProgramStarter::Starter starter = InstalledStarter())
        return starter(arguments, workingDirectory);
    return LaunchDetachedProgram(arguments, workingDirectory);
}

bool LaunchDetachedProgram(const std::vector<std::string>& arguments,
                           const std::string& workingDirectory) {
    if (arguments.empty() || arguments[0].empty()) return false;
    // Everything the children use is prepared before the fork.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The grandchild reports a failed exec through this pipe; it closes
    // unwritten when the exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // The middle process ends at once, so the program is nobody's child
        // here and the system reaps it.
        ::close(report[0]);
        const pid_t program = ::setsid() < 0 ? -1 : ::fork();
        if (program > 0) ::_exit(0);
        if (program == 0 && (workingDirectory.empty() || ::chdir(workingDirectory.c_str()) == 0))
            ::execv(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] ssize_t told = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

}  // namespace tolk
