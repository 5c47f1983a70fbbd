/*
 * Checks how ints, strings and subkey names are read from and written to the registry. Most tests
 * plant values with PutRegistry, call the function under test, and compare its result and, where
 * writing matters, what Stored then finds, because Stored reads past those functions. A trailing
 * argument of 1 asks a reader to write its default back, and without it a read must leave the
 * registry as it was. Strings have to fit 100 bytes including the terminating zero, which is where
 * the lengths 99 and 100 in the tests come from.
 */
#include "Platform/com/Exceptions.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryStore.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/RegistryFixture.h"

namespace {

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;

const char* const kTestInstrumentKey = "Software\\Halvor\\Instruments\\Test";

using RegistryAccessTest = RegistryFixture;

TEST_F(RegistryAccessTest, IntReadsOnlyDwordsAndWriteBackRepairsTheRest) {
    // Only the first case holds a usable number: -7 is stored as 0xFFFFFFF9 and comes back signed.
    // "Short dword" has the right type but two bytes instead of four, so it counts as unreadable
    // and gives 42, just like text, binary or nothing.
    struct Case {
        const char* name;
        std::optional<RegistryValue> stored;
        int expected;
    } cases[] = {
        {"Dword", RegistryValue::FromDword(uint32_t(-7)), -7},
        {"Missing", std::nullopt, 42},
        {"Text", RegistryValue::FromString("5"), 42},
        {"Short dword", RegistryValue{RegistryType::Dword, {5, 0}}, 42},
        {"Long binary", RegistryValue::FromBinary(std::vector<uint8_t>(200, 1)), 42},
    };
    for (const auto& c : cases) {
        // A case without a stored value puts nothing, so the name really is absent.
        if (c.stored) PutRegistry(kTestInstrumentKey, c.name, *c.stored);
        EXPECT_EQ(GetRegistryInt(kTestInstrumentKey, c.name, 42), c.expected) << c.name;
        // This check must come before the read with write-back below, which changes the stored
        // value.
        EXPECT_EQ(Stored(kTestInstrumentKey, c.name), c.stored)
            << c.name << ": read alone writes nothing";
        EXPECT_EQ(GetRegistryInt(kTestInstrumentKey, c.name, 42, 1), c.expected) << c.name;
        // After write-back a valid dword is unchanged, so -7 stays, while the other four cases now
        // hold dword 42, whatever type or size was there before.
        RegistryValue repaired =
            c.stored && c.stored->Dword() ? *c.stored : RegistryValue::FromDword(42);
        EXPECT_EQ(Stored(kTestInstrumentKey, c.name), repaired) << c.name;
    }
}

TEST_F(RegistryAccessTest, IntWriteBackCreatesAMissingKey) {
    // Neither New nor Key exists, so write-back has to create the path. The trailing backslash is
    // ignored, and the lookup as "log" shows that value names match without regard to case.
    EXPECT_EQ(GetRegistryInt("Software\\Halvor\\Instruments\\New\\Key\\", "Log", 1, 1), 1);
    EXPECT_EQ(Stored("Software\\Halvor\\Instruments\\New\\Key", "log"),
              RegistryValue::FromDword(1));
}

TEST_F(RegistryAccessTest, StringReadsSingleAndMultiStrings) {
    // The empty name stands for the default value of the key.
    PutRegistry(kTestInstrumentKey, "", RegistryValue::FromString("default value"));
    PutRegistry(kTestInstrumentKey, "Multi", RegistryValue::FromMultiString({"first", "second"}));
    PutRegistry(kTestInstrumentKey, "Empty", RegistryValue::FromString(""));
    // 99 characters and their zero take exactly 100 bytes, the longest text that is still read.
    PutRegistry(kTestInstrumentKey, "99", RegistryValue::FromString(std::string(99, 'x')));
    // 100 bytes and no terminating zero: read, but ended inside the buffer.
    PutRegistry(kTestInstrumentKey, "Unterminated",
                RegistryValue{RegistryType::String, std::vector<uint8_t>(100, 'y')});

    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "", "dflt"), "default value");
    // A multi-string gives only its first entry, and "multi" finds the value stored as "Multi".
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "multi", "dflt"), "first");
    // An empty string that is present is a value, so the default does not replace it.
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "Empty", "dflt"), "");
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "99", "dflt"), std::string(99, 'x'));
    // The hundredth byte gives way to the terminating zero, so 99 of the 100 stored characters
    // come back.
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "Unterminated", "dflt"), std::string(99, 'y'));
    EXPECT_EQ(GetRegistryString("Software\\Missing", "x", ""), "");
}

// Write-back must never destroy a string the user set: a value too long for
// the buffer gives the default but stays as it is.
TEST_F(RegistryAccessTest, StringWriteBackLeavesATooLongValueAlone) {
    // 100 characters and the zero make 101 bytes, one more than fits.
    const RegistryValue longText = RegistryValue::FromString(std::string(100, 'x'));
    // The first entry alone would fit with 61 bytes, but the whole value counts: two entries of 61
    // bytes already make 122.
    const RegistryValue longMulti =
        RegistryValue::FromMultiString({std::string(60, 'a'), std::string(60, 'b')});
    PutRegistry(kTestInstrumentKey, "Long", longText);
    PutRegistry(kTestInstrumentKey, "LongMulti", longMulti);
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "Long", "dflt", 1), "dflt");
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "LongMulti", "dflt", 1), "dflt");
    EXPECT_EQ(Stored(kTestInstrumentKey, "Long"), longText);
    EXPECT_EQ(Stored(kTestInstrumentKey, "LongMulti"), longMulti);
}

