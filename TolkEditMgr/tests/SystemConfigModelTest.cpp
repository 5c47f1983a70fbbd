// The configuration dialog's rules without a window: the rows' boxes and
// enabled states, the systems, the "..." buttons, what OK writes and when,
// and what a Scan leaves behind. The lists are fakes filled from an Active
// tree of bus instruments (and network instruments of a fake scan service).
#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkCommon/tests/FakeScanService.h"
#include "TolkEditMgr/config/PexinModuleForm.h"
#include "TolkEditMgr/config/SystemConfigModel.h"
#include "TolkEditMgr/tests/ConfigDialogFixture.h"
#include "TolkInstr/server/VordelInstrStatusArea.h"
#include "TolkInstr/server/ZolanClass.h"

namespace {

using config_testing::Cfg;
using config_testing::FoundList;
using config_testing::kGap;
using config_testing::kNoSearchDialog;
using config_testing::OnBus;
using tolk::RegistryValue;
using Model = SystemConfigModel;

// OnOK shows this text once it has written a change. An OK that stores nothing but the active
// system shows no message, so tests can tell the two outcomes apart by it.
const std::string kResetMessage = "Please RESET COMMUNICATIONS for changes to take effect.";
// Entries as the pump list shows them: the instrument with its serial number, kGap, then the
// configuration key. OK stores only the part after the gap, so choosing kT1 puts Tamber_1 into the
// registry.
const std::string kT1 = "Tamber SN T-1" + kGap + "Tamber_1";
const std::string kT2 = "Tamber SN T-2" + kGap + "Tamber_2";

// Holds six fake list boxes and the model that works on them. A test calls Open, acts through the
// model or Choose, and then looks at the row states, the boxes, the registry and the messages.
class SystemConfigModelTest : public config_testing::ConfigDialogFixture {
protected:
    // The model has to go before the base fixture cleans up, because its end still has effects:
    // the servers stay suspended until the model is destroyed.
    void TearDown() override {
        Close();
        ConfigDialogFixture::TearDown();
    }
    // Destroys the model, as the dialog's end does.
    void Close() { m_model.reset(); }

    // May be called again within a test. The new model is built first and the assignment then
    // destroys the old one, so a reference from an earlier Open is no longer valid. The default
    // option keeps Scan from searching; a test that needs a real scan passes 0.
    Model& Open(int systemCount, int clientOptions = kNoSearchDialog) {
        m_model = std::make_unique<Model>(
            clientOptions, systemCount,
            std::array<tolk::ComboBoxControl*, AssociationLists::kListCount>{
                &boxes[0], &boxes[1], &boxes[2], &boxes[3], &boxes[4], &boxes[5]});
        m_model->OnInitDialog();
        return *m_model;
    }
    // Chooses the list entry that begins with `prefix`, as the user would.
    void Choose(int row, const std::string& prefix) {
        // Selecting in the box and telling the model are two steps here, since no window passes
        // the notification on. ASSERT_GE leaves only this function when no entry begins with the
        // prefix; the test itself goes on.
        ASSERT_GE(boxes[static_cast<size_t>(row)].SelectString(prefix), 0) << prefix;
        // The LuskA list holds modules instead of pumps and has a handler of its own, which takes
        // no row.
        if (row == Model::LuskA) {
            m_model->OnPexinListChanged();
        } else {
            m_model->OnPumpListChanged(row);
        }
    }
    // No selection is the index -1, which must not reach the array; it gives an empty text
    // instead.
    std::string Selected(int row) const {
        const FakeComboBox& box = boxes[static_cast<size_t>(row)];
        return box.selection < 0 ? "" : box.items[static_cast<size_t>(box.selection)];
    }
    // System 1 as the registry holds it after an earlier OK: pump 1 on T-1.
    static void ConfigureTamberSystem() {
        PutRegistry(Cfg("Vordel_1\\Vordel1"), "", RegistryValue::FromString("Tamber_1"));
    }
    // Gives the whole registry as one text, so that comparing two of them shows every write,
    // including one that a test would not think to look for.
    static std::string RegistryText() {
        std::string text;
        tolk::ReadWholeFile(tolk::RegistryFilePath(), text);
        return text;
    }

