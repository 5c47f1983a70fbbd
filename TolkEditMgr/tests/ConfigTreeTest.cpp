// The registry configuration tree: loading completes it, saving writes the
// systems in use, and the signatures of the editor's system menu.
#include <array>

#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/config/SystemConfigRecord.h"
#include "TolkEditMgr/tests/ConfigFixture.h"

namespace {

using config_testing::Cfg;
using config_testing::kGap;
using tolk::RegistryValue;

// Seeds registry values, runs a load or a save, and compares both the record and the registry
// afterwards. A system's key holds slot subkeys; the default value of a slot names a module key,
// and that module's own settings live under the named key. Loading is not read-only: it writes the
// defaults it finds missing, so later steps of a test see keys that an earlier load created.
// Saving follows the enabled flags in the record and the number of systems in use. System indexes
// count from 0 while the keys count from 1, so index 1 is Vordel_2.
class ConfigTreeTest : public config_testing::ConfigFixture {
protected:
    static SystemConfigRecord Loaded(int system) {
        SystemConfigRecord record;
        LoadSystemRecord(record, system);
        return record;
    }
};

TEST_F(ConfigTreeTest, LoadingAMissingSystemCreatesItsFirstPump) {
    SystemConfigRecord record = Loaded(1);

    EXPECT_EQ(Text(Cfg("Vordel_2\\Vordel1"), ""), "Drevin_1");
    EXPECT_EQ(Text(Cfg("Drevin_1"), "Name"), "Chromatographic Pump");
    EXPECT_EQ(Text(Cfg("Drevin_1"), "SN"), "");
    EXPECT_EQ(Text(Cfg("Drevin_1"), "Model"), "");
    // Comparing with 0u also fails for a missing value, so this proves that the load stored the
    // address.
    EXPECT_EQ(Number(Cfg("Drevin_1"), "Address"), 0u);

    EXPECT_EQ(record.systemIndex, 1);
    const ModuleSlot& pump = record.pumps[0];
    EXPECT_EQ(pump.enabled, 1);
    EXPECT_EQ(pump.key, "Drevin_1");
    EXPECT_EQ(pump.type, "Drevin");
    EXPECT_EQ(pump.name, "Chromatographic Pump");
    // With neither a model nor a serial number, only the address part of the association is left.
    EXPECT_EQ(pump.association, "@ 0");
    // Disabled slots keep their role names unwritten and have no keys.
    EXPECT_EQ(record.pumps[1].enabled, 0);
    EXPECT_EQ(record.pumps[1].name, "Regeneration Pump");
    EXPECT_EQ(record.organizer.name, "Rivok");
    EXPECT_EQ(record.heater.name, "Column Heater");
    EXPECT_EQ(record.lusk[2].name, "Lusk Pump (C)");
    EXPECT_EQ(record.organizer.key, "");
    // A slot key that exists enables its module, so a load must not create one for a disabled
    // slot.
    EXPECT_FALSE(KeyExists(Cfg("Vordel_2\\Rivok")));
    EXPECT_FALSE(KeyExists(Cfg("Rivok_1")));

    // An index outside 0 to 3 leaves the record alone.
    record.pumps[0].name = "kept";
    LoadSystemRecord(record, 4);
    LoadSystemRecord(record, -1);
    EXPECT_EQ(record.pumps[0].name, "kept");
}

TEST_F(ConfigTreeTest, SlotKeysWithoutValuesTakeTheirDefaults) {
    for (const char* slot : {"Vordel2", "Vordel3", "Rivok", "Keldon"}) {
        // An unrelated value creates the slot key but leaves its default value missing, so the
        // slot is enabled without naming a module.
        PutRegistry(Cfg(std::string("Vordel_1\\") + slot), "Other", RegistryValue::FromDword(1));
    }
    PutRegistry(Cfg("Vordel_1\\Pexin"), "", RegistryValue::FromString(""));
    // Only pump B is enabled beforehand; A and C have no keys yet and must be completed by the
    // load.
    PutRegistry(Cfg("Pexin_1\\B"), "Enable", RegistryValue::FromDword(1));

    SystemConfigRecord record = Loaded(0);

    // The second and third pump slots default to Drevin_3 and Drevin_4; the first slot takes
    // Drevin_1, as the other tests show.
    EXPECT_EQ(record.pumps[1].key, "Drevin_3");
    EXPECT_EQ(record.pumps[2].key, "Drevin_4");
    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel3"), ""), "Drevin_4");
    EXPECT_EQ(record.pumps[2].name, "Regeneration Pump");
    EXPECT_EQ(record.organizer.key, "Rivok_1");
    // An organizer without a stored serial number shows question marks in its place, while pumps
    // and heaters fall back to the address.
    EXPECT_EQ(record.organizer.association, "Rivok SN ????");
    EXPECT_EQ(record.heater.key, "Corrin_1");
    EXPECT_EQ(record.heater.association, "Corrin @ 0");
    // An empty Pexin value is read as Pexin_1 and stays empty.
    EXPECT_EQ(record.lusk[0].key, "Pexin_1");
    EXPECT_EQ(Text(Cfg("Vordel_1\\Pexin"), ""), "");
    EXPECT_EQ(record.lusk[0].enabled, 0);
    EXPECT_EQ(record.lusk[1].enabled, 1);
    EXPECT_EQ(record.lusk[1].association, "Pexin @ 0");
    // Only the first Lusk slot carries the module's key, even when, as here, its own pump is
    // disabled and B is enabled.
    EXPECT_EQ(record.lusk[1].key, "");
    EXPECT_EQ(record.lusk[1].type, "Pexin");
    EXPECT_EQ(Number(Cfg("Pexin_1\\A"), "Enable"), 0u);
    EXPECT_EQ(Text(Cfg("Pexin_1\\C"), "Name"), "Lusk Pump (C)");

    // The organizer's valves are completed.
    EXPECT_EQ(Text(Cfg("Rivok_1\\V1"), ""), "Analytical/Prep Valve");
    EXPECT_EQ(Text(Cfg("Rivok_1\\V1"), "Position 2"), "Prep");
    // The first valve has two positions, so completing it must not add a third.
    EXPECT_FALSE(Text(Cfg("Rivok_1\\V1"), "Position 3"));
    EXPECT_EQ(Text(Cfg("Rivok_1\\V2"), "Position 3"), "Analytic Column 3");
    EXPECT_EQ(Text(Cfg("Rivok_1\\V3"), "Type"), "Regeneration Valve");
}

TEST_F(ConfigTreeTest, AssociationsAreRebuiltFromTheModuleConfigurations) {
    // A usable serial number wins over the address: "77" with address 4 gives "Tamber SN 77". An
    // empty, missing or "?" serial falls back to the address, so "?" with address 5 gives "Tamber
    // @ 5". An empty model drops out together with its space.
    struct Case {
        const char* serial;  // null: missing
        const char* model;
        uint32_t address;
        const char* association;
    } cases[] = {
        {"77", "Tamber", 4, "Tamber SN 77"},    {"77", "", 4, "SN 77"},
        {"?", "Tamber", 5, "Tamber @ 5"},       {"", "", 6, "@ 6"},
        {nullptr, "Fennick", 7, "Fennick @ 7"},
    };
    PutRegistry(Cfg("Vordel_1\\Vordel1"), "", RegistryValue::FromString("Tamber_1"));
    for (const Case& c : cases) {
        tolk::RegistryKey key;
        ASSERT_EQ(tolk::RegistryKey::Create(Cfg("Tamber_1"), key), tolk::RegistryStatus::Ok);
        // Removes the serial number of the previous case, so that the case with a null serial
        // really runs without the value.
        key.DeleteValue("SN");
        if (c.serial) PutRegistry(Cfg("Tamber_1"), "SN", RegistryValue::FromString(c.serial));
        PutRegistry(Cfg("Tamber_1"), "Model", RegistryValue::FromString(c.model));
        PutRegistry(Cfg("Tamber_1"), "Address", RegistryValue::FromDword(c.address));
        EXPECT_EQ(Loaded(0).pumps[0].association, c.association) << c.association;
    }

    PutRegistry(Cfg("Vordel_1\\Keldon"), "", RegistryValue::FromString("Corrin_2"));
    PutRegistry(Cfg("Corrin_2"), "Address", RegistryValue::FromDword(8));
    PutRegistry(Cfg("Vordel_1\\Pexin"), "", RegistryValue::FromString("Pexin_3"));
    PutRegistry(Cfg("Pexin_3"), "Address", RegistryValue::FromDword(9));
    SystemConfigRecord record = Loaded(0);
    EXPECT_EQ(record.heater.association, "Corrin @ 8");
    // No pump of Pexin_3 has been enabled, yet all three slots receive the module's association.
    for (const ModuleSlot& slot : record.lusk) EXPECT_EQ(slot.association, "Pexin @ 9");
}

TEST_F(ConfigTreeTest, ReadsWithDefaultsKeepValuesTheyCannotUse) {
    // Guards against a load "repairing" a user's value with its default.
    const std::string longName(120, 'n');
    // 120 characters are more than a name may have, and the text "five" below has the wrong type
    // for an address. Both make the load use a default in the record only.
    PutRegistry(Cfg("Drevin_1"), "Name", RegistryValue::FromString(longName));
    PutRegistry(Cfg("Drevin_1"), "Address", RegistryValue::FromString("five"));

    SystemConfigRecord record = Loaded(0);

    EXPECT_EQ(record.pumps[0].name, "Chromatographic Pump");
    EXPECT_EQ(record.pumps[0].association, "@ 0");
    EXPECT_EQ(Text(Cfg("Drevin_1"), "Name"), longName);
    EXPECT_EQ(Text(Cfg("Drevin_1"), "Address"), "five");
    EXPECT_TRUE(Logged("Registry", "Drevin_1\\Name' is too long"));
    EXPECT_TRUE(Logged("Registry", "Drevin_1\\Address' is no 32-bit number"));
}

TEST_F(ConfigTreeTest, ASlotNamingNoSingleKeyIsReadAsItsDefault) {
    PutRegistry(Cfg("Vordel_1\\Vordel1"), "", RegistryValue::FromString("..\\Elsewhere"));
    EXPECT_EQ(Loaded(0).pumps[0].key, "Drevin_1");
    // The text must not be joined to the root path and completed like a module key, which would
    // create this key.
    EXPECT_FALSE(KeyExists(kZolanConfigurationsKey + std::string("\\..")));
    EXPECT_TRUE(Logged("Registry", "Slot 'Vordel_1\\Vordel1' names no single key"));
}

TEST_F(ConfigTreeTest, SavingWritesOnlyTheSystemsInUse) {
    // Two systems in use means indexes 0 and 1; the saves of indexes 2 and 3 must change nothing.
    PutRegistry(kHostKey, "MultiPumps", RegistryValue::FromDword(2));
    SystemRecords records;
    for (int i = 0; i < kSystemCount; ++i) {
        LoadSystemRecord(records[i], i);
        // Gives the systems Drevin_5 to Drevin_8, names no load has created, so a key found later
        // can only come from a save.
        records[i].pumps[0].key = "Drevin_" + std::to_string(i + 5);
        records[i].pumps[0].name = "Pump of " + std::to_string(i + 1);
    }
    for (const SystemConfigRecord& record : records) SaveSystemRecord(record);

    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel1"), ""), "Drevin_5");
    EXPECT_EQ(Text(Cfg("Drevin_6"), "Name"), "Pump of 2");
    // Still the default that the load wrote, because the save of index 2 was ignored.
    EXPECT_EQ(Text(Cfg("Vordel_3\\Vordel1"), ""), "Drevin_1");
    EXPECT_FALSE(KeyExists(Cfg("Drevin_7")));
    EXPECT_FALSE(KeyExists(Cfg("Drevin_8")));

    // Without MultiPumps only system 1 is in use, and the save writes no
    // MultiPumps.
    tolk::RegistryKey host;
    ASSERT_EQ(tolk::RegistryKey::Open(kHostKey, host), tolk::RegistryStatus::Ok);
    host.DeleteValue("MultiPumps");
    records[1].pumps[0].name = "changed";
    // Index 1 was in use a moment ago; now its changed name must not reach Drevin_6.
    SaveSystemRecord(records[1]);
    EXPECT_EQ(Text(Cfg("Drevin_6"), "Name"), "Pump of 2");
    EXPECT_FALSE(Stored(kHostKey, "MultiPumps"));
}

TEST_F(ConfigTreeTest, DisablingTheOrganizerDeletesItsSlotButKeepsItsModule) {
    PutRegistry(Cfg("Vordel_1\\Rivok"), "", RegistryValue::FromString("Rivok_1"));
    SystemConfigRecord record = Loaded(0);
    ASSERT_EQ(record.organizer.enabled, 1);
    record.organizer.enabled = 0;
    // One save has to remove the organizer's slot and create the one for the second pump.
    record.pumps[1].enabled = 1;
    record.pumps[1].key = "Drevin_2";
    record.pumps[1].name = "Second";

    SaveSystemRecord(record);

    EXPECT_FALSE(KeyExists(Cfg("Vordel_1\\Rivok")));
    // The valves stay under the module's own key, so disabling the organizer does not lose their
    // settings.
    EXPECT_TRUE(KeyExists(Cfg("Rivok_1\\V1")));
    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel2"), ""), "Drevin_2");
    EXPECT_EQ(Text(Cfg("Drevin_2"), "Name"), "Second");
}

TEST_F(ConfigTreeTest, PexinIsSavedWithItsPumpsAndAnAddressOnlyFromABusAssociation) {
    PutRegistry(Cfg("Pexin_2"), "Address", RegistryValue::FromDword(11));
    SystemConfigRecord record = Loaded(0);
    // The fields are the enabled flag, association, name, key and type. The module's association
    // and key are set on this first slot only; the third slot gets just a flag and a name.
    record.lusk[0] = {1, "Pexin SN 12" + kGap + "Pexin_2", "Front", "Pexin_2", "Pexin"};
    record.lusk[2].enabled = 1;
    record.lusk[2].name = "Back";

    SaveSystemRecord(record);

    EXPECT_EQ(Text(Cfg("Vordel_1\\Pexin"), ""), "Pexin_2");
    // A and C are enabled, B is not, hence 2.
    EXPECT_EQ(Number(Cfg("Pexin_2"), "PumpCount"), 2u);
    // The bus address the scan stored is not overwritten by a serial form.
    EXPECT_EQ(Number(Cfg("Pexin_2"), "Address"), 11u);
    EXPECT_EQ(Number(Cfg("Pexin_2\\A"), "Enable"), 1u);
    EXPECT_EQ(Text(Cfg("Pexin_2\\A"), "Name"), "Front");
    EXPECT_EQ(Number(Cfg("Pexin_2\\B"), "Enable"), 0u);
    // A disabled pump has its Enable written as 0 but no name.
    EXPECT_FALSE(Text(Cfg("Pexin_2\\B"), "Name"));
    EXPECT_EQ(Text(Cfg("Pexin_2\\C"), "Name"), "Back");

    // The bus form carries an address, so 6 is taken from the text before the gap and replaces the
    // 11.
    record.lusk[0].association = "Pexin @ 6" + kGap + "Pexin_2";
    SaveSystemRecord(record);
    EXPECT_EQ(Number(Cfg("Pexin_2"), "Address"), 6u);

    // Without an enabled Lusk pump the system gives up its Pexin slot, while the module key stays.
    for (ModuleSlot& slot : record.lusk) slot.enabled = 0;
    SaveSystemRecord(record);
    EXPECT_FALSE(KeyExists(Cfg("Vordel_1\\Pexin")));
    EXPECT_TRUE(KeyExists(Cfg("Pexin_2\\A")));
}

TEST_F(ConfigTreeTest, DistinctSystemsAreCountedBySignature) {
    PutRegistry(Cfg("Vordel_2\\Rivok"), "", RegistryValue::FromString("Rivok_1"));
    std::array<std::string, kSystemCount> signatures;

    // Systems 1, 3 and 4 share the signature "Drevin" and system 2 adds the organizer, which makes
    // 2 distinct ones.
    EXPECT_EQ(CountDistinctSystems(signatures), 2);
    EXPECT_EQ(signatures[0], "Drevin");
    EXPECT_EQ(signatures[1], "Drevin,Rivok");
    EXPECT_EQ(signatures[3], "Drevin");
    // Counting loads, and loading completes every system.
    EXPECT_EQ(Text(Cfg("Vordel_4\\Vordel1"), ""), "Drevin_1");

    PutRegistry(Cfg("Vordel_3\\Vordel1"), "", RegistryValue::FromString("Tamber_1"));
    PutRegistry(Cfg("Vordel_3\\Pexin"), "", RegistryValue::FromString("Pexin_1"));
    PutRegistry(Cfg("Pexin_1\\C"), "Enable", RegistryValue::FromDword(1));
    EXPECT_EQ(CountDistinctSystems(signatures), 3);
    // Pump C alone is enough to bring Pexin into the signature, and it appears once. With "Drevin"
    // and "Drevin,Rivok" this is the third distinct signature.
    EXPECT_EQ(signatures[2], "Tamber,Pexin");
}

TEST(ModuleTypeTest, TheTypeIsTheSuiteTypeBeforeTheFirstUnderscore) {
    // The part before the underscore counts only if it is a known type, so "Delvorn_1" gives an
    // empty text. A name without an underscore is taken whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Drevin_1", "Drevin"},
        {"Fennick_9", "Fennick"},
        {"Delvorn_1", ""},
        {"Sallet_2", ""},
        {"", ""},
        {"Tamber", "Tamber"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(ModuleTypeOf(name), type) << name;
}

}  // namespace
