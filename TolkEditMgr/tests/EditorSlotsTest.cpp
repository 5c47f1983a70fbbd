// The editor's records read from registry fixtures: kinds, presence, names,
// images, tooltips, captions and the system type, with what the reading
// writes back.
#include <gtest/gtest.h>

#include "TolkEditMgr/EditorSlots.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

// Reads editor records from registry keys that a test seeds first. Read makes a fresh set of
// records, has ReadSlotConfiguration fill it for a profile and keeps the returned text in
// systemType; Present then reduces the records to the indices that are shown. Seeding with
// FillSlot, PutGenericType, PutText or PutDword has to come before Read, and a test that changes
// keys afterwards reads again. The expectations look both at the records and at the registry,
// since reading and captioning also store defaults there.
class EditorSlotsTest : public EditorFixture {
protected:
    EditorSlots Read(int profile = 0) {
        EditorSlots records = MakeEditorSlots();
        systemType = ReadSlotConfiguration(profile, records);
        return records;
    }
    // Indices come out ascending, so one comparison with a list proves which buttons are shown and
    // also that the others are not.
    static std::vector<int> Present(const EditorSlots& records) {
        std::vector<int> present;
        for (int i = 0; i < kButtonPositionCount; ++i) {
            if (records[i].present) present.push_back(i);
        }
        return present;
    }
    // Starts as a text no test expects, so a check for "" can succeed after Read has run but not
    // before.
    std::string systemType = "unset";
};

