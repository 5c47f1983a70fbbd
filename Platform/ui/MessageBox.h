// Message boxes of library code. A library never opens a window: it hands
// the box to a hook. Desktop programs install a hook that shows it; without
// one the box is logged (through the logger the common library installs, or
// to stderr before it does).
//
// A box asks one question: it has OK, OK and Cancel, or Yes and No. The
// request carries the answer: it starts as the box's default button, and a
// hook that shows the box sets it to the button pressed. A box that nobody
// shows (logged, or asked where no box can open) so answers its default.
#pragma once

#include <functional>
#include <string>

namespace tolk {

enum class MessageBoxIcon { Default, Information, Error, Warning, Stop, Question };

enum class MessageBoxButtons { Ok, OkCancel, YesNo };

enum class MessageBoxButton { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string text;
    // Empty: the program's own title.
    std::string title;
    MessageBoxIcon icon = MessageBoxIcon::Default;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    // The button pressed; the default button until a hook sets it.
    MessageBoxButton answer = MessageBoxButton::Ok;
};

// Shows a box with an OK button through the hook and returns when it closes.
void ShowMessageBox(const std::string& text, const std::string& title, MessageBoxIcon icon);

// Shows a box with `buttons` through the hook and returns the button pressed;
// `defaultButton` (one of `buttons`) when nobody could be asked.
MessageBoxButton AskMessageBox(const std::string& text, const std::string& title,
                               MessageBoxIcon icon, MessageBoxButtons buttons,
                               MessageBoxButton defaultButton);

// A hook gets the request and, when it asks the user, sets its answer.
using MessageBoxHook = std::function<void(MessageBoxRequest&)>;
// Installs the hook of a program that shows boxes; an empty one goes back to
// logging. Returns the hook it replaced.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Where boxes go while no hook is installed; an empty logger writes them to
// stderr.
void SetMessageBoxLogger(MessageBoxHook logger);

}  // namespace tolk
