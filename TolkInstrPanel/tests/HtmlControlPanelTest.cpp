// The HTML control panel in a dialog, with the web engine running offscreen.
#include <httplib.h>

#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/com/CComVariant.h"
#include "Platform/com/Dispatch.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkInstrPanel/HtmlControlPanel.h"
#include "TolkInstrPanel/testsupport/OffscreenWebEngine.h"

namespace {

// Constructed during static initialization, ahead of the tests, because the "app:" scheme has to
// be registered before a QApplication exists.
const tolk::testing::BeforeApplication prepare(&tolk::testing::PrepareOffscreenWebEngine);

constexpr unsigned int kStaticId = 1040;

// The first page load waits for the engine's processes to start.
constexpr int kEngineStartMs = 30000;
// A page event takes well under a second on a quiet machine; the bound
// only keeps a lost event from hanging the test.
constexpr int kPageEventMs = 10000;

// A control object for page script: its member "Record" (dispatch
// identifier 7) keeps the text it is given and answers "recorded".
class RecordingObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            // The caller receives a reference of its own and must release it; the test of the
            // reference count relies on this balance.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    // Reaching zero deletes nothing: the tests keep this object on the stack, and the count is
    // there only to be checked.
    ULONG Release() override { return --m_references; }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1 || std::u16string(names[0]) != u"Record") return DISP_E_UNKNOWNNAME;
        ids[0] = 7;
        return S_OK;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        // Accepts exactly one text, so a number or a second argument from script would fail the
        // call and leave calls unchanged.
        if (member != 7 || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR) {
            return DISP_E_MEMBERNOTFOUND;
        }
        calls.push_back(tolk::BstrToUtf8(params->rgvarg[0].bstrVal));
        // Detach hands the string over to the caller's variant, so the temporary no longer frees
        // it.
        if (result != nullptr) CComVariant("recorded").Detach(result);
        return S_OK;
    }

    ULONG References() const { return m_references; }
    std::vector<std::string> calls;

private:
    ULONG m_references = 1;  // the test's own
};

// A panel that keeps the commands of its "app:" links.
class RecordingPanel : public CHtmlControlPanel {
public:
    using CHtmlControlPanel::CHtmlControlPanel;
    void OnAppCmd(const std::string& command) override { commands.push_back(command); }
    std::vector<std::string> commands;
};

class HtmlControlPanelTest : public tolk::testing::QtWidgetTest {
protected:
    // Every test starts with a 400 by 300 dialog that holds one static, the one a panel takes
    // over. The dialog owns the label, and no pointer to it is kept because the takeover deletes
    // it.
    void SetUp() override {
        QtWidgetTest::SetUp();
        m_dialog.resize(400, 300);
        auto* placeholder = new QLabel(&m_dialog);
        tolk::SetControlId(placeholder, kStaticId);
        placeholder->setGeometry(10, 20, 300, 200);
    }

    // Writes a page below the test's home; its file: address.
    std::string Page(const std::string& name, const std::string& body) {
        const std::string path = HomePath(name);
        // m_script is copied into the file at this moment, so a test has to change it before it
        // calls Page.
        WriteFile(path, "<html><head><script>" + m_script + "</script></head><body>" + body +
                            "</body></html>");
        return "file://" + path;
    }

    // Places `panel` on the dialog and waits for `address` to finish loading.
    void Show(CHtmlControlPanel& panel, const std::string& address) {
        // A failed ASSERT leaves only this helper and the calling test goes on, so a test's own
        // cleanup, such as joining a server thread, is still reached.
        ASSERT_EQ(panel.CreateFromStatic(kStaticId, &m_dialog), 1);
        Load(panel, address);
    }

    // Loads `address` and waits for the load to end; whether it succeeded.
    bool Load(CHtmlControlPanel& panel, const std::string& address) {
        // The spy is connected before the load starts so that the signal cannot be missed. An
        // "app:" address would start no load, and this would wait until the bound.
        QSignalSpy finished(panel.View()->page(), &QWebEnginePage::loadFinished);
        panel.LoadPage(address.c_str());
        return WaitFor(finished) && finished.takeFirst().at(0).toBool();
    }

    // Waits for one more signal of `spy`; false after the bound.
    static bool WaitFor(QSignalSpy& spy) {
        // Shared by all tests of the program: until a first signal has arrived a wait may take
        // 30000 ms, afterwards 10000 ms.
        static bool engineRunning = false;
        const bool arrived = spy.wait(engineRunning ? kPageEventMs : kEngineStartMs);
        if (arrived) engineRunning = true;
        return arrived;
    }

