// The fixture of the main window's tests: Ixtal pump models on loopback,
// pumps 1 and 3 present and pump 1 selected, the frame offscreen with its
// boxes seen and its end kept from ending the test program.
#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "IxtalDiagnostics/DiagnosticsResources.h"
#include "IxtalDiagnostics/MainFrame.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace diag_testing {

using namespace std::chrono_literals;

inline bool Contains(const std::vector<int>& commands, int command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// A thread that waits a second at a time on the suite's clock, so that
// virtual time moves second by second, as it does for the window's timers
// while an exchange waits for its time-out (the virtual clock otherwise
// moves straight to the time-out, and a timer fires once per move).
class SecondBySecond {
public:
    SecondBySecond()
        : m_thread([this] {
              std::unique_lock lock(m_lock);
              while (!tolk::GetClock().WaitFor(lock, m_wake, 1s, [this] { return m_stop; })) {
              }
          }) {}
    ~SecondBySecond() {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// Pumps 1 and 3 present; pump 1 selected.
class FrameTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        diag_testing::ConfigurePump(1, m_pump1.Address());
        diag_testing::ConfigurePump(3, m_pump3.Address());
        m_boxes = std::make_unique<remote_testing::ShownBoxes>();
        ASSERT_TRUE(m_app.InitApplication(""));
        m_frame = std::make_unique<ixtal::CMainFrame>(m_app);
        m_frame->View().SetProgramEnd([this] { m_ended = true; });
    }
    void TearDown() override {
        m_app.RequestExit();
        m_frame.reset();
        m_boxes.reset();
        QtWidgetTest::TearDown();
    }
    // The first update with the poller and the watchdog.
    void StartPolling() {
        ShowActive(m_frame.get());
        m_frame->View().OnInitialUpdate();
    }
    void Trigger(int id) { m_frame->Action(id)->trigger(); }
    // Chooses the menu item `id`; a dialog it runs modally is handed to
    // `script` and then closed with `result`. Whether a dialog ran.
    bool OpenDialog(int id, const std::function<void(QDialog&)>& script,
                    int result = QDialog::Accepted) {
        bool ran = false;
        tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
            ran = true;
            script(dialog);
            return result;
        });
        Trigger(id);
        return ran;
    }
    // The control `id` of a dialog, as the widget it is.
    template <typename Widget>
    static Widget* Find(QDialog& dialog, int id) {
        auto* widget = qobject_cast<Widget*>(tolk::FindControl(&dialog, static_cast<unsigned>(id)));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // Until pump 1's status has been read again and taken in: the pump sees
    // a request before the poller has its reply, so two more reads.
    void WaitForStatusRead() {
        const size_t seen = m_pump1.Commands().size();
        RunUntil([&] {
            const std::vector<int> all = m_pump1.Commands();
            return std::count(all.begin() + static_cast<long>(seen), all.end(), 21) >= 2;
        });
        ProcessEvents();
    }
    void OpenMenus() {
        for (QAction* menu : m_frame->menuBar()->actions()) emit menu->menu()->aboutToShow();
    }
    int FailureBoxes() const {
        std::vector<std::string> texts = m_boxes->Texts();
        return static_cast<int>(
            std::count(texts.begin(), texts.end(), ixtal::Watchdog::kFailureText));
    }

    diag_testing::SimulatedPump m_pump1;
    diag_testing::SimulatedPump m_pump3;
    std::unique_ptr<remote_testing::ShownBoxes> m_boxes;
    ixtal::CVordelDiagnosticsApp m_app;
    std::unique_ptr<ixtal::CMainFrame> m_frame;
    bool m_ended = false;
};

}  // namespace diag_testing
