/*
 * Exercises the static registry functions of ZolanXmlStatusDetail on keys below
 * kConfigurationsKey. The tests put values in place with PutRegistry, call a function with a root
 * key, a sub key and a name, and then examine the answer, the raw value through Stored and the
 * messages through Logged. A reader that is given a default writes it when the value is missing,
 * but leaves a present value alone even if it cannot use it. The reader without a default and
 * FindKeyInRegistry write nothing.
 */
#include <optional>
#include <vector>

#include "TolkXML/ZolanXmlStatusDetail.h"
#include "TolkXML/tests/DocumentTest.h"

namespace {

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;
using tolk::testing::kConfigurationsKey;

using StatusDetailRegistryTest = tolk::testing::DocumentTest;
using Detail = ZolanXmlStatusDetail;

// Only opens the key, so asking does not create it; the checks that a call left no key behind
// depend on this. Any status other than Ok counts as absent.
bool KeyExists(const std::string& path) {
    RegistryKey key;
    return RegistryKey::Open(path, key) == RegistryStatus::Ok;
}

TEST_F(StatusDetailRegistryTest, NumberReaderStoresAMissingValueAndReadsItLater) {
    // The unsigned default selects the number reader. Neither key nor value exists yet, so the
    // answer is the default, and the next check shows that it was written as well.
    EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Pexin_1\\A", "Enable", 1u), 1u);
    std::string pump = kConfigurationsKey + "\\Pexin_1\\A";
    EXPECT_EQ(Stored(pump, "Enable"), RegistryValue::FromDword(1));

    // The stored 0 differs from the default 1, so an answer of 0 can only come from the registry.
    PutRegistry(pump, "Enable", RegistryValue::FromDword(0));
    EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Pexin_1\\A", "Enable", 1u), 0u);
}

TEST_F(StatusDetailRegistryTest, TextReaderWithDefaultStoresAMissingValueWithItsZero) {
    EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Pexin_1\\B", "Contributor", "None"),
              "None");
    std::optional<RegistryValue> stored =
        Stored(kConfigurationsKey + "\\Pexin_1\\B", "Contributor");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, RegistryType::String);
    // sizeof("None") is 5: four characters and the closing zero, which belongs to the stored data
    // of a registry string.
    EXPECT_EQ(stored->data.size(), sizeof("None"));
    // Another default is passed on purpose. The answer is still "None", the text that the first
    // call stored.
    EXPECT_EQ(
        Detail::GetValueFromRegistry(kConfigurationsKey, "Pexin_1\\B", "Contributor", "Other"),
        "None");
}

TEST_F(StatusDetailRegistryTest, ReadersKeepAPresentValueTheyCannotUse) {
    // Guards against a reader "repairing" the user's setting with its default.
    struct Case {
        const char* name;
        RegistryValue stored;
        uint32_t number;    // what the number reader answers (default 7)
        std::string text;   // what the text reader with default answers ("dflt")
        bool numberLogged;  // unusable to the number reader
        bool textLogged;    // unusable to the text reader
    } cases[] = {
        {"Dword", RegistryValue::FromDword(3), 3, "dflt", false, true},
        {"Text", RegistryValue::FromString("abc"), 7, "abc", true, false},
        {"Multi", RegistryValue::FromMultiString({"first", "second"}), 7, "first", true, false},
        {"Expand", RegistryValue::FromString("%x%", RegistryType::ExpandString), 7, "%x%", true,
         false},
        {"Text99", RegistryValue::FromString(std::string(99, 'x')), 7, std::string(99, 'x'), true,
         false},
        {"Text100", RegistryValue::FromString(std::string(100, 'y')), 7, "dflt", true, true},
        {"Binary4", RegistryValue::FromBinary({1, 0, 0, 0}), 7, "dflt", true, true},
        {"ShortDword", RegistryValue{RegistryType::Dword, {5, 0}}, 7, "dflt", true, true},
    };
    const std::string path = kConfigurationsKey + "\\Values";
    // Text99 and Text100 lie on both sides of the length limit: 99 characters come back whole, 100
    // give the default. Binary4 has four bytes but the wrong type, and ShortDword has the right
    // type but only two bytes, so neither is taken as a number.
    for (const Case& c : cases) {
        PutRegistry(path, c.name, c.stored);
        EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Values", c.name, 7u), c.number)
            << c.name;
        EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Values", c.name, "dflt"),
                  c.text)
            << c.name;
        // The reader without a default answers with an empty text where the other one falls back
        // to "dflt"; for usable values the two agree.
        std::string plain = c.textLogged ? "" : c.text;
        EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Values", c.name), plain)
            << c.name;
        // Runs after all three readers, so a change made by any of them would show.
        EXPECT_EQ(Stored(path, c.name), c.stored) << c.name;
        // The quote after the name ends it, so the search for Text does not match an entry about
        // Text99. No value in the table suits both readers, so an entry is expected for every row.
        EXPECT_EQ(Logged("Registry", std::string("Values\\") + c.name + "' is"),
                  c.numberLogged || c.textLogged)
            << c.name;
    }
    EXPECT_TRUE(Logged("Registry", "Values\\Text100' is too long; the default is used"));
    EXPECT_TRUE(Logged("Registry", "Values\\Dword' is no text; the default is used"));
    EXPECT_TRUE(Logged("Registry", "Values\\Text' is no 32-bit number; the default is used"));
}

