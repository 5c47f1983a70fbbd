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

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& title, MessageBoxIcon icon) {
    MessageBoxHook show;
    {
        std::lock_guard lock(TheHooks().mutex);
        show = TheHooks().hook ? TheHooks().hook : TheHooks().logger;
    }
    // The hook runs outside the lock: a box may stay open for a long time.
    MessageBoxRequest box{text, title, icon};
    if (show) {
        show(box);
    } else {
        WriteToStderr(box);
    }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(TheHooks().mutex);
    return std::exchange(TheHooks().hook, std::move(hook));
}

void SetMessageBoxLogger(MessageBoxHook logger) {
    std::lock_guard lock(TheHooks().mutex);
    TheHooks().logger = std::move(logger);
}

}  // namespace tolk
