/*
 * Runs an operation's work and turns what it throws into a log line or a flag, so that the caller
 * gets a CallOutcome either way. Work that throws never assigns the code, which stays S_OK.
 */
#include "TolkInstr/server/CallFrame.h"

#include "Platform/com/ComError.h"
#include "TolkCommon/services/DiagnosticLog.h"

void Refuse(const char* text) {
    throw Refusal(text ? text : "");
}

CallOutcome RunInFrame(const std::string& logName, const std::string& category, Refusals refusals,
                       const CallWork& work) {
    CallOutcome outcome;
    try {
        try {
            outcome.code = work(outcome.text);
        } catch (const Refusal& refusal) {
            outcome.refused = true;
            // The rethrow goes to the outer catch (...), as a Refusal is no ComError; the flag is
            // already set by then.
            if (refusals == Refusals::Unhandled) throw;
            if (refusals == Refusals::Logged)
                DiagnosticLog(DiagDebug, logName.c_str(), "Failed: %s", refusal.what());
        }
    } catch (const ComError& error) {
        DiagnosticLog(DiagDebug, category.c_str(), "%s failed with hr=0x%08x", logName.c_str(),
                      static_cast<unsigned>(error.Error()));
    } catch (...) {
        DiagnosticLog(DiagDebug, category.c_str(), "%s failed", logName.c_str());
    }
    return outcome;
}
