// The HTML control panel's decisions without a toolkit: "app:" commands,
// the page script call after each load, and taking over a static control.
#include "TolkInstr/panel/HtmlControlPanel.h"

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/FakeDialogControls.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

// The toolkit's windows as far as the panel drives them: what was asked.
class RecordingWindows : public HtmlPanelWindows {
public:
    // The four edges all differ, so a swapped or recomputed edge would show in the text that
    // Create records.
    PanelRect RectInParent(DialogControl&) override {
        calls.push_back("rect");
        return {10, 20, 310, 220};
    }
    void Destroy(DialogControl&) override { calls.push_back("destroy"); }
    // Records the call before answering, so an attempt that fails leaves its entry too.
    bool Create(DialogControls&, unsigned int id, const PanelRect& rect) override {
        calls.push_back("create " + std::to_string(id) + " " + std::to_string(rect.left) + "," +
                        std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                        std::to_string(rect.bottom));
        return creates;
    }
    void Navigate(const std::string& address) override { calls.push_back("navigate " + address); }

    bool creates = true;
    Strings calls;
};

// A page whose script may define SetCtrlPanel.
class FakePage : public PageScript {
public:
    explicit FakePage(bool definesSetCtrlPanel) : m_defines(definesSetCtrlPanel) {}
    bool CallFunction(const std::string& name, IUnknown* argument) override {
        // A page without the function answers false and keeps nothing, so received counts only the
        // calls that a script really took.
        if (!m_defines || name != "SetCtrlPanel") return false;
        received.push_back(argument);
        return true;
    }
    std::vector<IUnknown*> received;

private:
    bool m_defines;
};

class CommandPanel : public CHtmlCtrl {
public:
    explicit CommandPanel(HtmlPanelWindows& windows, IUnknown* controlObject = nullptr)
        : CHtmlCtrl(windows, controlObject) {}
    void OnAppCmd(const std::string& command) override { commands.push_back(command); }
    Strings commands;
};

using HtmlControlPanelTest = TolkTest;

TEST_F(HtmlControlPanelTest, AppAddressesAreCommandsInAnyCase) {
    RecordingWindows windows;
    CommandPanel panel(windows);
    const struct {
        const char* address;
        bool cancelled;
    } cases[] = {
        {"app:start", true},       {"APP:x", true},        {"aPp:", true},           {"app", false},
        {"http://app:80/", false}, {"about:blank", false}, {"file:///app:x", false}, {"", false},
    };
    Strings expected;
    for (const auto& c : cases) {
        EXPECT_EQ(panel.OnBeforeNavigate(c.address), c.cancelled) << c.address;
        // Four characters are the length of "app:", so "APP:x" leaves "x" and "aPp:" leaves an
        // empty command, which is still delivered.
        if (c.cancelled) expected.push_back(std::string(c.address).substr(4));
    }
    EXPECT_EQ(panel.commands, expected);
    EXPECT_EQ(expected, (Strings{"start", "x", ""}));
    EXPECT_TRUE(windows.calls.empty());

    // The library's own panel does nothing with a command.
    CHtmlCtrl plain(windows, nullptr);
    // The navigation is cancelled even though nothing handles the command; otherwise the control
    // would try to load "app:x" as a page.
    EXPECT_TRUE(plain.OnBeforeNavigate("app:x"));
}

TEST_F(HtmlControlPanelTest, EveryCompletedLoadHandsThePageTheControlObject) {
    RecordingWindows windows;
    // A made-up address that is only compared. The panel and the page may pass it on, but a call
    // through it would find no object.
    IUnknown* const control = reinterpret_cast<IUnknown*>(0x1000);
    CHtmlCtrl panel(windows, control);
    FakePage page(true);
    panel.OnDocumentComplete(page);
    panel.OnDocumentComplete(page);
    EXPECT_EQ(page.received, (std::vector<IUnknown*>{control, control}));

    FakePage without(false);
    panel.OnDocumentComplete(without);
    EXPECT_TRUE(without.received.empty());

    // Without a control object the script is never called.
    CHtmlCtrl bare(windows, nullptr);
    bare.OnDocumentComplete(page);
    EXPECT_EQ(page.received.size(), 2u);
}

TEST_F(HtmlControlPanelTest, CreateFromStaticTakesOverTheControlsPlace) {
    FakeDialog dialog;
    // Indexing is enough to put control 1001 into the dialog; 1002 stays missing for the refusal
    // below.
    dialog.controls[1001];
    RecordingWindows windows;
    CommandPanel panel(windows);
    EXPECT_FALSE(panel.CreateFromStatic(1002, dialog));
    EXPECT_TRUE(windows.calls.empty()) << "nothing made for a missing control";

    EXPECT_TRUE(panel.CreateFromStatic(1001, dialog));
    // The rectangle has to be read before the control is destroyed, because its place is lost with
    // it. The new window takes over both the place and the id.
    EXPECT_EQ(windows.calls, (Strings{"rect", "destroy", "create 1001 10,20,310,220"}));

    // The fake Destroy only records, so control 1001 is still there and this attempt gets as far
    // as Create, whose refusal becomes the panel's answer.
    windows.creates = false;
    EXPECT_FALSE(panel.CreateFromStatic(1001, dialog));

    windows.calls.clear();
    panel.LoadPage("file:///panel.html");
    // LoadPage applies the same prefix check as a navigation: the command goes to OnAppCmd and no
    // "navigate" entry appears.
    panel.LoadPage("App:stop");
    EXPECT_EQ(windows.calls, Strings{"navigate file:///panel.html"});
    EXPECT_EQ(panel.commands, Strings{"stop"});
}

}  // namespace
}  // namespace tolk::testing
