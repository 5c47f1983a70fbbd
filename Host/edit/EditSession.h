// One edit of a method file by the host: the method editor control is
// created by its ProgID, embedded in a small host window, given a sink and
// asked to edit the file's method (EditMethod, named by the file's path; a
// missing file is a new method "Untitled"). The session waits on the event
// loop until the control reports the end of the edit: OK writes the
// returned XML to the file (to a new file beside it, renamed over it once
// synced, so that a failure leaves the old method whole), Cancel leaves it.
#pragma once

#include <memory>
#include <string>

class QWidget;

enum class EditOutcome {
    Saved,      // OK: the file holds the edited method
    Unchanged,  // Cancel, or an outside program made the method: the file is left
    Failed,     // the editor could not be made or opened, or the file not written
};

class EditSession {
public:
    explicit EditSession(std::string file);
    ~EditSession();
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Runs the edit to its end. `error` says why it failed.
    EditOutcome Run(std::string& error);
    // The host window with the embedded control (while Run runs).
    QWidget* Window() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
