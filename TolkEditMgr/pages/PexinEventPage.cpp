/*
 * Registers the page under its design name at program start and builds it by handing the shared
 * event widget a maker for the Pexin model.
 */
#include "TolkEditMgr/pages/PexinEventPage.h"

#include "TolkEditMgr/pages/PageRegistration.h"

namespace {

[[maybe_unused]] const bool pexinEventPageRegistered =
    RegisterPage<PexinEventPage>("CEventPexinPage", false);

}  // namespace

PexinEventPage::PexinEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int moduleIndex)
    : EventPageWidget(kTemplate, dialog, std::move(owner), MakerOf<PexinEventModel>(moduleIndex),
                      kGrid, TwoColumnSwitchLayout(206)) {}