    // Indexed by row. The model gets pointers to these boxes, so they are declared before it:
    // members are destroyed in reverse order and the model goes first.
    std::array<FakeComboBox, AssociationLists::kListCount> boxes;

private:
    // Private, so that the tests, which derive from this class, reach the model only through Open
    // and Close.
    std::unique_ptr<Model> m_model;
};

// Key names count the systems from 1, the records and radio buttons from 0: Vordel_3 belongs to
// Records()[2].
TEST_F(SystemConfigModelTest, OneSystemShowsSystemOneYetLoadsAllFourAndWritesOne) {
    Model& model = Open(1);
    EXPECT_FALSE(model.ShowsSystemChoice());
    EXPECT_EQ(model.CurrentSystem(), 0);
    EXPECT_EQ(model.CheckedRadio(), 0);
    EXPECT_EQ(Number(kHostKey, "MultiPumps"), 1u);
    EXPECT_EQ(model.LoadedSystemCount(), 1);
    // All four systems read Drevin_1 for pump 1 after opening, though the pump list checked below
    // has no such entry.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Text(Cfg("Vordel_" + std::to_string(n) + "\\Vordel1"), ""), "Drevin_1") << n;
        EXPECT_EQ(model.Records()[static_cast<size_t>(n - 1)].systemIndex, n - 1);
    }
    // The number at the end of a key starts again for each type of instrument: the second Tamber
    // is Tamber_2, the first Sallevo is Sallevo_1.
    EXPECT_EQ(boxes[Model::Pump1].items,
              (std::vector<std::string>{kT1, kT2, "Sallevo SN S-1" + kGap + "Sallevo_1",
                                        "Fennick SN F-1" + kGap + "Fennick_1"}));
    // A system that is not in use is not written, whatever the record holds.
    tolk::RegistryKey root;
    ASSERT_EQ(tolk::RegistryKey::Open(kZolanConfigurationsKey, root), tolk::RegistryStatus::Ok);
    // Vordel_2 exists after opening, as the loop above has shown. Only with the key removed does
    // its absence after OK prove that OK did not write it.
    root.DeleteSubKeyTree("Vordel_2");

    model.OnBoxClicked(Model::Pump2, true);
    Choose(Model::Pump2, "Tamber SN T-2");
    model.SetName(Model::Pump2, "Regeneration A");
    EXPECT_TRUE(model.OnOK());

    // Pump 1 was not touched. Its stored Drevin_1 is not in the list, so the row stands on the
    // first entry and OK stores that one. Pump 2's name goes to the key of its instrument,
    // Tamber_2, and not to the pump's own key.
    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel1"), ""), "Tamber_1");
    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel2"), ""), "Tamber_2");
    EXPECT_EQ(Text(Cfg("Tamber_2"), "Name"), "Regeneration A");
    EXPECT_FALSE(KeyExists(Cfg("Vordel_2")));
    // ActiveSystem counts from 0 as the radio buttons do, so system 1 is stored as 0.
    EXPECT_EQ(Number(Cfg(""), "ActiveSystem"), 0u);
    EXPECT_EQ(Number(kZolanKey, kConfigChangedValue), 1u);
    EXPECT_EQ(messages, std::vector<std::string>{kResetMessage});
}

