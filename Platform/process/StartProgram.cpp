#include "Platform/process/StartProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace tolk {

namespace {

std::mutex g_starterLock;
ScopedProgramStarter::ReportingStarter g_starter;

// The starter a test installed, if any.
ScopedProgramStarter::ReportingStarter InstalledStarter() {
    std::lock_guard<std::mutex> hold(g_starterLock);
    return g_starter;
}

std::error_code ErrnoCode(int code) {
    return {code, std::generic_category()};
}

// Answers whether `code` says the program started, and hands it out.
bool Report(std::error_code code, std::error_code* error) {
    if (error) *error = code;
    return !code;
}

}  // namespace

ScopedProgramStarter::ScopedProgramStarter(Starter starter)
    : ScopedProgramStarter(
          ReportingStarter([starter = std::move(starter)](const std::vector<std::string>& arguments,
                                                          const std::string& workingDirectory) {
              return starter(arguments, workingDirectory) ? std::error_code() : ErrnoCode(EIO);
          })) {}

ScopedProgramStarter::ScopedProgramStarter(ReportingStarter starter) {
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
                          const std::string& workingDirectory, std::error_code* error) {
    if (ScopedProgramStarter::ReportingStarter starter = InstalledStarter())
        return Report(starter(arguments, workingDirectory), error);
    return LaunchDetachedProgram(arguments, workingDirectory, error);
}

bool LaunchDetachedProgram(const std::vector<std::string>& arguments,
                           const std::string& workingDirectory, std::error_code* error,
                           pid_t* group) {
    if (arguments.empty()) return Report(ErrnoCode(EINVAL), error);
    if (arguments[0].empty()) return Report(ErrnoCode(ENOENT), error);
    // Everything the children use is prepared before the fork.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The grandchild reports a failed exec through this pipe; it closes
    // unwritten when the exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return Report(ErrnoCode(errno), error);

    const pid_t child = ::fork();
    if (child < 0) {
        const int forkError = errno;
        ::close(report[0]);
        ::close(report[1]);
        return Report(ErrnoCode(forkError), error);
    }
    if (child == 0) {
        // The middle process ends at once, so the program is nobody's child
        // here and the system reaps it.
        ::close(report[0]);
        const pid_t program = ::setsid() < 0 ? -1 : ::fork();
        if (program > 0) ::_exit(0);
        // The program starts with no signal blocked, whatever this process
        // blocks (a server program takes SIGTERM through its loop).
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (program == 0 && (workingDirectory.empty() || ::chdir(workingDirectory.c_str()) == 0))
            ::execv(argv[0], argv.data());
        const int failure = errno;
        [[maybe_unused]] ssize_t told = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    const int readError = errno;
    ::close(report[0]);
    if (got == 0) {
        // The middle process led the new session and its group, which the
        // program stays in.
        if (group) *group = child;
        return Report({}, error);
    }
    if (got < 0) return Report(ErrnoCode(readError), error);
    return Report(
        ErrnoCode(got == static_cast<ssize_t>(sizeof failure) && failure != 0 ? failure : EIO),
        error);
}

}  // namespace tolk
