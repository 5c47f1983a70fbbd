// The fixture of the configuration dialog's tests: the configuration
// fixture with the message boxes caught, and an Active tree of bus
// instruments (two Tamber pumps, a Fennick pump, a Sallevo, a column heater
// and a Pexin module) that the lists are filled from.
#pragma once

#include <string>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkEditMgr/config/ActiveTree.h"
#include "TolkEditMgr/tests/ConfigFixture.h"

namespace config_testing {

// The editor's client options with bit 1 set: no search dialog on Scan.
inline constexpr int kNoSearchDialog = 2;

class ConfigDialogFixture : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        m_previousHook = tolk::SetMessageBoxHook(
            [this](tolk::MessageBoxRequest& request) { messages.push_back(request.text); });
        RebuildActiveTree(
            FoundList({OnBus("Tamber Pump", "T-1", 4), OnBus("Tamber Pump", "T-2", 6),
                       OnBus("Fennick Binary HPLC Pump", "F-1", 7), OnBus("Sallevo", "S-1", 10),
                       OnBus("Corrin Column Heater", "C-1", 8), OnBus("Pexin", "P-1", 9)}));
    }
    void TearDown() override {
        tolk::SetMessageBoxHook(m_previousHook);
        ConfigFixture::TearDown();
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> messages;

private:
    tolk::MessageBoxHook m_previousHook;
};

}  // namespace config_testing
