/*
 * Looks the connection state up in a fixed table with one step for each kind of follower, then
 * turns that step into a status or into no change. Only the Readiness step looks at the current
 * status and may call runEnabled.
 */
#include "TolkCommon/instrument/ConnectionStatus.h"

namespace {

// What one connection state does to the status.
struct StatusStep {
    enum Kind { Keep, Set, Readiness } kind;
    _InstrStatus status = INSTR_UNKNOWN;  // for Set
};

constexpr StatusStep kKeep{StatusStep::Keep};
constexpr StatusStep kReadiness{StatusStep::Readiness};
constexpr StatusStep Set(_InstrStatus status) {
    return {StatusStep::Set, status};
}

struct StatusRow {
    CConnection::State state;
    StatusStep standalone;
    StatusStep module;
};

// clang-format off
constexpr StatusRow kRows[] = {
//   connection state           standalone           module adapter
    {CConnection::Initial,      kKeep,               kReadiness},
    {CConnection::Unavailable,  kKeep,               Set(INSTR_INITIALIZING)},
    {CConnection::Disconnected, Set(INSTR_NOTFOUND), Set(INSTR_NOTFOUND)},
    {CConnection::Idle,         kReadiness,          kReadiness},
    {CConnection::Triggered,    Set(INSTR_RUNNING),  Set(INSTR_RUNNING)},
    {CConnection::Error,        Set(INSTR_FAILED),   Set(INSTR_FAILED)},
};
// clang-format on

}  // namespace

std::optional<_InstrStatus> StatusForConnection(CConnection::State state, StatusFollower follower,
                                                _InstrStatus current,
                                                const std::function<bool()>& runEnabled) {
    for (const StatusRow& row : kRows) {
        if (row.state != state) continue;
        // For example, in Initial with the current status NOTFOUND and runs not enabled, a module
        // takes Readiness and becomes IDLE, while a standalone object takes Keep and stays
        // NOTFOUND.
        const StatusStep& step = follower == StatusFollower::Module ? row.module : row.standalone;
        switch (step.kind) {
            case StatusStep::Keep:
                return std::nullopt;
            case StatusStep::Set:
                return step.status;
            case StatusStep::Readiness:
                if (current == INSTR_READYTOTRIGGER) return std::nullopt;
                return runEnabled() ? INSTR_READYTOTRIGGER : INSTR_IDLE;
        }
    }
    // Reached only when no row matches, so a connection state added later needs its own row to
    // give anything else.
    return INSTR_UNKNOWN;
}
