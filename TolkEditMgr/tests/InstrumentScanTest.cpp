// The Active tree that a confirmed scan writes, the module configurations
// of recorded instruments and the six association lists filled from them.
#include <string>
#include <vector>

#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkCommon/tests/FakeScanService.h"
#include "TolkEditMgr/config/ActiveTree.h"
#include "TolkEditMgr/config/AssociationLists.h"
#include "TolkEditMgr/config/ModuleConfigurations.h"
#include "TolkEditMgr/tests/ConfigFixture.h"
#include "TolkRemote/Remote.h"

namespace {

using config_testing::Cfg;
using config_testing::Found;
using config_testing::FoundList;
using config_testing::kGap;
using config_testing::OnBus;
using config_testing::OnNetwork;
using tolk::RegistryValue;

const std::string kActive = kActiveKey;

// Gives each of the six lists a fake combo box. m_lists keeps pointers to the boxes, so m_boxes is
// declared before it and outlives it.
class InstrumentScanTest : public config_testing::ConfigFixture {
protected:
    std::vector<std::string> Items(AssociationLists::List list) const {
        return m_boxes[list].items;
    }
    std::string Selected(AssociationLists::List list) const {
        const FakeComboBox& box = m_boxes[list];
        // A negative selection means that nothing is chosen and yields an empty string, since it
        // cannot serve as an index.
        return box.selection < 0 ? std::string() : box.items[static_cast<size_t>(box.selection)];
    }

