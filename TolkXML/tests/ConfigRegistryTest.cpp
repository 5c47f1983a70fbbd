// The configuration registry helpers: key paths given in pieces, and the
// numbered values of the scan results.
#include <vector>

#include "Platform/registry/RegistryKey.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/DocumentTest.h"

namespace {

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;

using ConfigRegistryTest = tolk::testing::DocumentTest;

// Parent key for the first test. It already holds two separators, so the helpers have to accept a
// piece that is itself a path, as well as single names such as "Software" and "Dunmere".
const char* const kHost = "Software\\Dunmere\\Vozodo";

// Each call passes an empty piece in the middle or at the end of the path. Reading back with
// Stored at kHost itself shows that the value landed there and not below a key with an empty name.
TEST_F(ConfigRegistryTest, EmptyPiecesLeaveNoEmptySegment) {
    EXPECT_EQ(GetConfigInt(kHost, "", "MultiPumps", 1), 1);
    EXPECT_EQ(Stored(kHost, "MultiPumps"), RegistryValue::FromDword(1));
    // The first read found nothing and stored its default of 1, so this read returns 1 and ignores
    // its own default of 3.
    EXPECT_EQ(GetConfigInt(kHost, "", "MultiPumps", 3), 1);

    SetConfigString(kHost, "", "Label", "x");
    EXPECT_EQ(GetConfigString(kHost, "", "Label"), "x");
    EXPECT_TRUE(ConfigKeyExists("Software", "", "Dunmere"));
    EXPECT_TRUE(ConfigKeyExists("Software", "Dunmere", "Vozodo"));
    DeleteConfigValue(kHost, "", "Label");
    EXPECT_FALSE(Stored(kHost, "Label"));

    // A negative default is stored as the same 32 bits and read back.
    EXPECT_EQ(GetConfigInt(kHost, "Sub", "Address", -1), -1);
    // The default differs from the first call's, so a result of -1 can only come from the stored
    // value.
    EXPECT_EQ(GetConfigInt(kHost, "Sub", "Address", 0), -1);
    // With true the helper makes the key "Slot" and writes the text as its unnamed value, which
    // the next line reads with an empty value name. With false it removes the key.
    SetConfigKey(true, kHost, "", "Slot", "Drevin_1");
    EXPECT_EQ(GetConfigString(kHost, "Slot", ""), "Drevin_1");
    SetConfigKey(false, kHost, "", "Slot", "");
    SetConfigKey(false, kHost, "", "Slot", "");  // a missing key is no error
    EXPECT_FALSE(ConfigKeyExists(kHost, "", "Slot"));
}

// A number of zero or below asks for the highest present number plus one, and a positive number is
// used as given. With URL2 present, "url" and -5 give 3, so names match in any letter case. Names
// without a number after the base, such as AddressX, do not count.
TEST_F(ConfigRegistryTest, IndexedValuesTakeTheNumberAfterTheHighest) {
    struct Case {
        std::vector<const char*> present;
        const char* base;
        int number;    // asked for
        int expected;  // used
    } cases[] = {
        {{}, "Address", 0, 1},
        {{"Address1", "address3", "ADDRESS2"}, "Address", 0, 4},
        {{"Address1", "URL9", "AddressX", "Address", "Addresses7"}, "Address", 0, 2},
        {{"URL2"}, "url", -5, 3},
        {{"Address8"}, "Address", 5, 5},
    };
    const std::string path = "Software\\Halvor\\Instruments\\Active\\Case";
    for (const Case& c : cases) {
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(path, key), RegistryStatus::Ok);
        for (const char* name : c.present) key.SetValue(name, RegistryValue::FromDword(0));
        EXPECT_EQ(SetIndexedValue(key, c.base, "17", IndexedValueType::Dword, c.number), c.expected)
            << c.base << " " << c.present.size();
        RegistryKey parent;
        ASSERT_EQ(RegistryKey::Open("Software\\Halvor\\Instruments\\Active", parent),
                  RegistryStatus::Ok);
        // Every case uses the same path, so the key has to go before the next one, or its values
        // would raise the next case's highest number.
        parent.DeleteSubKeyTree("Case");
    }

    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(path, key), RegistryStatus::Ok);
    EXPECT_EQ(SetIndexedValue(key, "Address", "12", IndexedValueType::Dword, 0), 1);
    EXPECT_EQ(SetIndexedValue(key, "URL", "10.0.0.2", IndexedValueType::String, 0), 1);
    // "x" is not a number, yet the value is still written, as 0. It gets number 2 because Address1
    // exists; URL1 has a different base and does not count.
    EXPECT_EQ(SetIndexedValue(key, "Address", "x", IndexedValueType::Dword, 0), 2);
    EXPECT_EQ(Stored(path, "Address1"), RegistryValue::FromDword(12));
    EXPECT_EQ(Stored(path, "Address2"), RegistryValue::FromDword(0));
    EXPECT_EQ(Stored(path, "URL1"), RegistryValue::FromString("10.0.0.2"));
}

}  // namespace
