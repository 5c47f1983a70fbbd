/*
 * Routes a page's navigations and load events. LoadPage asks OnBeforeNavigate first, as the
 * browser window does for its own navigations, so a command address reaches OnAppCmd by either
 * path.
 */
#include "TolkInstr/panel/HtmlControlPanel.h"

#include <strings.h>

#include "TolkCommon/xml/DialogControl.h"

namespace {

constexpr const char kAppScheme[] = "app:";
// sizeof counts the terminating null: 5 - 1 = 4 characters are compared and later cut off.
constexpr size_t kAppSchemeLength = sizeof kAppScheme - 1;
constexpr const char* kPanelScriptFunction = "SetCtrlPanel";

}  // namespace

bool CHtmlCtrl::OnBeforeNavigate(const std::string& address) {
    if (address.size() < kAppSchemeLength ||
        ::strncasecmp(address.c_str(), kAppScheme, kAppSchemeLength) != 0)
        return false;
    OnAppCmd(address.substr(kAppSchemeLength));
    return true;
}

void CHtmlCtrl::OnDocumentComplete(PageScript& page) {
    if (m_controlObject) page.CallFunction(kPanelScriptFunction, m_controlObject);
}

void CHtmlCtrl::OnAppCmd(const std::string&) {}

bool CHtmlCtrl::CreateFromStatic(unsigned int id, tolk::DialogControls& parent) {
    tolk::DialogControl* placeholder = parent.Control(id);
    if (!placeholder) return false;
    // The rectangle must be read before Destroy, after which there is no window left to measure.
    const PanelRect rect = m_windows.RectInParent(*placeholder);
    m_windows.Destroy(*placeholder);
    return m_windows.Create(parent, id, rect);
}

void CHtmlCtrl::LoadPage(const std::string& address) {
    if (!OnBeforeNavigate(address)) m_windows.Navigate(address);
}