    // Runs `script` in the page; its value.
    static QVariant Evaluate(QWebEnginePage* page, const QString& script) {
        QVariant value;
        // runJavaScript answers later through its callback, so a local event loop turns it into a
        // blocking call. Without an answer within the bound the value stays invalid.
        QEventLoop loop;
        QTimer::singleShot(kPageEventMs, &loop, &QEventLoop::quit);
        page->runJavaScript(script, [&](const QVariant& result) {
            value = result;
            loop.quit();
        });
        loop.exec();
        return value;
    }

    // Lets the page run until `holds` or the bound.
    static bool Eventually(const std::function<bool()>& holds) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (holds()) loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(kPageEventMs, &loop, &QEventLoop::quit);
        // Testing first skips the loop when the condition already holds, since otherwise nothing
        // would end it before the next poll. The last test decides the result, whether the poll or
        // the bound ended the loop.
        if (!holds()) loop.exec();
        return holds();
    }

    // Outlives the panels, which are locals of the test bodies. Each panel deletes its view, and
    // that takes the view out of the dialog's children before the dialog deletes the rest.
    QWidget m_dialog;
    // Page script that hands the control object's answer to the page.
    std::string m_script =
        "var handed = 0; var answer = '';"
        "function SetCtrlPanel(object) { handed++; object.invoke('Record', "
        "[document.title || 'page'], function (result) { answer = result; }); }";
};

// Needs no page.
class HtmlControlPanelPlacement : public tolk::testing::QtWidgetTest {};

// The dialog has only control 1040 and the panel asks for 1041, so the call must return 0 and
// leave the static where it was.
TEST_F(HtmlControlPanelPlacement, AMissingIdentifierCreatesNothing) {
    QWidget dialog;
    auto* placeholder = new QLabel(&dialog);
    tolk::SetControlId(placeholder, kStaticId);
    RecordingPanel panel;
    EXPECT_EQ(panel.CreateFromStatic(kStaticId + 1, &dialog), 0);
    EXPECT_EQ(panel.View(), nullptr);
    EXPECT_TRUE(dialog.findChildren<QWebEngineView*>().isEmpty());
    EXPECT_EQ(tolk::FindControl(&dialog, kStaticId), placeholder);
}

TEST_F(HtmlControlPanelTest, AStaticIsReplacedByTheViewWithItsIdentifierAndRectangle) {
    RecordingPanel panel;
    ASSERT_EQ(panel.CreateFromStatic(kStaticId, &m_dialog), 1);
    QWidget* control = tolk::FindControl(&m_dialog, kStaticId);
    EXPECT_EQ(control, panel.View());
    EXPECT_EQ(panel.View()->geometry(), QRect(10, 20, 300, 200));
    // The static must be deleted, not merely hidden behind the view.
    EXPECT_TRUE(m_dialog.findChildren<QLabel*>().isEmpty());
}

TEST_F(HtmlControlPanelTest, AppAddressesAreCommandsAndNeverNavigate) {
    RecordingPanel panel;
    const std::string first = Page("first.html",
                                   "<a id='stop' href='app:stop?x=1'>stop</a>"
                                   "<a id='next' href='second.html'>next</a>");
    Page("second.html", "second");
    Show(panel, first);
    QWebEnginePage* page = panel.View()->page();

    // The prefix matches in any case, but the command keeps its own: "APP:Start" must arrive as
    // "Start".
    Evaluate(page, "location.href = 'APP:Start'");
    ASSERT_TRUE(Eventually([&] { return panel.commands.size() == 1; }));
    Evaluate(page, "document.getElementById('stop').click()");
    ASSERT_TRUE(Eventually([&] { return panel.commands.size() == 2; }));
    // Checked without waiting, unlike the two commands from the page: the command must have been
    // delivered by the time LoadPage returns.
    panel.LoadPage("aPp:reset");
    EXPECT_EQ(panel.commands, (std::vector<std::string>{"Start", "stop?x=1", "reset"}));
    EXPECT_EQ(page->url().toString().toStdString(), first);

    // An ordinary link still has to navigate, which shows that the filter holds back only the
    // "app:" addresses.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    Evaluate(page, "document.getElementById('next').click()");
    ASSERT_TRUE(WaitFor(finished));
    EXPECT_TRUE(page->url().toString().endsWith("second.html"));
}

