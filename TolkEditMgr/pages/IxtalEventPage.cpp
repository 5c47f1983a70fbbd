/*
 * Registers the page and adds the vent valve's label and list to what the base builds; the base
 * constructor runs first, so this list is added after it.
 */
#include "TolkEditMgr/pages/IxtalEventPage.h"

#include "TolkEditMgr/pages/PageRegistration.h"

namespace {

[[maybe_unused]] const bool ixtalEventPageRegistered = RegisterPage<IxtalEventPage>("CEventPage");

}  // namespace

IxtalEventPage::IxtalEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot)
    : EventPageWidget(kTemplate, dialog, std::move(owner), MakerOf<IxtalEventModel>(slot), kGrid,
                      TwoColumnSwitchLayout(205)) {
    Layout().Static("Vent Valve:", 219, 5, 38, 8);
    Controls().AddChoiceList(Layout().DropList(kVentValve, 219, 15, 70));
}
