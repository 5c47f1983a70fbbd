// The instrument menu's commands: a new serial number and visual identify,
// each reaching the instrument of the row it was given.
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/FakeScanService.h"
#include "TolkRemoteDialogs/SerialNumberDialog.h"
#include "TolkRemoteDialogs/VisualIdentifyDialog.h"
#include "TolkRemoteDialogs/tests/RemoteDialogsFixture.h"

namespace {

using namespace dialogs_testing;
namespace res = remote_resources;
using remote_testing::PacketBytes;
using Strings = std::vector<std::string>;

// The packets the instrument was sent: command (the upload's file name) and
// bytes.
Strings Uploads(const tolk::sim::EthernetInstrument& instrument) {
    Strings uploads;
    for (const auto& request : instrument.Requests()) {
        if (request.method != "PUT") continue;
        uploads.push_back(request.Header("Content-Disposition") + " " + request.body);
    }
    return uploads;
}

std::string Upload(int command, const std::string& payload = {}) {
    return "attachment; filename=\"" + std::to_string(command) + "\" " +
           PacketBytes(static_cast<uint16_t>(command), payload);
}

// Three fake instruments on the network, listed by the scan service.
class InstrumentMenuTest : public RemoteDialogsTest {
protected:
    void SetUp() override {
        RemoteDialogsTest::SetUp();
        m_answer = "<HalvorInstruments>";
        for (size_t i = 0; i < m_instruments.size(); ++i) {
            m_instruments[i] = std::make_unique<tolk::sim::EthernetInstrument>();
            m_answer += "<I><Name>Drevin Vordel</Name><SerialNumber>S" + std::to_string(i) +
                        "</SerialNumber><Address>" + m_instruments[i]->Address() + "</Address></I>";
        }
        m_answer += "</HalvorInstruments>";
        m_scans = scan_testing::InstallScanService({m_answer.c_str()});
        m_remote.FindInstruments(1, 0);
    }

    // Opens the menu on the row and chooses the command.
    void Choose(ScanDialog& dialog, int row, unsigned command) {
        RightClick(dialog, RowCentre(dialog, row));
        ASSERT_TRUE(Menu(dialog)->isVisible());
        MenuCommand(dialog, command)->trigger();
        Menu(dialog)->hide();
    }

    std::array<std::unique_ptr<tolk::sim::EthernetInstrument>, 3> m_instruments;
    std::string m_answer;
    std::shared_ptr<scan_testing::ScanScript> m_scans;
};

// After sorting by address the menu works on the instrument shown in the
// row; the serial number typed is cut to what the edit and the packet hold,
// and the instrument is then searched for again.
TEST_F(InstrumentMenuTest, SerialNumberReachesTheInstrumentOfTheSortedRow) {
    ScanDialog dialog(m_remote, 0, 1);
    ShowActive(&dialog);
    Tick();
    ClickHeading(dialog, ScanColumn::Address);
    const Strings addresses = Column(dialog, ScanColumn::Address);
    const std::string target = *std::max_element(addresses.begin(), addresses.end());
    ASSERT_EQ(addresses.front(), target);

    const std::string typed(90, 'K');
    size_t kept = 0;
    tolk::ScopedDialogRunner runner([&](QDialog& shown) {
        auto& serial = dynamic_cast<SerialNumberDialog&>(shown);
        EXPECT_EQ(serial.windowTitle(), "Enter new serial number");
        QTest::keyClicks(serial.Edit(), QString::fromStdString(typed));
        kept = serial.Edit()->text().size();
        Button(serial, res::kOk)->click();
        return serial.result();
    });
    Choose(dialog, 0, res::kSetSerialNumber);

    EXPECT_EQ(kept, 84u);
    const std::string payload = std::string("\x54\x00", 2) + typed.substr(0, 83) + '\0';
    for (const auto& instrument : m_instruments) {
        EXPECT_EQ(Uploads(*instrument),
                  instrument->Address() == target ? Strings{Upload(2, payload)} : Strings{})
            << instrument->Address();
    }
    EXPECT_EQ(m_scans->scans, 2);
    EXPECT_TRUE(dialog.Rows().empty());
    Tick();
    EXPECT_EQ(dialog.Rows().size(), 3u);
}

// A flashing time outside 1 to 600, or no number, keeps the dialog open and
// sends nothing; an accepted one is sent as command 40 and stored. Disable
// sends command 41 without a payload.
TEST_F(InstrumentMenuTest, VisualIdentifyChecksTheTimeAndSendsIt) {
    ScanDialog dialog(m_remote, 0, 0);
    ShowActive(&dialog);
    Tick();
    const tolk::sim::EthernetInstrument& instrument = *m_instruments[1];

    struct Run {
        Strings entries;
        bool ok;  // the last entry is accepted; otherwise the user cancels
    } runs[] = {{{"0", "601", "1x"}, false}, {{"", "30"}, true}};
    for (const Run& run : runs) {
        Strings open;
        tolk::ScopedDialogRunner runner([&](QDialog& shown) {
            auto& visual = dynamic_cast<VisualIdentifyDialog&>(shown);
            for (const std::string& entry : run.entries) {
                visual.Edit()->setText(QString::fromStdString(entry));
                Button(visual, res::kOk)->click();
                open.push_back(visual.isVisible() ? "open" : "closed");
            }
            if (run.ok) return visual.result();
            Button(visual, res::kCancel)->click();
            return visual.result();
        });
        Choose(dialog, 1, res::kEnableVisualIdentify);
        if (run.ok) {
            EXPECT_EQ(open, (Strings{"open", "closed"}));
        } else {
            EXPECT_EQ(open, (Strings{"open", "open", "open"}));
            EXPECT_TRUE(Uploads(instrument).empty());
        }
    }
    EXPECT_EQ(BoxTexts(),
              (Strings{"Please enter an integer between 1 and 600.",
                       "Please enter an integer between 1 and 600.",
                       "Please enter a positive integer.", "Please enter a positive integer."}));
    EXPECT_EQ(GetRegistryInt(kInstrumentsRegistryKey, "VisualIDSecs", 0, 0), 30);

    Choose(dialog, 1, res::kDisableVisualIdentify);
    EXPECT_EQ(Uploads(instrument),
              (Strings{Upload(40, std::string("\x1E\x00\x00\x00", 4)), Upload(41)}));
    EXPECT_TRUE(Uploads(*m_instruments[0]).empty());
    EXPECT_TRUE(Uploads(*m_instruments[2]).empty());
}

using VisualIdentifyDialogTest = RemoteDialogsTest;

// The dialog starts with the stored time when it lies within 1 to 600.
TEST_F(VisualIdentifyDialogTest, StartsWithTheStoredTime) {
    struct Case {
        int stored;
        const char* shown;
    } cases[] = {{0, "10"}, {700, "10"}, {-5, "10"}, {1, "1"}, {600, "600"}, {45, "45"}};
    {
        VisualIdentifyDialog dialog(nullptr);
        EXPECT_EQ(dialog.Edit()->text(), "10");  // nothing stored
    }
    for (const Case& c : cases) {
        SetRegistryInt(kInstrumentsRegistryKey, "VisualIDSecs", c.stored);
        VisualIdentifyDialog dialog(nullptr);
        EXPECT_EQ(dialog.Edit()->text(), c.shown) << c.stored;
    }
}

}  // namespace
