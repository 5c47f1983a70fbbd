/*
 * Registers the Fennick event page under its design name during static initialization and builds
 * it from a template, a model maker and a two-column layout.
 */
#include "TolkEditMgr/pages/FennickEventPage.h"

#include "TolkEditMgr/pages/PageRegistration.h"

namespace {

[[maybe_unused]] const bool fennickEventPageRegistered =
    RegisterPage<FennickEventPage>("CEventFennickPage");

}  // namespace

FennickEventPage::FennickEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot)
    : EventPageWidget(kTemplate, dialog, std::move(owner), MakerOf<FennickEventModel>(slot), kGrid,
                      TwoColumnSwitchLayout(206)) {}