TEST_F(EditorSlotsTest, PumpKindsComeFromTheNamesOfTheirModuleConfigurations) {
    // Slot keys count from 1 and records from 0: "Vordel1" fills records[0]. The part before the
    // underscore picks the kind, so "Tamber_2" gives kTamberPump whatever its number.
    FillSlot("Vordel1", "Drevin_1");
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Vordel3", "Fennick_1");
    const EditorSlots records = Read();
    EXPECT_EQ(Present(records), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(records[0].kind, kIxtalPump);
    EXPECT_EQ(records[1].kind, kTamberPump);
    EXPECT_EQ(records[2].kind, kFennickPump);
    // Pumps of the suite keep no names.
    EXPECT_EQ(records[1].configurationName, "");
    EXPECT_EQ(PageClassesOf(kIxtalPump),
              (std::vector<std::string>{"CGeneralPage", "CEventPage", "CAnalogPage"}));
    EXPECT_EQ(PageClassesOf(kTamberPump).size(), 2u);
}

TEST_F(EditorSlotsTest, WithoutAnyPumpKeySlotZeroIsAnIxtalPumpNamedAfterTheSystem) {
    // The system name carries the profile index plus one, so profile 1 yields "Vordel_2".
    const EditorSlots records = Read(1);
    EXPECT_EQ(Present(records), (std::vector<int>{0}));
    EXPECT_EQ(records[0].kind, kIxtalPump);
    EXPECT_EQ(records[0].typeName, "Vordel_2");
    EXPECT_EQ(records[0].configurationName, "Vordel_2");
}

TEST_F(EditorSlotsTest, GenericPumpsShowWhereTheirTypesTolkBitsSayWithTheirImage) {
    FillSlot("Vordel1", "Orbel_1");
    FillSlot("Vordel2", "Orbel#B");
    FillSlot("Vordel3", "Quint_3");  // Tolk missing: written 0, not shown
    // Bit n of Tolk stands for pump slot n, counted from 0. With 0x1 the type shows in slot 0,
    // while "Orbel#B" in slot 1 stays hidden.
    PutGenericType("Orbel", 0x1);
    PutText(InstrumentKey("Orbel"), "ImageFile", "Images\\orbel.bmp");
    std::string root;
    GetRootXMLPath(root);
    const EditorSlots records = Read();
    EXPECT_EQ(Present(records), (std::vector<int>{0}));
    EXPECT_EQ(records[0].kind, kGenericPump);
    EXPECT_EQ(records[0].typeName, "Orbel");
    EXPECT_EQ(records[0].configurationName, "Orbel_1");
    // The stored path is relative with a backslash; the record holds it below the XML root with
    // forward slashes.
    EXPECT_EQ(records[0].imageFile, root + "/Images/orbel.bmp");
    EXPECT_EQ(records[1].typeName, "Orbel");  // its bit is clear
    // The existence check must stop the test here, because the next line dereferences the result.
    ASSERT_TRUE(StoredValue(InstrumentKey("Quint"), "Tolk"));
    EXPECT_EQ(StoredValue(InstrumentKey("Quint"), "Tolk")->Dword(), 0u);
}

TEST_F(EditorSlotsTest, AGenericNameThatIsNoKeyNameShowsNoPump) {
    // The type part holds a backslash, so appended to the instruments key it would lead along a
    // path instead of naming one key below it.
    FillSlot("Vordel2", "..\\Other_1");
    const EditorSlots records = Read();
    EXPECT_FALSE(records[1].present);
    // A missing Tolk is normally written as 0 during the reading; its absence here shows that no
    // default went to the parent path.
    EXPECT_FALSE(StoredValue(std::string(kInstrumentsRegistryKey) + "\\..", "Tolk"));
}

TEST_F(EditorSlotsTest, ModulesArePresentByTheirSlotKeysThePexinModuleByAnEnabledPump) {
    FillSlot("Rivok", "Rivok_1");
    FillSlot("Keldon", "Corrin_1");
    FillSlot("Pexin", "Pexin_1");
    EditorSlots records = Read();
    // Index 0 is the fallback Ixtal pump, as no pump key is filled. The Pexin button is missing
    // despite its slot key, because none of its pumps is enabled.
    EXPECT_EQ(Present(records), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(records[kRivokButtonPosition].typeName, "Rivok_1");
    EXPECT_EQ(records[kHeaterButtonPosition].configurationName, "Corrin_1");
    // The first reading has stored the missing Enable values as 0. This must be checked before B
    // is switched on below.
    for (const char* pump : {"A", "B", "C"}) {
        EXPECT_EQ(StoredValue(kCfg + "\\Pexin_1\\" + pump, "Enable")->Dword(), 0u) << pump;
    }
    // One enabled pump of the three is enough to show the module.
    PutDword(kCfg + "\\Pexin_1\\B", "Enable", 1);
    records = Read();
    EXPECT_TRUE(records[kPexinButtonPosition].present);
    EXPECT_EQ(records[kPexinButtonPosition].typeName, "Pexin_1");
}

TEST_F(EditorSlotsTest, TheFirstGenericTypeWithASystemTypeIsWrittenEmptyWhenNone) {
    EditorSlots records = Read();
    EXPECT_EQ(systemType, "");
    EXPECT_EQ(StoredText(kEditorSystemKey, ""), "");

    FillSlot("Vordel1", "Orbel_1");
    FillSlot("Vordel2", "Ferro_1");
    // Orbel comes first but has no system type, so it is passed over and Ferro's "Prep" is taken.
    PutGenericType("Orbel", 0x1);
    PutGenericType("Ferro", 0x2, "Prep");
    records = Read();
    EXPECT_EQ(systemType, "Prep");
    EXPECT_EQ(StoredText(kEditorSystemKey, ""), "Prep");
}

TEST_F(EditorSlotsTest, NeighbouringButtonsOfOneTypeAreNumberedByTheirPlaceInTheColumn) {
    FillSlot("Vordel1", "Orbel_1");
    FillSlot("Vordel2", "Orbel_2");
    FillSlot("Vordel3", "Drevin_1");
    FillSlot("Vordel4", "Orbel_4");
    FillSlot("Rivok", "Rivok_1");
    // 0xF sets the bits of slots 0 to 3, so no Orbel pump is hidden and left out of the tips.
    PutGenericType("Orbel", 0xF);
    const std::vector<SlotToolTip> tips = SlotToolTips(Read());
    ASSERT_EQ(tips.size(), 5u);
    // The second of two adjacent Orbel pumps gets its number. The Drevin pump has an empty tip and
    // breaks the run, so the Orbel in the fourth slot starts again without one.
    const std::vector<std::string> texts = {"Orbel", "Orbel2", "", "Orbel", "Rivok_1"};
    for (size_t i = 0; i < tips.size(); ++i) EXPECT_EQ(tips[i].text, texts[i]) << i;
    EXPECT_EQ(tips[4].slot, kRivokButtonPosition);
}

TEST_F(EditorSlotsTest, CaptionsFollowTheNameRulesAndWriteTheirDefaults) {
    FillSlot("Vordel1", "Orbel_1");
    FillSlot("Vordel2", "Orbel#Second");
    FillSlot("Vordel3", "Tamber_1");
    FillSlot("Vordel4", "Orbel");
    FillSlot("Rivok", "Rivok_1");
    PutGenericType("Orbel", 0xF);
    PutText(kCfg + "\\Orbel_1", "Name", "Main pump");
    const EditorSlots records = Read();
    // A stored Name is used as it stands in the first case. Where a pump keeps no name the caption
    // counts from 1, slot 2 giving "Pump 3". Defaults go below the instrument's Configurations for
    // a "#" name, but below kCfg for the Rivok module.
    struct Case {
        int slot;
        const char* caption;
        std::string key;  // where the default is written; empty: nowhere
    } cases[] = {
        {0, "Main pump", ""},
        {1, "Regeneration Pump", InstrumentKey("Orbel") + "\\Configurations\\Orbel#Second"},
        {2, "Pump 3", ""},  // a Tamber pump keeps no name
        {3, "Pump 4", ""},  // neither "_" nor "#"
        {kRivokButtonPosition, "Column/Rivok", kCfg + "\\Rivok_1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlotCaption(records, c.slot), c.caption) << c.slot;
        if (!c.key.empty()) {
            EXPECT_EQ(StoredText(c.key, "Name"), c.caption) << c.slot;
        }
    }
    EXPECT_FALSE(StoredText(kCfg + "\\Tamber_1", "Name"));
}

TEST_F(EditorSlotsTest, AMissingSlotZeroWritesItsCaptionBelowTheSystemConfiguration) {
    const EditorSlots records = Read();
    EXPECT_EQ(SlotCaption(records, 0), "Chromatographic Pump");
    // Profile 0 makes the fallback pump "Vordel_1", which is the key that receives the default.
    EXPECT_EQ(StoredText(kCfg + "\\Vordel_1", "Name"), "Chromatographic Pump");
}

}  // namespace
}  // namespace editor_testing