// Pump 1 cannot be switched off: its box is checked and disabled. Pump 3 depends on pump 2, and
// LuskB and LuskC depend on LuskA. A row that goes off takes the rows depending on it along.
TEST_F(SystemConfigModelTest, PumpRowsSwitchOffInOrderAndLuskBAndCNeedLuskA) {
    Model& model = Open(4);
    EXPECT_TRUE(model.ShowsSystemChoice());
    EXPECT_TRUE(model.State(Model::Pump1).checked);
    EXPECT_FALSE(model.State(Model::Pump1).boxEnabled);
    EXPECT_TRUE(model.State(Model::Pump2).boxEnabled);
    EXPECT_FALSE(model.State(Model::Pump3).boxEnabled);
    EXPECT_FALSE(model.State(Model::Pump2).nameEnabled);

    model.OnBoxClicked(Model::Pump2, true);
    model.OnBoxClicked(Model::Pump3, true);
    EXPECT_TRUE(model.State(Model::Pump3).listEnabled);
    // Pump 3 is on at this point. It must lose its check mark and not just its enabled state, or a
    // third pump would stay chosen without a second.
    model.OnBoxClicked(Model::Pump2, false);
    for (int row : {Model::Pump2, Model::Pump3}) {
        const Model::RowState& state = model.State(row);
        EXPECT_FALSE(state.checked) << row;
        EXPECT_FALSE(state.nameEnabled || state.listEnabled || state.buttonEnabled) << row;
    }
    EXPECT_FALSE(model.State(Model::Pump3).boxEnabled);
    // Switching pump 2 on again only frees the box of pump 3. Its earlier check mark does not come
    // back.
    model.OnBoxClicked(Model::Pump2, true);
    EXPECT_TRUE(model.State(Model::Pump3).boxEnabled);
    EXPECT_FALSE(model.State(Model::Pump3).checked);
    EXPECT_FALSE(model.State(Model::Pump3).nameEnabled);

    EXPECT_FALSE(model.State(Model::LuskB).boxEnabled);
    model.OnBoxClicked(Model::LuskA, true);
    EXPECT_TRUE(model.State(Model::LuskB).boxEnabled);
    model.OnBoxClicked(Model::LuskB, true);
    model.OnBoxClicked(Model::LuskC, true);
    EXPECT_TRUE(model.State(Model::LuskC).nameEnabled);
    model.OnBoxClicked(Model::LuskA, false);
    for (int row : {Model::LuskB, Model::LuskC}) {
        EXPECT_FALSE(model.State(row).checked) << row;
        EXPECT_FALSE(model.State(row).boxEnabled) << row;
        EXPECT_FALSE(model.State(row).nameEnabled) << row;
    }
    EXPECT_FALSE(model.State(Model::LuskA).listEnabled);
    // Organizer and Heater stay available although LuskA is off, since they do not depend on it.
    EXPECT_TRUE(model.State(Model::Organizer).boxEnabled);
    EXPECT_TRUE(model.State(Model::Heater).boxEnabled);
}