    std::array<FakeComboBox, AssociationLists::kListCount> m_boxes;
    AssociationLists m_lists{
        {&m_boxes[0], &m_boxes[1], &m_boxes[2], &m_boxes[3], &m_boxes[4], &m_boxes[5]}};
};

TEST_F(InstrumentScanTest, BusInstrumentsOfOneNameShareANumberedKey) {
    // The first two share a name and so share one key, in which each gets the next number: T-1
    // owns Address1, SN1 and HeadSize1, T-2 the same values ending in 2. Count tells a reader how
    // far the numbers go.
    RebuildActiveTree(FoundList({OnBus("Tamber Pump", "T-1", 4, "Head=225"),
                                 OnBus("Tamber Pump", "T-2", 6, "Version=2"),
                                 OnBus("Corrin Column Heater", "C-1", 8, "Head=50")}));

    const std::string tamber = kActive + "\\Tamber Pump";
    EXPECT_EQ(Text(tamber, "Type"), "IEEE488");
    EXPECT_EQ(Number(tamber, "Count"), 2u);
    EXPECT_EQ(Number(tamber, "Address1"), 4u);
    EXPECT_EQ(Text(tamber, "SN1"), "T-1");
    EXPECT_EQ(Number(tamber, "HeadSize1"), 225u);
    EXPECT_EQ(Number(tamber, "Address2"), 6u);
    EXPECT_EQ(Text(tamber, "SN2"), "T-2");
    // The text of T-2 has no Head entry, so its head size reads as 0 and not as the 225 of the
    // instrument before it.
    EXPECT_EQ(Number(tamber, "HeadSize2"), 0u);
    // Only the Tamber controllers carry a head size.
    EXPECT_EQ(Number(kActive + "\\Corrin Column Heater", "Address1"), 8u);
    EXPECT_FALSE(Stored(kActive + "\\Corrin Column Heater", "HeadSize1"));
}

TEST_F(InstrumentScanTest, ARebuildReplacesTheTreeAndRecordsNetworkInstruments) {
    // A key from an earlier scan. It has to vanish, because the tree describes only what the
    // latest confirmed scan found.
    PutRegistry(kActive + "\\Gone", "Count", RegistryValue::FromDword(1));
    InstrumentInfo serialLine = Found(CommunicationType::Serial, "On a line", "L-1", "3");

    RebuildActiveTree(
        FoundList({OnNetwork("Drevin Vordel", "Drevin", "D-1", "10.0.0.7:8080"),
                   OnNetwork("Drevin Vordel", "Drevin", "D-2", "10.0.0.8"),
                   OnNetwork("Column/Rivok", "Rivok", "R-1", "10.0.0.9"), serialLine}));

    EXPECT_FALSE(KeyExists(kActive + "\\Gone"));
    const std::string drevin = kActive + "\\Drevin Vordel";
    EXPECT_EQ(Text(drevin, "Type"), "Ethernet");
    // The address is stored as found, including a port, since it is what the URL of the
    // instrument's configuration is filled from.
    EXPECT_EQ(Text(drevin, "URL1"), "10.0.0.7:8080");
    EXPECT_EQ(Text(drevin, "SN2"), "D-2");
    EXPECT_EQ(Number(drevin, "Count"), 2u);
    // A slash is an ordinary character in a registry key name; only the backslash separates
    // levels, so this stays one key.
    EXPECT_EQ(Text(kActive + "\\Column/Rivok", "URL1"), "10.0.0.9");
    // Another transport: the key alone.
    EXPECT_TRUE(KeyExists(kActive + "\\On a line"));
    EXPECT_FALSE(Stored(kActive + "\\On a line", "Type"));
}

TEST_F(InstrumentScanTest, NamesThatWouldNotStayOneKeyAreNotRecorded) {
    // Names and types end up as parts of registry paths. A backslash would open a second level,
    // ".." is no plain name, and a control character is refused too. The third entry fails by its
    // type although its name is fine.
    RebuildActiveTree(FoundList({OnBus("a\\b", "1", 4), OnBus("..", "2", 5),
                                 OnNetwork("Pump", "..\\Zolan", "3", "10.0.0.1"),
                                 OnNetwork("Pump\x01", "Drevin", "4", "10.0.0.2")}));
    EXPECT_TRUE(SubKeys(kActive).empty());
    // The refusal comes before any key is created, so not even the first half of "a\b" is left
    // behind.
    EXPECT_FALSE(KeyExists(kActive + "\\a"));
    // A bus instrument carries no type in these records, hence the empty quotes in the log line.
    EXPECT_TRUE(Logged("Config", "Found instrument '..' of type '' is not recorded"));

    // The list filling gets its instruments directly and not through the tree, so it has to make
    // the same check itself before it builds a key from the type.
    m_lists.FillAssociationLists(FoundList({OnNetwork("Pump", "..\\Zolan", "3", "10.0.0.1")}));
    EXPECT_FALSE(KeyExists("Software\\Halvor\\Instruments\\..\\Zolan"));
    EXPECT_EQ(Items(AssociationLists::Pump1), std::vector<std::string>{"<Not Found>"});
}

TEST_F(InstrumentScanTest, FillingRegistersInstrumentsAndListsThemByRow) {
    const FoundList found({
        OnNetwork("Drevin Vordel", "Drevin", "D-1", "10.0.0.7"),
        OnNetwork("Zapper", "Zap", "Z-1", "10.0.0.8"),
        OnNetwork("Second Pump", "Sprite", "S-1", "10.0.0.9"),
        OnNetwork("Column/Rivok", "Rivok", "R-1", "10.0.0.10"),
        OnBus("Tamber Pump", "T-1", 4, "Head=100"),
        OnBus("Corrin Column Heater", "C-1", 8),
        OnBus("Pexin", "?", 9),
    });
    // With the value 2, Sprite shows up in the second pump list only, as the three pump
    // expectations below make visible. It is set before filling, because a type without this value
    // is given 0.
    PutRegistry("Software\\Halvor\\Instruments\\Sprite", "Tolk", RegistryValue::FromDword(2));
    // The tree is written before the lists are filled, since the bus instruments are listed from
    // it.
    RebuildActiveTree(found);

    m_lists.FillAssociationLists(found);

    // Module configurations: by serial number, and by address for "?".
    EXPECT_EQ(Text(Cfg("Drevin_1"), "URL"), "10.0.0.7");
    EXPECT_EQ(Text(Cfg("Drevin_1"), "Model"), "Drevin");
    // A configuration has either a URL or a bus address; the network instrument must not get both.
    EXPECT_FALSE(Stored(Cfg("Drevin_1"), "Address"));
    EXPECT_EQ(Text(Cfg("Tamber_1"), "SN"), "T-1");
    EXPECT_EQ(Number(Cfg("Tamber_1"), "Address"), 4u);
    EXPECT_EQ(Text(Cfg("Pexin_1"), "SN"), "?");
    EXPECT_EQ(Number(Cfg("Pexin_1"), "Address"), 9u);
    // A type without Tolk gets Tolk 0 and joins no pump list; Drevin needs none.
    EXPECT_EQ(Number("Software\\Halvor\\Instruments\\Zap", "Tolk"), 0u);
    EXPECT_FALSE(KeyExists("Software\\Halvor\\Instruments\\Drevin"));

    // An entry is the visible text, a gap, and then the name of the module configuration. That
    // tail ties a choice in the list to the configuration.
    const std::string drevin = "Drevin SN D-1" + kGap + "Drevin_1";
    const std::string tamber = "Tamber SN T-1" + kGap + "Tamber_1";
    const std::string sprite = "Sprite SN S-1" + kGap + "Sprite_1";
    EXPECT_EQ(Items(AssociationLists::Pump1), (std::vector<std::string>{drevin, tamber}));
    // In these pump lists the network instruments stand before the bus ones, so Sprite comes in
    // between Drevin and Tamber.
    EXPECT_EQ(Items(AssociationLists::Pump2), (std::vector<std::string>{drevin, sprite, tamber}));
    EXPECT_EQ(Items(AssociationLists::Pump3), (std::vector<std::string>{drevin, tamber}));
    // With no earlier choice to keep, the first entry is selected.
    EXPECT_EQ(Selected(AssociationLists::Pump1), drevin);
    EXPECT_EQ(Items(AssociationLists::Organizer),
              std::vector<std::string>{"Rivok SN R-1" + kGap + "Rivok_1"});
    EXPECT_EQ(Items(AssociationLists::Heater),
              std::vector<std::string>{"Corrin SN C-1" + kGap + "Corrin_1"});
    // A serial number of "?" identifies nothing, so the entry shows the bus address instead.
    EXPECT_EQ(Items(AssociationLists::Pexin),
              std::vector<std::string>{"Pexin @ 9" + kGap + "Pexin_1"});
    // Only network instruments that joined a list are named here: Zapper is missing, and so are
    // the bus instruments.
    EXPECT_EQ(m_lists.NetworkConfigurationNames(),
              (std::vector<std::string>{"Drevin_1", "Sprite_1", "Rivok_1"}));

    // Filling again keeps each list's selection.
    m_boxes[AssociationLists::Pump2].SetCurrentSelection(2);
    m_boxes[AssociationLists::Heater].SetCurrentSelection(0);
    m_lists.FillAssociationLists(found);
    EXPECT_EQ(Selected(AssociationLists::Pump2), tamber);
    EXPECT_EQ(Items(AssociationLists::Pump2).size(), 3u);
    EXPECT_EQ(Selected(AssociationLists::Heater), "Corrin SN C-1" + kGap + "Corrin_1");
}

// Guards against an entry that names another instrument's configuration:
// the hidden tail of a bus instrument once was the number of its Address<n>
// in the Active tree, which a later scan in another order gives to another
// instrument, so choosing T-2 stored T-1's configuration.
TEST_F(InstrumentScanTest, ARescanInAnotherOrderKeepsEachInstrumentsConfiguration) {
    RebuildActiveTree(FoundList({OnBus("Tamber Pump", "T-1", 4), OnBus("Tamber Pump", "T-2", 6)}));
    // No found instruments are passed in, so what appears in the list can only come from the
    // Active tree just rebuilt.
    m_lists.FillAssociationLists(FoundList({}));
    const std::string t1 = "Tamber SN T-1" + kGap + "Tamber_1";
    const std::string t2 = "Tamber SN T-2" + kGap + "Tamber_2";
    EXPECT_EQ(Items(AssociationLists::Pump1), (std::vector<std::string>{t1, t2}));

    // T-1 is gone, T-2 answers first, a new T-3 second.
    RebuildActiveTree(FoundList({OnBus("Tamber Pump", "T-2", 6), OnBus("Tamber Pump", "T-3", 7)}));
    m_lists.FillAssociationLists(FoundList({}));
    EXPECT_EQ(Items(AssociationLists::Pump1),
              (std::vector<std::string>{t2, "Tamber SN T-3" + kGap + "Tamber_3"}));
    EXPECT_EQ(Text(Cfg("Tamber_3"), "SN"), "T-3");
    // The configuration of the absent T-1 is kept, so T-3 gets the new number 3, and T-1 would
    // find its own settings again.
    EXPECT_EQ(Text(Cfg("Tamber_1"), "SN"), "T-1");
}

TEST_F(InstrumentScanTest, ABusInstrumentWithoutSerialIsListedByItsConfiguredAddress) {
    RebuildActiveTree(FoundList({OnBus("Tamber Pump", "?", 5), OnBus("Tamber Pump", "", 6)}));
    FakeComboBox& list = m_boxes[0];

    // At this point no configuration holds address 5, so the instrument with "?" cannot be tied to
    // one and is left out of the list.
    m_lists.AddAssociationItems(list, "Tamber Pump", "Tamber", true, 0);
    // An empty serial number is one all the same.
    EXPECT_EQ(list.items, (std::vector<std::string>{"Tamber SN " + kGap + "Tamber_2"}));

    // Now address 5 leads to Tamber_3, even though that configuration also has a URL, and the
    // instrument appears. The second call replaces the items of the first.
    PutRegistry(Cfg("Tamber_3"), "Address", RegistryValue::FromDword(5));
    PutRegistry(Cfg("Tamber_3"), "URL", RegistryValue::FromString("elsewhere"));
    m_lists.AddAssociationItems(list, "Tamber Pump", "Tamber", true, 0);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Tamber @ 5" + kGap + "Tamber_3",
                                                    "Tamber SN " + kGap + "Tamber_2"}));
    // Lookups write no Address beside a URL, nor into other configurations.
    EXPECT_EQ(FindConfigByAddress("Tamber", 7), "");
    // A configuration with a URL but no Address is the tempting case: a lookup that filled in the
    // missing value would turn a network configuration into one for the bus.
    PutRegistry(Cfg("Tamber_1"), "URL", RegistryValue::FromString("10.0.0.1"));
    EXPECT_EQ(FindConfigByAddress("Tamber", 7), "");
    EXPECT_FALSE(Stored(Cfg("Tamber_1"), "Address"));

    // Another name, or no Active tree at all: "<Not Found>", selected.
    m_lists.AddAssociationItems(list, "tamber pump", "Tamber", true, 3);
    EXPECT_EQ(list.items, std::vector<std::string>{"<Not Found>"});
    EXPECT_EQ(list.selection, 0);
}

