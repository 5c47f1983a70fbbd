/*
 * Keeps the process's hooks and its table of page makers, keyed by class name, and builds a page
 * through the maker found there or as a stub.
 */
#include "TolkEditMgr/MethodEditorHooks.h"

#include <map>

#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/pages/StubPage.h"

namespace {

// Built on first use, so static registrations in other source files find it ready in whatever
// order they run.
std::map<std::string, EditorPageMaker>& PageMakers() {
    static std::map<std::string, EditorPageMaker> makers;
    return makers;
}

}  // namespace

MethodEditorHooks& EditorHooks() {
    static MethodEditorHooks hooks;
    return hooks;
}

EditorPageMaker SetEditorPageMaker(const std::string& className, EditorPageMaker maker) {
    EditorPageMaker& installed = PageMakers()[className];
    EditorPageMaker previous = std::move(installed);
    installed = std::move(maker);
    return previous;
}

EditorPage* MakeEditorPage(const std::string& className, MethodEditorDialog& dialog,
                           int clientOptions, int slot) {
    const auto found = PageMakers().find(className);
    EditorPage* page = nullptr;
    // An entry can exist with an empty maker, hence the second test.
    if (found != PageMakers().end() && found->second) {
        page = found->second(dialog, clientOptions, slot);
    } else {
        page = new StubPage(className, &dialog);
    }
    if (page) page->setObjectName(QString::fromStdString(className));
    return page;
}
