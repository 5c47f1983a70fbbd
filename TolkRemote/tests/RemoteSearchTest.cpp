// The process-wide table of found instruments and the search settings.
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/testsupport/TolkTest.h"
#include "Simulators/ethernet/EthernetInstrument.h"
#include "Simulators/gpibbus/TestBus.h"
#include "TolkCommon/tests/FakeScanService.h"
#include "TolkRemote/Remote.h"

namespace {

// Opens two inherited members to the tests: AddInstrument fills the table without a scan, and
// BusScanRunning lets SetUp wait for the scan in the background.
class SearchingRemote : public Remote {
public:
    using Remote::AddInstrument;
    using Remote::BusScanRunning;
};

// The name is cut to fit its fixed array and always ends in a zero; the address is a string and is
// kept whole.
InstrumentInfo Entry(const std::string& address, const char* name,
                     CommunicationType type = CommunicationType::Ethernet) {
    InstrumentInfo entry;
    entry.address = address;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.communicationType = type;
    return entry;
}

class RemoteSearchTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        // The table belongs to the process, so entries of an earlier test would still be in it. A
        // search empties it, and each test starts from a count of 0.
        m_search.FindInstruments(1, 0);
        // Its bus scan, on no bus, ends before a test puts one up.
        AdvanceUntil([this] { return !m_search.BusScanRunning(); });
    }

    SearchingRemote m_search;
};

TEST_F(RemoteSearchTest, SettingsStartAsDocumented) {
    // SetUp has already run a search that found nothing, so these values also show that such a
    // search leaves selection and user action alone.
    EXPECT_EQ(m_search.GetSelection(), -1);
    EXPECT_EQ(m_search.GetUserActionFromScan(), Remote::UserActionNone);
    m_search.SetUserAction(Remote::UserActionCancel);
    EXPECT_EQ(m_search.GetUserActionFromScan(), Remote::UserActionCancel);
    EXPECT_EQ(m_search.GetInstrumentCount(), 0);
}

// The Ethernet instruments the scan service answers, each one listed, the
// table emptied by every search.
TEST_F(RemoteSearchTest, SearchListsWhatTheScanServiceFinds) {
    // Longer than the name field on purpose: 83 of the 100 characters are kept.
    const std::string longName(100, 'N');
    const std::string answer =
        "<HalvorInstruments>"
        "<Instrument><Name>" +
        longName +
        "</Name><ShortName>Ixtal</ShortName><ID>7</ID>"
        "<Address>192.168.1.20</Address><SerialNumber>SN-1</SerialNumber>"
        "<Version>2.1</Version></Instrument>"
        "<Instrument><Name>Twin</Name><Address>192.168.1.20</Address></Instrument>"
        "</HalvorInstruments>";
    // One answer for each of the three searches below: twice the same two instruments, then none.
    auto script =
        scan_testing::InstallScanService({answer.c_str(), answer.c_str(), "<HalvorInstruments/>"});
    // This entry has to vanish with the first search; otherwise the count would be 3.
    m_search.AddInstrument(Entry("10.0.0.9", "from before"), false);

    // A search returns 0 whatever it found. The number of entries comes from GetInstrumentCount,
    // or from a call whose first argument is 0.
    EXPECT_EQ(m_search.FindInstruments(1, 1), 0);
    EXPECT_EQ(script->scans, 1);
    ASSERT_EQ(m_search.GetInstrumentCount(), 2);
    const InstrumentInfo& first = m_search.GetInstrument(0);
    EXPECT_EQ(std::string(first.name), longName.substr(0, 83));
    EXPECT_STREQ(first.version, "2.1");
    EXPECT_STREQ(first.serialNumber, "SN-1");
    EXPECT_EQ(first.shortName, "Ixtal");
    EXPECT_EQ(first.identifier, "7");
    EXPECT_EQ(first.address, "192.168.1.20");
    EXPECT_EQ(first.communicationType, CommunicationType::Ethernet);
    // Both instruments have the same address and both are listed: the rule of one entry per
    // address that AddInstrument keeps when not forced does not thin out a scan's answer.
    EXPECT_EQ(m_search.GetInstrument(1).address, "192.168.1.20");
    EXPECT_EQ(m_search.GetUserActionFromScan(), Remote::UserActionOK);

    // Counting does not search; a new search lists the new answer alone.
    EXPECT_EQ(m_search.FindInstruments(0, 0), 2);
    EXPECT_EQ(script->scans, 1);
    // The same two instruments are answered again. The count stays 2 instead of growing to 4,
    // because the table was emptied first.
    EXPECT_EQ(m_search.FindInstruments(1, 0), 0);
    EXPECT_EQ(m_search.GetInstrumentCount(), 2);
    // An empty answer leaves the action as it was.
    m_search.SetUserAction(Remote::UserActionCancel);
    EXPECT_EQ(m_search.FindInstruments(1, 0), 0);
    EXPECT_EQ(m_search.GetInstrumentCount(), 0);
    EXPECT_EQ(m_search.GetUserActionFromScan(), Remote::UserActionCancel);
}