// A usable serial number is searched first; "?" or an empty one is matched by address instead,
// even if that configuration has a serial, as Tamber_1 with "A" at address 7. If nothing matches,
// the lowest number that is free or has no serial is taken: with 1 and 3 in use it is 2, with 1 to
// 8 all in use it is 9.
TEST_F(InstrumentScanTest, ModuleConfigurationsAreReusedOrNumbered) {
    struct Existing {
        int number;
        const char* serial;  // null: no SN value
        int address;         // -1: no Address value
    };
    struct Case {
        const char* what;
        std::vector<Existing> existing;
        const char* serial;
        const char* url;  // null: on the bus
        int address;
        const char* expected;
    } cases[] = {
        {"by serial", {{1, "A", -1}, {2, "B", 3}}, "B", "10.0.0.2", 0, "Tamber_2"},
        {"by address", {{1, "A", 3}, {2, "", 5}}, "?", nullptr, 5, "Tamber_2"},
        {"empty serial by address", {{1, "A", 7}}, "", nullptr, 7, "Tamber_1"},
        {"first without serial",
         {{1, "A", 1}, {2, "", 2}, {3, "C", 3}},
         "N",
         nullptr,
         9,
         "Tamber_2"},
        {"first missing", {{1, "A", 1}, {3, "C", 3}}, "N", nullptr, 9, "Tamber_2"},
        {"missing SN counts as empty", {{1, nullptr, 1}}, "N", nullptr, 9, "Tamber_1"},
        {"all taken",
         {{1, "A", 1},
          {2, "B", 1},
          {3, "C", 1},
          {4, "D", 1},
          {5, "E", 1},
          {6, "F", 1},
          {7, "G", 1},
          {8, "H", 1}},
         "N",
         nullptr,
         9,
         "Tamber_9"},
    };
    for (const Case& c : cases) {
        tolk::RegistryKey root;
        // Creating the root makes sure it can be opened even before anything was stored below it.
        // All cases run in one test and share the registry, so the keys of the case before are
        // removed first.
        ASSERT_EQ(tolk::RegistryKey::Create(kZolanConfigurationsKey, root),
                  tolk::RegistryStatus::Ok);
        for (int n = 1; n <= 9; ++n) root.DeleteSubKeyTree("Tamber_" + std::to_string(n));
        for (const Existing& e : c.existing) {
            const std::string key = Cfg("Tamber_" + std::to_string(e.number));
            // The Name value creates the key whatever SN or Address the case leaves out, so
            // "missing SN" differs from a missing key.
            PutRegistry(key, "Name", RegistryValue::FromString("kept"));
            if (e.serial) PutRegistry(key, "SN", RegistryValue::FromString(e.serial));
            if (e.address >= 0) PutRegistry(key, "Address", RegistryValue::FromDword(e.address));
        }

        // An empty optional stands for an instrument on the bus, whose address then counts; with a
        // URL the address is not stored.
        StoreModuleConfiguration("Tamber", c.serial,
                                 c.url ? std::optional<std::string>(c.url) : std::nullopt,
                                 c.address);

        const std::string key = Cfg(c.expected);
        EXPECT_EQ(Text(key, "Model"), "Tamber") << c.what;
        if (c.url) {
            EXPECT_EQ(Text(key, "URL"), c.url) << c.what;
            // In the first case Tamber_2 held address 3 before. Storing the URL has to remove it,
            // or the configuration would describe two connections at once.
            EXPECT_FALSE(Stored(key, "Address")) << c.what;
        } else {
            EXPECT_EQ(Number(key, "Address"), static_cast<uint32_t>(c.address)) << c.what;
            EXPECT_FALSE(Stored(key, "URL")) << c.what;
        }
        // Without a usable serial number there is none to expect, and the case is then judged by
        // model and address alone.
        if (std::string(c.serial) != "?" && *c.serial) {
            EXPECT_EQ(Text(key, "SN"), c.serial) << c.what;
        }
    }
}

