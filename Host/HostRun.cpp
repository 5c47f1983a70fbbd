// The host stand-in's composite commands: a scripting member called by name
// through IDispatch, a whole run as the host drives one, and the wait for a
// state.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "Host/HostInterrupt.h"
#include "Host/HostSession.h"
#include "Host/MethodRunTime.h"
#include "Platform/clock/Clock.h"
#include "Platform/com/CComVariant.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

namespace tolk::host {

namespace {

// How often `run` asks for the status, on the suite's clock.
constexpr auto kPollInterval = std::chrono::seconds(1);
// How long `run` waits for the run to start after its trigger, and beyond
// its run time for it to end.
constexpr auto kStartPatience = std::chrono::seconds(30);
constexpr auto kEndPatience = std::chrono::seconds(60);
// How often `await` asks for the status, on the suite's clock.
constexpr auto kAwaitPollInterval = std::chrono::milliseconds(200);
// The part of its run time that a run must have been seen running for
// before it leaves RUNNING; one that leaves earlier ended early.
constexpr double kFullRunShare = 0.9;

}  // namespace

// A run that left RUNNING `ran` after its trigger, before kFullRunShare of
// its `runTime`, ended early (another session's Stop, a module's failure):
// said on the error output, a failure.
Outcome HostSession::CheckRunTime(Clock::Duration ran, Clock::Duration runTime) {
    using Seconds = std::chrono::duration<double>;
    if (Seconds(ran).count() >= kFullRunShare * Seconds(runTime).count()) return Outcome::Done;
    std::fprintf(m_err, "tolk-host: the run ended early: it ran %.1f s of its %.1f s\n",
                 Seconds(ran).count(), Seconds(runTime).count());
    return Outcome::Failed;
}

// "script:MEMBER[,ARG...]": the member of the object's IDispatch named so,
// called as a method or property get with the arguments as texts (the
// object converts them to the member's types).
Outcome HostSession::Script(const HostCommand& command) {
    const std::string label = "script " + command.args[0];
    CComPtr<IDispatch> dispatch;
    HRESULT hr = m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr)) return Report(label.c_str(), hr) ? Outcome::Done : Outcome::Failed;
    CComBSTR name(command.args[0]);
    LPOLESTR names[] = {name};
    DISPID member = DISPID_UNKNOWN;
    hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &member);
    if (FAILED(hr)) return Report(label.c_str(), hr) ? Outcome::Done : Outcome::Failed;

    // Arguments lie in reverse order.
    std::vector<CComVariant> arguments;
    for (size_t i = command.args.size(); i-- > 1;) arguments.emplace_back(command.args[i]);
    DISPPARAMS params{arguments.empty() ? nullptr : arguments.data(), nullptr,
                      static_cast<UINT>(arguments.size()), 0};
    CComVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    hr = dispatch->Invoke(member, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params,
                          &result, &exception, &argumentError);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    std::string shown;
    if (result.vt == VT_BSTR) {
        shown = result.bstrVal ? BstrToUtf8(result.bstrVal) : "(null)";
    } else if (result.vt != VT_EMPTY) {
        CComVariant text;
        shown = SUCCEEDED(text.ChangeType(VT_BSTR, &result)) ? BstrToUtf8(text.bstrVal) : "?";
    }
    const bool ok = Report(label.c_str(), hr);
    if (!shown.empty()) {
        std::fprintf(m_out, "%s\n", shown.c_str());
        std::fflush(m_out);
    }
    return ok ? Outcome::Done : Outcome::Failed;
}

Outcome HostSession::CheckMethodTaken() {
    _InstrStatus state = INSTR_UNKNOWN;
    bool hasErrors = false;
    Outcome outcome = GetStatus(&state, &hasErrors);
    if (!hasErrors) return outcome;
    std::vector<std::string> texts;
    GetErrorInfo(&texts);
    std::string reason;
    for (const std::string& text : texts) reason += (reason.empty() ? "" : "; ") + text;
    std::fprintf(m_err, "tolk-host: the method was not set up: %s\n",
                 reason.empty() ? "the system reports errors" : reason.c_str());
    return Outcome::Failed;
}