// Moving between systems is no change in itself, so Changed stays false, no message appears and
// the changed flag is not written.
TEST_F(SystemConfigModelTest, OkWithoutAChangeWritesOnlyTheActiveSystem) {
    ConfigureTamberSystem();
    PutRegistry(Cfg("Vordel_3\\Vordel1"), "", RegistryValue::FromString("Tamber_2"));
    Model& model = Open(4);
    EXPECT_EQ(Selected(Model::Pump1), kT1);
    // Radio buttons count from 0, so 2 is the system stored under Vordel_3, whose pump 1 is on
    // T-2.
    model.OnRadioClicked(2);
    EXPECT_EQ(Selected(Model::Pump1), kT2);
    // Taken after opening, because filling the lists writes to the registry too; a text from
    // before Open could differ for that reason alone.
    const std::string before = RegistryText();

    EXPECT_TRUE(model.OnOK());
    EXPECT_FALSE(model.Changed());
    EXPECT_EQ(Number(Cfg(""), "ActiveSystem"), 2u);
    std::string after = RegistryText();
    const size_t line = after.find("\"ActiveSystem\"=dword:00000002\n");
    ASSERT_NE(line, std::string::npos) << after;
    // Cuts out the one line that may differ. The + 1 takes its line end along, as find gives the
    // position of that character; without it an empty line would remain and the texts would not
    // match.
    after.erase(line, after.find('\n', line) + 1 - line);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SystemConfigModelTest, AFailedCheckKeepsTheEditsAndTheNextOkChecksAgain) {
    const std::string settings = Home() + "/Settings/TessanSettings.xml";
    ASSERT_TRUE(tolk::EnsureFolder(Home() + "/Settings"));
    // An OK that writes a change removes the Config element from this file and keeps its neighbour
    // Size. The file is read back after the second OK.
    WriteFile(settings,
              "<Settings><Forms><System_none><Config Layout='2'/><Size/></System_none>"
              "</Forms></Settings>");
    PutRegistry("Software\\Halvor\\Instruments", "HTMLDirectory",
                RegistryValue::FromString(Home() + "/html"));
    Model& model = Open(1);
    model.OnBoxClicked(Model::Pump2, true);
    model.SetName(Model::Pump2, "Second");
    // Pump 1 already stands on T-1, the first entry, so two enabled pumps now share one instrument
    // and the check refuses them.
    Choose(Model::Pump2, "Tamber SN T-1");

    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Each enabled pump must be associated\nwith a different system."});
    // A refused OK must not leave half a result: the edits are still in the model and neither the
    // pump's key nor the changed flag has been written.
    EXPECT_TRUE(model.Changed());
    EXPECT_TRUE(model.State(Model::Pump2).checked);
    EXPECT_EQ(model.State(Model::Pump2).name, "Second");
    EXPECT_FALSE(KeyExists(Cfg("Vordel_1\\Vordel2")));
    EXPECT_FALSE(Stored(kZolanKey, kConfigChangedValue));

    // Pump 2's name put back as loaded: the change stays a change.
    Choose(Model::Pump2, "Tamber SN T-2");
    EXPECT_TRUE(model.OnOK());
    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel2"), ""), "Tamber_2");
    EXPECT_EQ(Number(kZolanKey, kConfigChangedValue), 1u);
    EXPECT_EQ(messages.back(), kResetMessage);
    std::string xml;
    ASSERT_TRUE(tolk::ReadWholeFile(settings, xml));
    EXPECT_EQ(xml.find("Config"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Size/>"), std::string::npos) << xml;
}

// Each system has its own record. Leaving system 1 puts the edited name into Records()[0], and
// coming back shows it from there.
TEST_F(SystemConfigModelTest, ChoosingAnotherSystemKeepsTheEditsOfTheOneLeft) {
    Model& model = Open(4);
    model.SetName(Model::Pump1, "Main");
    model.OnRadioClicked(2);
    EXPECT_EQ(model.CurrentSystem(), 2);
    EXPECT_EQ(model.Records()[0].pumps[0].name, "Main");
    EXPECT_EQ(model.State(Model::Pump1).name, "Chromatographic Pump");
    EXPECT_TRUE(model.Changed());

    // A click on the system that is already shown must leave the current system as it is.
    model.OnRadioClicked(2);
    EXPECT_EQ(model.CurrentSystem(), 2);
    model.OnRadioClicked(0);
    EXPECT_EQ(model.State(Model::Pump1).name, "Main");
}

// The button needs two things: the row is on, and the chosen entry is of a type that offers pump
// models. Tamber and Fennick do, Sallevo does not.
TEST_F(SystemConfigModelTest, ThePumpModelButtonFollowsTheChosenInstrument) {
    Model& model = Open(4);
    struct Case {
        int row;
        const char* entry;  // null: nothing selected
        bool enabled;
    } cases[] = {
        {Model::Pump1, "Tamber SN T-2", true},  {Model::Pump1, "Fennick", true},
        {Model::Pump1, "Sallevo", false},       {Model::Pump1, nullptr, false},
        {Model::Pump2, "Tamber SN T-2", false},  // its row is off
    };
    // The cases share one model and run in order, so Sallevo after Fennick also shows the button
    // going off again.
    for (const Case& c : cases) {
        if (c.entry) {
            Choose(c.row, c.entry);
        } else {
            // Choose needs a prefix and cannot express an empty selection, so the box is set
            // directly and the handler called by hand.
            boxes[static_cast<size_t>(c.row)].selection = -1;
            model.OnPumpListChanged(c.row);
        }
        EXPECT_EQ(model.State(c.row).buttonEnabled, c.enabled) << (c.entry ? c.entry : "none");
    }

    // The loop left pump 1 without a selection, so an instrument has to be chosen again before a
    // request can be made.
    Choose(Model::Pump1, "Fennick");
    const auto request = model.PumpModelRequestFor(Model::Pump1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->key, "Fennick_1");
    EXPECT_EQ(request->type, "Fennick");
    // While no model has been stored the head size is 0, in the request and in the registry alike,
    // and ModelName is absent.
    EXPECT_EQ(request->headSize, 0);
    EXPECT_EQ(Number(Cfg("Fennick_1"), "HeadSize"), 0u);
    EXPECT_FALSE(Stored(Cfg("Fennick_1"), "ModelName"));
    // Writes to the registry at once from the request alone, without waiting for OK.
    Model::StorePumpModel(*request, 225, "FennickPlus Binary HPLC Pump");
    EXPECT_EQ(Number(Cfg("Fennick_1"), "HeadSize"), 225u);
    EXPECT_EQ(Text(Cfg("Fennick_1"), "ModelName"), "FennickPlus Binary HPLC Pump");
    // A row that is not a pump gives an empty request.
    EXPECT_FALSE(model.PumpModelRequestFor(Model::Organizer));
}

TEST_F(SystemConfigModelTest, ThePexinValuesBelongToTheChosenModule) {
    Model& model = Open(4);
    EXPECT_FALSE(model.State(Model::LuskA).buttonEnabled);
    model.OnBoxClicked(Model::LuskA, true);
    // LuskC needs LuskA but not LuskB, so the middle one can stay off. The enabled values read
    // below are then true, false, true.
    model.OnBoxClicked(Model::LuskC, true);
    EXPECT_TRUE(model.State(Model::LuskA).buttonEnabled);

    // The values are kept under the key of the module chosen in the LuskA list, with the subkeys
    // A, B and C. The defaults 100 and None are in the registry afterwards even for B, which is
    // off.
    const auto values = model.ReadPexinValues();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->key, "Pexin_1");
    EXPECT_EQ(values->enabled, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(values->headSizes, (std::array<int, 3>{100, 100, 100}));
    EXPECT_EQ(values->contributions, (std::array<std::string, 3>{"None", "None", "None"}));
    EXPECT_EQ(Number(Cfg("Pexin_1\\B"), "HeadSize"), 100u);
    EXPECT_EQ(Text(Cfg("Pexin_1\\B"), "Contributor"), "None");

    PexinModuleForm form;
    form.Setup(values->enabled, {50, 500, 225}, {"%A", "%B", "None"});
    form.Initialise();
    Model::StorePexinValues(values->key, form);
    EXPECT_EQ(Number(Cfg("Pexin_1\\A"), "HeadSize"), 50u);
    EXPECT_EQ(Number(Cfg("Pexin_1\\B"), "HeadSize"), 100u);  // disabled, and 500 is no entry
    // The two values of the disabled B are treated differently: its head size stays at 100 while
    // its contributor is taken over.
    EXPECT_EQ(Text(Cfg("Pexin_1\\B"), "Contributor"), "%B");
    EXPECT_EQ(Number(Cfg("Pexin_1\\C"), "HeadSize"), 225u);
}

TEST_F(SystemConfigModelTest, APexinListWithoutModuleOffersNoValues) {
    // Has to come before Open, which fills the lists from this tree. With a lone Tamber there is
    // no module for the LuskA list.
    RebuildActiveTree(FoundList({OnBus("Tamber Pump", "T-1", 4)}));
    Model& model = Open(4);
    model.OnBoxClicked(Model::LuskA, true);
    EXPECT_EQ(Selected(Model::LuskA), "<Not Found>");
    EXPECT_TRUE(model.State(Model::LuskA).listEnabled);
    EXPECT_FALSE(model.State(Model::LuskA).buttonEnabled);
    EXPECT_FALSE(model.ReadPexinValues());
    // An entry without a module has no key. With an empty one the subkeys would land directly
    // under the configurations, so A must not turn up there.
    EXPECT_FALSE(KeyExists(Cfg("A")));
}

// Cancel after a confirmed scan: the Active tree and the module
// configurations written while filling stay.
TEST_F(SystemConfigModelTest, AScanStaysWhenTheDialogIsCancelled) {
    scan_testing::InstallScanService(
        {"<HalvorInstruments><Instrument><Name>Drevin Vordel</Name><ShortName>Drevin</ShortName>"
         "<Address>10.0.0.7</Address><SerialNumber>D-1</SerialNumber></Instrument>"
         "</HalvorInstruments>"});
    {
        // Cancel here simply means that OnOK is never called. The block ends the reference only;
        // the model itself lives until the next Open replaces it.
        Model& model = Open(1, 0);
        Choose(Model::Pump1, "Tamber SN T-2");
        model.OnScan();
        // The Drevin is the only instrument left; the choice that went away
        // leaves the entry at its place.
        EXPECT_EQ(boxes[Model::Pump1].items,
                  std::vector<std::string>{"Drevin SN D-1" + kGap + "Drevin_1"});
        EXPECT_EQ(Selected(Model::Pump1), "Drevin SN D-1" + kGap + "Drevin_1");
        // T-2 had the button on. The Drevin that took its place leaves it off, so the button was
        // worked out anew after the scan.
        EXPECT_FALSE(model.State(Model::Pump1).buttonEnabled);
    }
    EXPECT_TRUE(KeyExists(std::string(kActiveKey) + "\\Drevin Vordel"));
    EXPECT_FALSE(KeyExists(std::string(kActiveKey) + "\\Tamber Pump"));
    EXPECT_EQ(Text(Cfg("Drevin_1"), "SN"), "D-1");
    EXPECT_EQ(Text(Cfg("Drevin_1"), "URL"), "10.0.0.7");
    EXPECT_FALSE(Stored(Cfg("Vordel_1\\Vordel1"), "Name"));
    EXPECT_FALSE(Stored(kZolanKey, kConfigChangedValue));

    // With client option bit 1 the Scan button searches nothing.
    Model& quiet = Open(1, kNoSearchDialog);
    quiet.OnScan();
    EXPECT_TRUE(KeyExists(std::string(kActiveKey) + "\\Drevin Vordel"));
}

TEST_F(SystemConfigModelTest, TwoPumpsOnOneInstrumentMoveToTheirNamedNetworkModule) {
    scan_testing::InstallScanService(
        {"<HalvorInstruments><Instrument><Name>Drevin Vordel</Name><ShortName>Drevin</ShortName>"
         "<Address>10.0.0.7</Address><SerialNumber>D-1</SerialNumber></Instrument>"
         "</HalvorInstruments>"});
    RebuildActiveTree(
        FoundList({config_testing::OnNetwork("Drevin Vordel", "Drevin", "D-1", "10.0.0.7"),
                   OnBus("Tamber Pump", "T-1", 4), OnBus("Tamber Pump", "T-2", 6)}));
    // Both pumps are stored on Tamber_1, and that instrument bears the same name, Main, as the
    // network module Drevin_1. The name is what links the two.
    PutRegistry(Cfg("Vordel_1\\Vordel1"), "", RegistryValue::FromString("Tamber_1"));
    PutRegistry(Cfg("Vordel_1\\Vordel2"), "", RegistryValue::FromString("Tamber_1"));
    PutRegistry(Cfg("Tamber_1"), "Name", RegistryValue::FromString("Main"));
    PutRegistry(Cfg("Drevin_1"), "SN", RegistryValue::FromString("D-1"));
    PutRegistry(Cfg("Drevin_1"), "Name", RegistryValue::FromString("Main"));
    Model& model = Open(1, 0);
    EXPECT_EQ(Selected(Model::Pump1), "Drevin SN D-1" + kGap + "Drevin_1");
    EXPECT_EQ(Selected(Model::Pump2), "Drevin SN D-1" + kGap + "Drevin_1");
    EXPECT_TRUE(model.State(Model::Pump2).checked);

    // Without two pumps on one entry nothing moves.
    PutRegistry(Cfg("Vordel_1\\Vordel2"), "", RegistryValue::FromString("Tamber_2"));
    Open(1, 0);
    EXPECT_EQ(Selected(Model::Pump1), kT1);
    EXPECT_EQ(Selected(Model::Pump2), kT2);
}

// The option bits reach the pump-system server's own class, registered in
// the test's IPC namespace: the servers are suspended while the dialog is
// open and reset once, by the first Scan. The objects share the status area
// of Vordel_1, which the test holds open so that it outlives them.
TEST_F(SystemConfigModelTest, TheServersAreSuspendedWhileOpenAndResetOnce) {
    ASSERT_EQ(tolk::RegisterInprocServer(CLSID_Zolan, "Halvor.ZolanDLL.1", TolkInstr_PATH), S_OK);
    CVordelInstrStatusArea area;
    area.Open("Vordel_1");
    // Reads the reset flag and clears it, so each call answers only for the time since the last
    // one. Without the clearing the first Scan's reset would be seen again after the second.
    auto resetSeen = [&area] {
        const bool reset = area.IsResetComms(nullptr);
        area.SetResetComms(false, nullptr);
        return reset;
    };
    {
        Model& model = Open(1);
        EXPECT_TRUE(area.IsSuspended(nullptr));
        EXPECT_FALSE(resetSeen());
        // This model was opened with kNoSearchDialog, so Scan searches nothing, yet it still
        // resets the servers.
        model.OnScan();
        EXPECT_TRUE(resetSeen());
        model.OnScan();
        EXPECT_FALSE(resetSeen());
        model.SetName(Model::Pump1, "Main");
        EXPECT_TRUE(model.OnOK());
        // OK does not reset the servers, and they stay suspended after it; only the end of the
        // model releases them.
        EXPECT_FALSE(resetSeen());
        EXPECT_TRUE(area.IsSuspended(nullptr));
        // Closed here and not left to TearDown, so that the release can be checked while the area
        // is still open.
        Close();
    }
    EXPECT_FALSE(area.IsSuspended(nullptr));
    EXPECT_FALSE(resetSeen());
}

}  // namespace