// The whole way from the instrument-scan service: the silent scan at opening
// leaves the Active tree alone, the Scan button's confirmed search rebuilds
// it, a cancelled one keeps it, and the lists are filled either way.
TEST_F(InstrumentScanTest, ScansGoThroughTheRemoteAndItsSearchDialog) {
    const char* first =
        "<HalvorInstruments><Instrument><Name>Drevin Vordel</Name><ShortName>Drevin</ShortName>"
        "<Address>10.0.0.7</Address><SerialNumber>D-1</SerialNumber></Instrument>"
        "</HalvorInstruments>";
    const char* second =
        "<HalvorInstruments><Instrument><Name>Drevin Vordel</Name><ShortName>Drevin</ShortName>"
        "<Address>10.0.0.8</Address><SerialNumber>D-2</SerialNumber></Instrument>"
        "</HalvorInstruments>";
    // One answer for each search that really runs: the silent scan, the confirmed one and the
    // cancelled one. The request that is barred from searching uses none, so its place in the
    // sequence matters.
    scan_testing::InstallScanService({first, first, second});
    Remote remote;

    ScanSilently(remote);
    // The silent scan does find the instrument and the remote counts it; only the writing to the
    // registry is held back.
    EXPECT_EQ(remote.GetInstrumentCount(), 1);
    EXPECT_FALSE(KeyExists(kActive));

    EXPECT_FALSE(ScanOnRequest(remote, 2));  // client option bit 1: no search
    EXPECT_FALSE(KeyExists(kActive));

    EXPECT_TRUE(ScanOnRequest(remote, 0));
    EXPECT_EQ(Text(kActive + "\\Drevin Vordel", "SN1"), "D-1");
    // Tree first, then lists: the entry is built from the confirmed tree together with what the
    // remote reports.
    m_lists.FillAssociationLists(RemoteFoundInstruments(remote));
    const std::string d1 = "Drevin SN D-1" + kGap + "Drevin_1";
    EXPECT_EQ(Items(AssociationLists::Pump3), std::vector<std::string>{d1});

    // The user cancels the next search: the tree stays and the lists refill
    // from it.
    Remote::SearchDialog previous = Remote::SetSearchDialog([](Remote& searching, int, int) {
        searching.SetUserAction(Remote::UserActionCancel);
        return -1;
    });
    // Emptied first, so that the entry seen afterwards must come from the refill and not from the
    // earlier one.
    m_boxes[AssociationLists::Pump3].ResetContent();
    EXPECT_FALSE(ScanOnRequest(remote, 0));
    m_lists.FillAssociationLists(RemoteFoundInstruments(remote));
    Remote::SetSearchDialog(previous);

    EXPECT_EQ(Text(kActive + "\\Drevin Vordel", "SN1"), "D-1");
    EXPECT_FALSE(Stored(kActive + "\\Drevin Vordel", "SN2"));
    // The cancelled search had already received D-2, but neither the tree nor the list takes it
    // over.
    EXPECT_EQ(Items(AssociationLists::Pump3), std::vector<std::string>{d1});
    // The remote itself does hold the newer answer. This shows that the service was really asked
    // the third time and that the old list entry does not come from a search that never ran.
    EXPECT_EQ(remote.GetInstrument(0).address, "10.0.0.8");
}

}  // namespace
