// The page makers of the editor dialog: a page class's source file installs
// its maker once, with a static registration:
//   [[maybe_unused]] const bool registered = RegisterPage<IxtalEventPage>("CEventPage");
// The page is made with the dialog as its owner and the dialog's slot (0
// for a page whose slot is no pump slot: `withSlot` false).
#pragma once

#include <memory>

#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkEditMgr/pages/PageModel.h"

template <class Page>
bool RegisterPage(const char* className, bool withSlot = true) {
    SetEditorPageMaker(className,
                       [withSlot](MethodEditorDialog& dialog, int, int slot) -> EditorPage* {
                           return new Page(std::make_unique<DialogPageOwner>(dialog), &dialog,
                                           withSlot ? slot : 0);
                       });
    return true;
}