TEST_F(RegistryAccessTest, StringWriteBackFillsMissingValuesAndRepairsOtherTypes) {
    PutRegistry(kTestInstrumentKey, "Number", RegistryValue::FromDword(3));
    // An expandable string counts as another type here: it is neither expanded nor returned, and
    // write-back replaces it with a plain string.
    PutRegistry(kTestInstrumentKey, "Expand",
                RegistryValue::FromString("$HOME", RegistryType::ExpandString));
    // Each name is read with 0 first, which must not store the default, and then with 1, which
    // must. In the other order the first check could not hold.
    for (const char* name : {"Missing", "Number", "Expand"}) {
        EXPECT_EQ(GetRegistryString(kTestInstrumentKey, name, "dflt", 0), "dflt") << name;
        EXPECT_NE(Stored(kTestInstrumentKey, name), RegistryValue::FromString("dflt")) << name;
        EXPECT_EQ(GetRegistryString(kTestInstrumentKey, name, "dflt", 1), "dflt") << name;
        EXPECT_EQ(Stored(kTestInstrumentKey, name), RegistryValue::FromString("dflt")) << name;
    }
}

TEST_F(RegistryAccessTest, SettersCreateTheKeyAndStoreTypedValues) {
    SetRegistryInt("Software\\Halvor\\Instruments\\A\\B", "Count", -1);
    // The trailing backslash leads to the same key as the call above. The quotes and the backslash
    // in the value must come back unchanged, which the read of "NAME" below confirms.
    SetRegistryString("Software\\Halvor\\Instruments\\A\\B\\", "Name", "Vordel \"1\"\\x");
    // -1 is kept as the unsigned dword 0xFFFFFFFF and turns back into -1 when read.
    EXPECT_EQ(Stored("Software\\Halvor\\Instruments\\A\\B", "Count"),
              RegistryValue::FromDword(0xFFFFFFFF));
    EXPECT_EQ(GetRegistryInt("Software\\Halvor\\Instruments\\A\\B", "Count", 0), -1);
    EXPECT_EQ(GetRegistryString("Software\\Halvor\\Instruments\\A\\B", "NAME", ""),
              "Vordel \"1\"\\x");

    // Creating a key that already exists succeeds too, so callers need not check first. A path
    // with an empty part between two backslashes is refused with 0.
    EXPECT_EQ(CreateRegistryKey("Software\\Halvor\\Instruments\\C"), 1);
    EXPECT_EQ(CreateRegistryKey("Software\\Halvor\\Instruments\\C"), 1);
    EXPECT_EQ(CreateRegistryKey("Software\\\\Bad"), 0);
}

TEST_F(RegistryAccessTest, SubKeyNamesFillTheCallersArrayInOrder) {
    // The keys are created out of order on purpose. The expected order ignores case: by plain
    // character codes "rivok_1" would come after "Vordel_2".
    for (const char* name : {"Vordel_2", "rivok_1", "Drevin_1"}) {
        CreateRegistryKey(std::string(kTestInstrumentKey) + "\\" + name);
    }
    // The caller sizes the array and the result says how many entries were filled; the fourth
    // stays empty.
    std::vector<std::string> names(20);
    EXPECT_EQ(GetRegistrySubKeyNames(kTestInstrumentKey, names), 3);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Drevin_1", "rivok_1", "Vordel_2", ""}));
    EXPECT_EQ(GetRegistrySubKeyNames("Software\\Missing", names), 0);
    // An array without room is no error when the key has no subkeys.
    std::vector<std::string> none;
    EXPECT_EQ(GetRegistrySubKeyNames(std::string(kTestInstrumentKey) + "\\Drevin_1", none), 0);

    // An array too small takes what fits, then the caller hears of it.
    std::vector<std::string> small(2);
    EXPECT_THROW(GetRegistrySubKeyNames(kTestInstrumentKey, small), CInvalidArgException);
    EXPECT_EQ(small, (std::vector<std::string>{"Drevin_1", "rivok_1"}));
}

TEST_F(RegistryAccessTest, ADamagedRegistryGivesDefaultsAndIsNotWrittenBack) {
    std::vector<std::string> reports;
    // The reporter refers to the local vector, so it must be removed before the test ends, as the
    // last line does.
    tolk::SetRegistryReporter([&](const std::string& m) { reports.push_back(m); });
    // The key line lacks its closing bracket, which makes the file unreadable as a registry.
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\n";
    WriteFile(tolk::RegistryFilePath(), damaged);
    // Both reads ask for write-back, yet they give their defaults without touching the file.
    // Writing here would replace whatever the user could still rescue from it.
    EXPECT_EQ(GetRegistryInt(kTestInstrumentKey, "Log", 3, 1), 3);
    EXPECT_EQ(GetRegistryString(kTestInstrumentKey, "Name", "dflt", 1), "dflt");
    SetRegistryInt(kTestInstrumentKey, "Log", 4);
    EXPECT_EQ(CreateRegistryKey(kTestInstrumentKey), 0);
    EXPECT_EQ(ReadFile(tolk::RegistryFilePath()), damaged);
    // Four calls met the damaged file, but it is reported once.
    EXPECT_EQ(reports.size(), 1u);
    tolk::SetRegistryReporter(nullptr);
}

}  // namespace