TEST_F(HtmlControlPanelTest, ALocalPageGetsTheObjectOncePerLoad) {
    RecordingObject object;
    {
        // The inner block ends the panel's life before the references are counted.
        RecordingPanel panel(&object);
        // Runs in the head before the load ends, so SetCtrlPanel sends "panel" instead of its
        // fallback "page".
        m_script += "document.title = 'panel';";
        const std::string address = Page("panel.html", "panel");
        Show(panel, address);
        ASSERT_TRUE(Eventually([&] { return object.calls.size() == 1; }));
        // The answer travels back over the channel after the object was called, so it needs a wait
        // of its own.
        ASSERT_TRUE(Eventually(
            [&] { return Evaluate(panel.View()->page(), "answer").toString() == "recorded"; }));

        ASSERT_TRUE(Load(panel, address));
        ASSERT_TRUE(Eventually([&] { return object.calls.size() == 2; }));
        // A second call for the same load would make this 2, as the reloaded document starts again
        // from 0.
        EXPECT_EQ(Evaluate(panel.View()->page(), "handed").toInt(), 1);  // a fresh document
        EXPECT_EQ(object.calls, (std::vector<std::string>{"panel", "panel"}));
    }
    // Only the test's own reference is left, so each one taken for a call has been released.
    EXPECT_EQ(object.References(), 1u);
}

// Without an object the panel runs no script at all after the load.
TEST_F(HtmlControlPanelTest, NoCallWithoutTheFunctionOrWithoutAnObject) {
    RecordingObject object;
    RecordingPanel withObject(&object);
    // Defines no SetCtrlPanel and records script errors, so calling the missing function would set
    // failed.
    m_script = "var failed = false; window.onerror = function () { failed = true; };";
    Show(withObject, Page("plain.html", "no function"));
    // QWebChannel being defined proves that the panel's script ran; only then does the absence of
    // a call mean that the script found no function.
    EXPECT_TRUE(Eventually([&] {
        return Evaluate(withObject.View()->page(), "typeof QWebChannel").toString() == "function";
    }));
    EXPECT_FALSE(Evaluate(withObject.View()->page(), "failed").toBool());
    EXPECT_TRUE(object.calls.empty());

    // The first view now has identifier 1040, so the second panel needs a static with another one.
    auto* placeholder = new QLabel(&m_dialog);
    tolk::SetControlId(placeholder, kStaticId + 1);
    RecordingPanel withoutObject;
    ASSERT_EQ(withoutObject.CreateFromStatic(kStaticId + 1, &m_dialog), 1);
    m_script = "var handed = 0; function SetCtrlPanel(object) { handed++; }";
    ASSERT_TRUE(Load(withoutObject, Page("function.html", "function")));
    EXPECT_EQ(Evaluate(withoutObject.View()->page(), "typeof QWebChannel").toString(), "undefined");
    EXPECT_EQ(Evaluate(withoutObject.View()->page(), "handed").toInt(), 0);
}

TEST_F(HtmlControlPanelTest, ARemotePageNeverReachesTheObject) {
    httplib::Server server;
    server.set_keep_alive_max_count(1);  // the engine would keep the connection open
    // Serves the same script as the local pages, SetCtrlPanel included, so only the page's origin
    // can keep the object from it.
    server.Get("/panel.html", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<html><head><script>" + m_script + "</script></head><body>remote</body></html>",
            "text/html");
    });
    // Bound here and not in the thread, because the port must be known before the address is put
    // together.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    RecordingObject object;
    RecordingPanel panel(&object);
    Show(panel, "http://127.0.0.1:" + std::to_string(port) + "/panel.html");
    QWebEnginePage* page = panel.View()->page();
    // Shows that the page really loaded; on a failed load the checks below would prove nothing.
    EXPECT_EQ(Evaluate(page, "document.body.textContent").toString(), "remote");
    EXPECT_EQ(Evaluate(page, "typeof QWebChannel").toString(), "undefined");
    // The qt object carries the channel's transport, so its absence means the page was given no
    // channel at all.
    EXPECT_EQ(Evaluate(page, "typeof qt").toString(), "undefined");
    EXPECT_TRUE(object.calls.empty());

    // Makes listen_after_bind return. Without it join would wait forever, and destroying an
    // unjoined thread ends the program.
    server.stop();
    serving.join();
}

}  // namespace
