// The Wet Prime dialog's states apart from its widgets. Idle: Prime enabled
// and reading "Prime". Prime, unless the pump is already priming on its own
// (state 6), turns priming on: the button reads "Stop", Cancel, the edits
// and the radios are disabled; Stop turns it off again. Each of the two
// sends PrimeFlowTime with the typed flow and time, and once that has been
// served PrimeStartStop; the button stays disabled until the second has
// been served. While priming, a 5-s UI timer looks at the pump's state and
// returns to idle once the pump is Idle or in Error.
//
// A solvent choice sends SolventValve and keeps every control disabled
// until it has been served. The opening reads the prime parameters; Prime
// and Cancel are enabled once the read has been served, and the flow and
// time are shown when it did not fail.
//
// Everything runs on the window thread: the mailbox's completions are
// posted there, and the timer fires there.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tolk {
class UiTimer;
}

namespace ixtal {

class CommandMailbox;

// What the dialog's controls show.
struct WetPrimeControls {
    bool editsEnabled = true;
    bool radiosEnabled = true;
    bool cancelEnabled = false;
    bool primeEnabled = false;
    const char* primeText = "Prime";  // "Stop" while priming
};

class WetPrimeModel {
public:
    static constexpr int kTimerMs = 5000;
    static constexpr double kMaxFlow = 150;  // mL/min
    static constexpr double kMaxMinutes = 10;

    // `pumpState`: the pump state of the status view's last status record.
    WetPrimeModel(CommandMailbox& mailbox, std::function<int()> pumpState);
    ~WetPrimeModel();
    WetPrimeModel(const WetPrimeModel&) = delete;
    WetPrimeModel& operator=(const WetPrimeModel&) = delete;

    // Called after the controls changed, and with the texts of the prime
    // parameters once they have been read.
    void SetListeners(
        std::function<void()> changed,
        std::function<void(const std::string& flow, const std::string& minutes)> parametersRead);

    // The dialog opens: Prime and Cancel disabled, the parameters read.
    void Open();
    // The dialog closes: the timer stops.
    void Close();
    // A solvent radio: `solvent` 1 or 2 of pump 1 (A) or 2 (B).
    void SelectSolvent(int solvent, int pump);
    // The Prime (or Stop) button, with the flow and time typed.
    void OnPrime(float flow, float minutes);
    // The 5-s timer.
    void OnTimer();

    const WetPrimeControls& Controls() const { return m_controls; }
    bool Priming() const { return m_priming; }

private:
    void SetEnabled(bool edits, bool radios, bool cancel, bool prime);
    void RunPrimeSequence(float flow, float minutes);
    void Changed();

    CommandMailbox& m_mailbox;
    std::function<int()> m_pumpState;
    std::function<void()> m_changed;
    std::function<void(const std::string&, const std::string&)> m_parametersRead;
    WetPrimeControls m_controls;
    bool m_priming = false;
    bool m_primeSequence = false;
    bool m_solventChangePending = false;
    std::unique_ptr<tolk::UiTimer> m_timer;
};

}  // namespace ixtal
