// A process-wide receiver of one kind of report (a damaged registry file, a
// bus library that is not there): a program's logger installs itself; until
// it does, and after it removes itself, the reports go to stderr.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace tolk {

using ReportReceiver = std::function<void(const std::string& message)>;

class ReportHook {
public:
    // Whether a report also goes to stderr while a receiver is installed.
    enum class Stderr { WithoutReceiver, Always };
    explicit ReportHook(Stderr toStderr = Stderr::WithoutReceiver) : m_toStderr(toStderr) {}

    // Installs `receiver`; an empty one restores stderr. Returns the
    // receiver it replaced.
    ReportReceiver Set(ReportReceiver receiver);
    // Hands `message` to the receiver, which is called outside the hook's
    // lock and may report again.
    void Report(const std::string& message);

private:
    const Stderr m_toStderr;
    std::mutex m_mutex;
    ReportReceiver m_receiver;
};

}  // namespace tolk
