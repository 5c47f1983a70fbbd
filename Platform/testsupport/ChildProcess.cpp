/*
 * Runs helper programs for tests. The constructor spawns a child with pipes on its standard input
 * and output, the read and write methods talk over those pipes, and Wait or WaitUntil collects the
 * exit status. An m_pid above zero means there is a child still to reap; once it is reaped the
 * field goes back to -1 and later Kill calls do nothing. The free functions look at processes by
 * pid, through /proc or a pidfd, and so also serve for programs that are not children of the test.
 */
#include "Platform/testsupport/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/io/FdWait.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessList.h"

extern char** environ;

namespace tolk::testing {
namespace {

// The exit code of a child that ended with `status`, or 128 + the signal
// that ended it.
int ExitCode(int status) {
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           ChildOutput read) {
    int toChild[2];
    int fromChild[2];
    // Close-on-exec on all four ends leaves the child only the copies that dup2 puts on its
    // standard descriptors.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    if (read == ChildOutput::WithErrors)
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        // Started() answers false from here on; the pipe ends kept below are still closed by the
        // destructor.
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    // While the parent held this end open, reading m_output would never reach the end of the
    // output.
    close(fromChild[1]);
    m_input = toChild[1];
    m_output = fromChild[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        Kill();
        Wait();
    }
    if (m_input >= 0) close(m_input);
    if (m_output >= 0) close(m_output);
}

std::string ChildProcess::ReadLine() {
    std::string line;
    ReadLine(line);
    return line;
}

bool ChildProcess::ReadLine(std::string& line) {
    line.clear();
    char c;
    // Reading byte by byte takes nothing past the newline, which the next call would otherwise
    // miss.
    while (read(m_output, &c, 1) == 1) {
        if (c == '\n') return true;
        line += c;
    }
    // A last line without a newline still counts as a line.
    return !line.empty();
}

namespace {

// Waits up to `until` (real time) for `fd` to become readable; poll's answer.
int PollUntil(int fd, std::chrono::steady_clock::time_point until) {
    for (;;) {
        // The time left is worked out anew after each interrupting signal, so signals do not
        // lengthen the wait. Rounding up avoids a spin of zero timeouts in the last millisecond,
        // and a deadline already past becomes 0, which still reports data that is ready.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        const int rc =
            poll(&ready, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX)));
        if (rc >= 0 || errno != EINTR) return rc;
    }
}

}  // namespace

bool ChildProcess::ReadLine(std::string& line, std::chrono::steady_clock::time_point until) {
    line.clear();
    for (;;) {
        const int rc = PollUntil(m_output, until);
        if (rc == 0) {
            Kill();
            return false;
        }
        char c;
        if (rc < 0 || read(m_output, &c, 1) != 1) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

void ChildProcess::WriteLine(const std::string& line) {
    std::string text = line + "\n";
    if (write(m_input, text.data(), text.size()) < 0) return;
}

void ChildProcess::CloseInput() {
    if (m_input >= 0) close(m_input);
    // Keeps the destructor from closing the same descriptor number twice.
    m_input = -1;
}

void ChildProcess::Kill(int signal) {
    if (m_pid > 0) kill(m_pid, signal);
}

int ChildProcess::Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return ExitCode(status);
}

std::optional<int> ChildProcess::WaitUntil(Clock::TimePoint deadline) {
    if (m_pid <= 0) return -1;
    OutsideWait outside(deadline);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_pid = -1;
            return ExitCode(status);
        }
        if (ended < 0 && errno != EINTR) {
            m_pid = -1;
            return -1;
        }
        if (!PauseBefore(deadline)) return std::nullopt;
    }
}

bool ProcessRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The program name stands in parentheses and may hold a ')' itself, so the last one counts: in
    // "42 (a) b) S 1" the state letter S is two characters after it.
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

bool AwaitProcessEnd(pid_t pid, std::chrono::milliseconds patience) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // Without a pidfd there is nothing to wait on, so the answer is the state at this moment.
    if (fd < 0) return !ProcessRunning(pid);
    // A pidfd becomes readable when its process ends.
    const int rc = PollUntil(fd, std::chrono::steady_clock::now() + patience);
    close(fd);
    return rc > 0;
}

std::vector<pid_t> ProgramsOfThisTest(const std::string& program) {
    // Entries in environ end with a NUL; taking it into the mark keeps a namespace ending in "_1"
    // from matching one ending in "_12".
    const std::string mark = "TOLK_IPC_NAMESPACE=" + IpcNamespace() + '\0';
    const std::string executable = std::filesystem::canonical(program).string();
    std::vector<pid_t> found;
    for (const ProcessInfo& process : ListProcesses()) {
        if (process.executable != executable || !ProcessRunning(process.pid)) continue;
        std::ifstream file("/proc/" + std::to_string(process.pid) + "/environ");
        const std::string environment{std::istreambuf_iterator<char>(file), {}};
        if (environment.find(mark) != std::string::npos) found.push_back(process.pid);
    }
    return found;
}

EndProgramsOfThisTest::~EndProgramsOfThisTest() {
    for (pid_t pid : ProgramsOfThisTest(m_program)) kill(pid, SIGTERM);
}

}  // namespace tolk::testing
