// The fixture of the service dialogs' models: one pump model on loopback,
// the program's state with it selected, the mailbox and the poller, whose
// cycles the test runs on its own thread (the mailbox's completions then
// run there too).
#pragma once

#include <memory>
#include <vector>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/core/StatusPoller.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace diag_testing {

class PolledPumpTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ConfigurePump(1, m_pump.Address());
        ASSERT_TRUE(m_app.InitApplication(""));
        m_poller = std::make_unique<ixtal::StatusPoller>(m_app, m_mailbox);
    }
    void TearDown() override {
        m_poller.reset();
        TolkTest::TearDown();
    }
    // The manual controls the pump received since the last call.
    std::vector<tolk::sim::IxtalPumpModel::ManualControl> NewControls() {
        auto all = m_pump.model.ManualControls();
        std::vector<tolk::sim::IxtalPumpModel::ManualControl> fresh(
            all.begin() + static_cast<long>(m_seenControls), all.end());
        m_seenControls = all.size();
        return fresh;
    }

    SimulatedPump m_pump;
    remote_testing::ShownBoxes m_boxes;
    ixtal::CVordelDiagnosticsApp m_app;
    ixtal::CommandMailbox m_mailbox;
    std::unique_ptr<ixtal::StatusPoller> m_poller;
    size_t m_seenControls = 0;
};

}  // namespace diag_testing