// Identify Vordel_1, SetupMethod, EnableRun without wire trigger,
// TriggerMethod, then a status poll every second (the detail printed when it
// changed, the error entries fetched while the error flag is set) until the
// run has left RUNNING, has not started in time, or outlived its run time by
// far; then Stop, the error entries and the printed method. The run time is
// `minutes`, or with 0 the method's own, which EnableRun then takes. A method that
// was not set up (its file unread, SetupMethod failing, or the status after
// it reporting errors) ends the run there, before EnableRun, with the
// reason; a run that leaves RUNNING well before its run time is over fails.
// Ctrl-C, SIGTERM or SIGHUP ends the polls: the run is stopped, the error
// entries fetched, and the outcome is Interrupted.
Outcome HostSession::Run(const std::string& path, float minutes) {
    const RunUnderWay underWay;
    Outcome outcome = Identify(kServedConfiguration, 0);
    std::string method;
    if (SetupMethod(path, &method) != Outcome::Done) {
        std::fprintf(m_err, "tolk-host: the method was not set up: the run is not started\n");
        return Outcome::Failed;
    }
    if (CheckMethodTaken() != Outcome::Done) return Outcome::Failed;
    outcome = Worse(outcome, EnableRun(false, minutes));
    outcome = Worse(outcome, GetStatus(nullptr, nullptr));
    outcome =
        Worse(outcome, Report("TriggerMethod", m_instrument->TriggerMethod()) ? Outcome::Done
                                                                              : Outcome::Failed);

    Clock& clock = GetClock();
    const auto triggered = clock.Now();
    const auto runTime =
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<float, std::ratio<60>>(
            minutes > 0 ? minutes : MethodRunTime(method)));
    bool started = false;
    std::string detail;
    for (;;) {
        clock.SleepFor(kPollInterval);
        if (const int signal = RunInterruption()) {
            std::fprintf(m_err, "tolk-host: interrupted (%s): stopping the run\n",
                         strsignal(signal));
            outcome = Outcome::Interrupted;
            break;
        }
        _InstrStatus state = INSTR_UNKNOWN;
        bool hasErrors = false;
        outcome = Worse(outcome, GetStatus(&state, &hasErrors));
        outcome = Worse(outcome, GetStatusDetail(&detail));
        if (hasErrors) outcome = Worse(outcome, GetErrorInfo());
        const auto elapsed = clock.Now() - triggered;
        if (state == INSTR_RUNNING) {
            started = true;
        } else if (started) {
            outcome = Worse(outcome, CheckRunTime(elapsed, runTime));
            break;
        }
        if (!started && elapsed > kStartPatience) {
            std::fprintf(m_err, "tolk-host: the run did not start\n");
            outcome = Worse(outcome, Outcome::Failed);
            break;
        }
        if (elapsed > runTime + kEndPatience) {
            std::fprintf(m_err, "tolk-host: the run did not end\n");
            outcome = Worse(outcome, Outcome::Failed);
            break;
        }
    }
    outcome =
        Worse(outcome, Report("Stop", m_instrument->Stop(0)) ? Outcome::Done : Outcome::Failed);
    outcome = Worse(outcome, GetErrorInfo());
    if (outcome == Outcome::Interrupted) return outcome;
    return Worse(outcome, PrintMethod(path, 0));
}

// "await:STATE[,SECONDS]": the status asked for every kAwaitPollInterval
// until it is `wanted`, then printed once ("await: 0x00000000 IDLE errors
// no"); a failing answer, or no `wanted` within `seconds`, fails it with the
// reason on the error output.
Outcome HostSession::Await(_InstrStatus wanted, float seconds) {
    Clock& clock = GetClock();
    const auto until = clock.Now() + std::chrono::duration_cast<Clock::Duration>(
                                         std::chrono::duration<double>(seconds));
    for (;;) {
        _InstrStatus state = INSTR_UNKNOWN;
        bool hasErrors = false;
        const HRESULT hr = m_instrument->GetStatus(&state, &hasErrors);
        if (FAILED(hr) || state == wanted)
            return Report("await", hr, StatusText(state, hasErrors)) ? Outcome::Done
                                                                     : Outcome::Failed;
        const auto now = clock.Now();
        if (now >= until) {
            std::fprintf(m_err, "tolk-host: the status was not %s within %g s: %s\n",
                         InstrumentObjectCommon::StrInstrStatus(wanted),
                         static_cast<double>(seconds), StatusText(state, hasErrors).c_str());
            return Outcome::Failed;
        }
        clock.SleepFor(std::min<Clock::Duration>(kAwaitPollInterval, until - now));
    }
}

}  // namespace tolk::host