TEST_F(StatusDetailRegistryTest, TextReaderWithoutDefaultCreatesNothing) {
    EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Missing", "Name"), "");
    EXPECT_FALSE(KeyExists(kConfigurationsKey + "\\Missing"));

    // The second case: the key exists but the value does not. The answer is empty again, and no
    // value is added to the key.
    PutRegistry(kConfigurationsKey + "\\Present", "Other", RegistryValue::FromString("x"));
    EXPECT_EQ(Detail::GetValueFromRegistry(kConfigurationsKey, "Present", "Name"), "");
    EXPECT_FALSE(Stored(kConfigurationsKey + "\\Present", "Name"));
}

TEST_F(StatusDetailRegistryTest, FindKeyTakesTheKeysDefaultValue) {
    // An empty value name addresses the default value of the key itself, here the text "Pexin_2".
    PutRegistry(kConfigurationsKey + "\\Vordel_1\\Pexin", "", RegistryValue::FromString("Pexin_2"));
    PutRegistry(kConfigurationsKey + "\\Direct", "", RegistryValue::FromDword(1));

    std::string name = "Pexin_1";
    EXPECT_TRUE(Detail::FindKeyInRegistry(kConfigurationsKey, "Vordel_1", "Pexin", &name));
    EXPECT_EQ(name, "Pexin_2");
    // The text pointer can be left out when only the existence of the key matters.
    EXPECT_TRUE(Detail::FindKeyInRegistry(kConfigurationsKey, "Vordel_1", "Pexin"));

    // An empty sub looks for key\name; a default value that is no text
    // leaves the caller's text alone.
    name = "kept";
    EXPECT_TRUE(Detail::FindKeyInRegistry(kConfigurationsKey, "", "Direct", &name));
    EXPECT_EQ(name, "kept");

    // A missing key gives false, keeps the caller's text and is not created by the search.
    EXPECT_FALSE(Detail::FindKeyInRegistry(kConfigurationsKey, "Vordel_2", "Pexin", &name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(KeyExists(kConfigurationsKey + "\\Vordel_2"));
}

TEST_F(StatusDetailRegistryTest, PutKeyCreatesOrDeletesALeafKey) {
    const std::string config = kConfigurationsKey + "\\Vordel_1";
    // With true the key is made and the last argument becomes its default value. With false the
    // key is removed, while its parent Vordel_1 stays.
    Detail::PutKeyInRegistry(true, kConfigurationsKey, "Vordel_1", "Rivok", "Rivok_1");
    EXPECT_EQ(Stored(config + "\\Rivok", ""), RegistryValue::FromString("Rivok_1"));

    Detail::PutKeyInRegistry(false, kConfigurationsKey, "Vordel_1", "Rivok", "");
    EXPECT_FALSE(KeyExists(config + "\\Rivok"));
    EXPECT_TRUE(KeyExists(config));

    // A key with subkeys stays; a key that does not exist changes nothing.
    PutRegistry(config + "\\Pexin\\A", "Enable", RegistryValue::FromDword(1));
    Detail::PutKeyInRegistry(false, kConfigurationsKey, "Vordel_1", "Pexin", "");
    EXPECT_TRUE(KeyExists(config + "\\Pexin\\A"));
    Detail::PutKeyInRegistry(false, kConfigurationsKey, "Vordel_9", "Pexin", "");
    EXPECT_FALSE(KeyExists(kConfigurationsKey + "\\Vordel_9"));
}

TEST_F(StatusDetailRegistryTest, SettersMakeTheKeyAndDeleteRemovesTheValue) {
    const std::string pump = kConfigurationsKey + "\\Pexin_1\\C";
    // No key was prepared, so the setters must create the whole path Pexin_1\C themselves.
    Detail::SetRegistryValue(kConfigurationsKey, "Pexin_1\\C", "Enable", 0u);
    Detail::SetRegistryValue(kConfigurationsKey, "Pexin_1\\C", "Contributor", "Pump C");
    EXPECT_EQ(Stored(pump, "Enable"), RegistryValue::FromDword(0));
    EXPECT_EQ(Stored(pump, "Contributor"), RegistryValue::FromString("Pump C"));

    // Only the named value goes; Enable in the same key stays. The call after it shows that
    // deleting below a missing key does not create that key.
    Detail::DeleteRegistryValue(kConfigurationsKey, "Pexin_1\\C", "Contributor");
    EXPECT_FALSE(Stored(pump, "Contributor"));
    EXPECT_TRUE(Stored(pump, "Enable"));
    Detail::DeleteRegistryValue(kConfigurationsKey, "Pexin_9", "Enable");
    EXPECT_FALSE(KeyExists(kConfigurationsKey + "\\Pexin_9"));
}

}  // namespace
