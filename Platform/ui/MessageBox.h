// Message boxes of library code. A library never opens a window: it hands
// the box to a hook. Desktop programs install a hook that shows it; without
// one the box is logged (through the logger the common library installs, or
// to stderr before it does).
#pragma once

#include <functional>
#include <string>

namespace tolk {

enum class MessageBoxIcon { Default, Information, Error };

struct MessageBoxRequest {
    std::string text;
    // Empty: the program's own title.
    std::string title;
    MessageBoxIcon icon = MessageBoxIcon::Default;
};

// Shows a box with an OK button through the hook and returns when it closes.
void ShowMessageBox(const std::string& text, const std::string& title, MessageBoxIcon icon);

using MessageBoxHook = std::function<void(const MessageBoxRequest&)>;
// Installs the hook of a program that shows boxes; an empty one goes back to
// logging. Returns the hook it replaced.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Where boxes go while no hook is installed; an empty logger writes them to
// stderr.
void SetMessageBoxLogger(MessageBoxHook logger);

}  // namespace tolk