// A process without dialogs searches as without one; with a dialog
// installed, the search runs it with the Remote's settings and keeps its
// answer.
TEST_F(RemoteSearchTest, SearchRunsTheInstalledDialog) {
    auto script = scan_testing::InstallScanService(
        {"<HalvorInstruments><I><Address>10.0.0.7</Address></I></HalvorInstruments>"});
    // A selection beyond the single entry found, to show that without a dialog the search neither
    // checks nor resets it.
    m_search.SetSelection(4);
    EXPECT_EQ(m_search.FindInstruments(1, 1), 0);
    EXPECT_EQ(m_search.GetInstrumentCount(), 1);
    EXPECT_EQ(m_search.GetSelection(), 4);

    struct Call {
        int count;
        int autoClose;
        int wantUserSelection;
    };
    // The dialog's calls are recorded here and checked at the end, when the number of calls is
    // known too.
    std::vector<Call> calls;
    // The dialog is set for the whole process and the lambda refers to the local `calls`, so the
    // previous one must be put back before this test returns. The checks in between are EXPECTs,
    // which do not leave the function early.
    Remote::SearchDialog previous =
        Remote::SetSearchDialog([&calls](Remote& remote, int autoClose, int wantUserSelection) {
            calls.push_back({remote.GetInstrumentCount(), autoClose, wantUserSelection});
            remote.SetUserAction(Remote::UserActionCancel);
            return -1;
        });
    m_search.AutoCloseScanningDialog(1);
    m_search.WantUserSelection(0);
    EXPECT_EQ(m_search.FindInstruments(1, 1), 0);
    // The selection is now what the dialog returned, -1 in place of the 4 set above.
    EXPECT_EQ(m_search.GetSelection(), -1);
    EXPECT_EQ(m_search.GetUserActionFromScan(), Remote::UserActionCancel);
    // Neither this search, whose second argument is 0, nor the count after it may open the dialog;
    // the single recorded call proves both.
    EXPECT_EQ(m_search.FindInstruments(1, 0), 0);
    EXPECT_EQ(m_search.FindInstruments(0, 1), 1);
    Remote::SetSearchDialog(previous);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 1);  // the Ethernet scan is done before the dialog
    EXPECT_EQ(calls[0].autoClose, 1);
    EXPECT_EQ(calls[0].wantUserSelection, 0);
}

TEST_F(RemoteSearchTest, TableKeepsOneEntryPerAddressUnlessForced) {
    m_search.AddInstrument(Entry("10.0.0.5", "Pexin"), false);
    m_search.AddInstrument(Entry("10.0.0.5", "again"), false);
    m_search.AddInstrument(Entry("10.0.0.50", "prefix differs"), false);
    m_search.AddInstrument(Entry("10.0.0.5", "Fennick Binary HPLC Pump"), true);
    EXPECT_EQ(m_search.FindInstruments(0, 1), 3);
    // The static counter agrees with what the call returned.
    EXPECT_EQ(Remote::instrumentCount.load(), 3);
    EXPECT_STREQ(m_search.GetInstrument(0).name, "Pexin");
    EXPECT_STREQ(m_search.GetInstrument(1).name, "prefix differs");
    EXPECT_STREQ(m_search.GetInstrument(2).name, "Fennick Binary HPLC Pump");
    // Out of range: an empty entry.
    EXPECT_EQ(m_search.GetInstrument(3).address, "");
    EXPECT_EQ(m_search.GetInstrument(-1).address, "");

    // The table is shared by every Remote of the process.
    Remote other;
    EXPECT_EQ(other.GetInstrumentCount(), 3);
    // A search through one Remote empties the table for the others as well, as the next line sees
    // through m_search.
    EXPECT_EQ(other.FindInstruments(1, 0), 0);
    EXPECT_EQ(m_search.GetInstrumentCount(), 0);
}

TEST_F(RemoteSearchTest, TableHoldsAHundredInstruments) {
    // The addresses are all different, so only the limit can turn an entry away. The five adds
    // past it are dropped and the earlier entries stay: the last one is still \"99\".
    for (int i = 0; i < Remote::kMaxInstruments + 5; ++i) {
        m_search.AddInstrument(Entry(std::to_string(i), "GPIB", CommunicationType::Gpib), false);
    }
    EXPECT_EQ(m_search.GetInstrumentCount(), Remote::kMaxInstruments);
    EXPECT_EQ(m_search.GetInstrument(Remote::kMaxInstruments - 1).address, "99");
}

// One Remote is connected to a bus entry and then to an Ethernet entry. Connect takes type and
// address from the entry each time, so no SetCommunicationType or SetAddress is needed before the
// exchanges.
TEST_F(RemoteSearchTest, ConnectAddressesTheEntry) {
    tolk::sim::TestBus bus;
    auto device = bus.AddScriptedDevice(12);
    device->On("ID", "ID,Pexin");
    Remote remote;
    remote.SetBaudRate(9600);
    remote.Connect(Entry("12", "Pexin", CommunicationType::Gpib));
    EXPECT_EQ(remote.GetCommunicationType(), CommunicationType::Gpib);
    // The entry holds its address as text; for the bus, \"12\" becomes the number 12.
    EXPECT_EQ(remote.GetGpibAddress(), 12);
    EXPECT_EQ(device->InterfaceClears(), 1);
    EXPECT_EQ(remote.SendASCII("ID", 2), 1);
    char reply[16];
    // One byte less than the array is asked for, which leaves room for the closing zero that the
    // comparison needs.
    EXPECT_EQ(remote.ReceiveASCII(reply, 15), 1);
    EXPECT_STREQ(reply, "ID,Pexin");

    tolk::sim::EthernetInstrument instrument;
    // The switch happens on a Remote still connected to the bus, without a Close in between.
    remote.Connect(Entry(instrument.Address(), "Ixtal"));
    EXPECT_EQ(remote.GetCommunicationType(), CommunicationType::Ethernet);
    EXPECT_EQ(remote.GetAddress(), instrument.Address());
    EXPECT_EQ(remote.SendCommand(21), 6);
    // The upload and the fetch of that one command; connecting added no request.
    EXPECT_EQ(instrument.Requests().size(), 2u);
}

}  // namespace
