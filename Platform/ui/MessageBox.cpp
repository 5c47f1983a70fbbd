/*
 * Passes each box to a handler picked at the moment of the call: the hook, else the logger, else
 * stderr. ShowMessageBox and AskMessageBox build a request and hand it to Present by reference,
 * which is how an answer set by the handler gets back to the asker.
 */
#include "Platform/ui/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace tolk {

namespace {

struct Hooks {
    std::mutex mutex;
    MessageBoxHook hook;
    MessageBoxHook logger;
};

Hooks& TheHooks() {
    // Never destroyed: boxes may still be logged while the process ends.
    static auto* hooks = new Hooks;
    return *hooks;
}

void WriteToStderr(const MessageBoxRequest& box) {
    std::fprintf(stderr, "[%s] %s\n", box.title.empty() ? "Message" : box.title.c_str(),
                 box.text.c_str());
}

void Present(MessageBoxRequest& box) {
    MessageBoxHook show;
    {
        std::lock_guard lock(TheHooks().mutex);
        // A copy, so the handler stays alive if another thread replaces it during the call, and it
        // may itself call SetMessageBoxHook without deadlocking on the mutex.
        show = TheHooks().hook ? TheHooks().hook : TheHooks().logger;
    }
    // The hook runs outside the lock: a box may stay open for a long time.
    if (show) {
        show(box);
    } else {
        WriteToStderr(box);
    }
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& title, MessageBoxIcon icon) {
    MessageBoxRequest box{text, title, icon};
    Present(box);
}

MessageBoxButton AskMessageBox(const std::string& text, const std::string& title,
                               MessageBoxIcon icon, MessageBoxButtons buttons,
                               MessageBoxButton defaultButton) {
    MessageBoxRequest box{text, title, icon, buttons, defaultButton};
    Present(box);
    return box.answer;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(TheHooks().mutex);
    // Handing back the old hook lets a caller install one temporarily and restore it.
    return std::exchange(TheHooks().hook, std::move(hook));
}

void SetMessageBoxLogger(MessageBoxHook logger) {
    std::lock_guard lock(TheHooks().mutex);
    TheHooks().logger = std::move(logger);
}

}  // namespace tolk
