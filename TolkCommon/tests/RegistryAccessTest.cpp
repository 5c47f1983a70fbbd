#include "Platform/locale/LocaleProvider.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;

const char* const kKey = "Software\\Halvor\\Instruments\\Test";

class RegistryAccessTest : public tolk::testing::TolkTest {
protected:
    static void Put(const std::string& subKey, const std::string& name,
                    const RegistryValue& value) {
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(subKey, key), RegistryStatus::Ok);
        ASSERT_EQ(key.SetValue(name, value), RegistryStatus::Ok);
    }
    static std::optional<RegistryValue> Stored(const std::string& subKey, const std::string& name) {
        RegistryKey key;
        RegistryValue value;
        if (RegistryKey::Open(subKey, key) != RegistryStatus::Ok ||
            key.QueryValue(name, value) != RegistryStatus::Ok) {
            return std::nullopt;
        }
        return value;
    }
};

TEST_F(RegistryAccessTest, IntReadsOnlyDwordsAndWriteBackRepairsTheRest) {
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
        if (c.stored) Put(kKey, c.name, *c.stored);
        EXPECT_EQ(GetRegistryInt(kKey, c.name, 42), c.expected) << c.name;
        EXPECT_EQ(Stored(kKey, c.name), c.stored) << c.name << ": read alone writes nothing";
        EXPECT_EQ(GetRegistryInt(kKey, c.name, 42, 1), c.expected) << c.name;
        RegistryValue repaired =
            c.stored && c.stored->Dword() ? *c.stored : RegistryValue::FromDword(42);
        EXPECT_EQ(Stored(kKey, c.name), repaired) << c.name;
    }
}

TEST_F(RegistryAccessTest, IntWriteBackCreatesAMissingKey) {
    EXPECT_EQ(GetRegistryInt("Software\\Halvor\\Instruments\\New\\Key\\", "Log", 1, 1), 1);
    EXPECT_EQ(Stored("Software\\Halvor\\Instruments\\New\\Key", "log"),
              RegistryValue::FromDword(1));
}

TEST_F(RegistryAccessTest, StringReadsSingleAndMultiStrings) {
    Put(kKey, "", RegistryValue::FromString("default value"));
    Put(kKey, "Multi", RegistryValue::FromMultiString({"first", "second"}));
    Put(kKey, "Empty", RegistryValue::FromString(""));
    Put(kKey, "99", RegistryValue::FromString(std::string(99, 'x')));
    // 100 bytes and no terminating zero: read, but ended inside the buffer.
    Put(kKey, "Unterminated", RegistryValue{RegistryType::String, std::vector<uint8_t>(100, 'y')});

    EXPECT_EQ(GetRegistryString(kKey, "", "dflt"), "default value");
    EXPECT_EQ(GetRegistryString(kKey, "multi", "dflt"), "first");
    EXPECT_EQ(GetRegistryString(kKey, "Empty", "dflt"), "");
    EXPECT_EQ(GetRegistryString(kKey, "99", "dflt"), std::string(99, 'x'));
    EXPECT_EQ(GetRegistryString(kKey, "Unterminated", "dflt"), std::string(99, 'y'));
    EXPECT_EQ(GetRegistryString("Software\\Missing", "x", ""), "");
}

// Write-back must never destroy a string the user set: a value too long for
// the buffer gives the default but stays as it is.
TEST_F(RegistryAccessTest, StringWriteBackLeavesATooLongValueAlone) {
    const RegistryValue longText = RegistryValue::FromString(std::string(100, 'x'));
    const RegistryValue longMulti =
        RegistryValue::FromMultiString({std::string(60, 'a'), std::string(60, 'b')});
    Put(kKey, "Long", longText);
    Put(kKey, "LongMulti", longMulti);
    EXPECT_EQ(GetRegistryString(kKey, "Long", "dflt", 1), "dflt");
    EXPECT_EQ(GetRegistryString(kKey, "LongMulti", "dflt", 1), "dflt");
    EXPECT_EQ(Stored(kKey, "Long"), longText);
    EXPECT_EQ(Stored(kKey, "LongMulti"), longMulti);
}

TEST_F(RegistryAccessTest, StringWriteBackFillsMissingValuesAndRepairsOtherTypes) {
    Put(kKey, "Number", RegistryValue::FromDword(3));
    Put(kKey, "Expand", RegistryValue::FromString("$HOME", RegistryType::ExpandString));
    for (const char* name : {"Missing", "Number", "Expand"}) {
        EXPECT_EQ(GetRegistryString(kKey, name, "dflt", 0), "dflt") << name;
        EXPECT_NE(Stored(kKey, name), RegistryValue::FromString("dflt")) << name;
        EXPECT_EQ(GetRegistryString(kKey, name, "dflt", 1), "dflt") << name;
        EXPECT_EQ(Stored(kKey, name), RegistryValue::FromString("dflt")) << name;
    }
}

TEST_F(RegistryAccessTest, SettersCreateTheKeyAndStoreTypedValues) {
    SetRegistryInt("Software\\Halvor\\Instruments\\A\\B", "Count", -1);
    SetRegistryString("Software\\Halvor\\Instruments\\A\\B\\", "Name", "Vordel \"1\"\\x");
    EXPECT_EQ(Stored("Software\\Halvor\\Instruments\\A\\B", "Count"),
              RegistryValue::FromDword(0xFFFFFFFF));
    EXPECT_EQ(GetRegistryInt("Software\\Halvor\\Instruments\\A\\B", "Count", 0), -1);
    EXPECT_EQ(GetRegistryString("Software\\Halvor\\Instruments\\A\\B", "NAME", ""),
              "Vordel \"1\"\\x");

    EXPECT_EQ(CreateRegistryKey("Software\\Halvor\\Instruments\\C"), 1);
    EXPECT_EQ(CreateRegistryKey("Software\\Halvor\\Instruments\\C"), 1);
    EXPECT_EQ(CreateRegistryKey("Software\\\\Bad"), 0);
}

TEST_F(RegistryAccessTest, ADamagedRegistryGivesDefaultsAndIsNotWrittenBack) {
    std::vector<std::string> reports;
    tolk::SetRegistryReporter([&](const std::string& m) { reports.push_back(m); });
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\n";
    WriteFile(tolk::RegistryFilePath(), damaged);
    EXPECT_EQ(GetRegistryInt(kKey, "Log", 3, 1), 3);
    EXPECT_EQ(GetRegistryString(kKey, "Name", "dflt", 1), "dflt");
    SetRegistryInt(kKey, "Log", 4);
    EXPECT_EQ(CreateRegistryKey(kKey), 0);
    EXPECT_EQ(ReadFile(tolk::RegistryFilePath()), damaged);
    EXPECT_EQ(reports.size(), 1u);
    tolk::SetRegistryReporter(nullptr);
}

TEST_F(RegistryAccessTest, InstrumentConfigurationIntReadsTheModuleKeyAndNeverWrites) {
    const std::string key = "Software\\Halvor\\Instruments\\Drevin\\Configurations\\Drevin_1";
    Put(key, "StopFlowOnSystemError", RegistryValue::FromDword(0));
    Put(key, "Text", RegistryValue::FromString("1"));
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_1", "StopFlowOnSystemError", 1), 0);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_1", "Text", 1), 1);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_1", "Missing", 5), 5);
    EXPECT_EQ(Stored(key, "Missing"), std::nullopt);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_2", "StopFlowOnSystemError", 1), 1);
    // A configuration name cannot reach another key.
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin\\Configurations", "Drevin_1",
                                            "StopFlowOnSystemError", 1),
              1);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "..\\Drevin_1", "StopFlowOnSystemError", 1),
              1);
}

const char* const kPressureKey = "Software\\Halvor\\Instruments\\Locale\\Pressure";

TEST_F(RegistryAccessTest, PressureUnitsWithoutTheirKeyAreTheDefaults) {
    std::string unit = "bar";
    float factor = 7;
    int precision = 7;
    EXPECT_EQ(GetRegistryPressureUnits(unit, &factor, &precision), 0);
    EXPECT_EQ(unit, "psi");
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(precision, 0);
}

// The factor must not depend on the process's state: written with '.' or
// with the user's decimal separator, 14.5 is 14.5.
TEST_F(RegistryAccessTest, PressureFactorReadsThePointAndTheUsersSeparator) {
    struct Case {
        const char* separator;
        const char* factorText;
        float factor;
    } cases[] = {
        {".", "14.5", 14.5f},          {",", "14.5", 14.5f}, {",", "14,5", 14.5f},
        {".", " 0.0689 bar", 0.0689f}, {",", "kein", 0.0f},
    };
    for (const auto& c : cases) {
        tolk::NumberFormat format;
        format.decimalSeparator = c.separator;
        tolk::FixedLocaleProvider locale(format);
        tolk::ScopedLocaleProvider installed(locale);
        Put(kPressureKey, "", RegistryValue::FromString("bar"));
        Put(kPressureKey, "Factor", RegistryValue::FromString(c.factorText));
        Put(kPressureKey, "Precision", RegistryValue::FromString("2"));
        std::string unit;
        float factor = 0;
        int precision = 0;
        EXPECT_EQ(GetRegistryPressureUnits(unit, &factor, &precision), 1);
        EXPECT_EQ(unit, "bar");
        EXPECT_FLOAT_EQ(factor, c.factor) << c.separator << " " << c.factorText;
        EXPECT_EQ(precision, 2);
        EXPECT_EQ(GetRegistryPressureUnits(unit, nullptr, nullptr), 1);
    }
}

// Values read "of any type as text" end inside their buffer: 100 bytes
// without a zero give 99 characters, never more; 101 bytes do not fit.
TEST_F(RegistryAccessTest, PressureValuesOfAnyTypeAreReadAsBoundedText) {
    Put(kPressureKey, "Precision", RegistryValue::FromDword(0x33));  // "3" as its bytes
    Put(kPressureKey, "", RegistryValue::FromBinary(std::vector<uint8_t>(100, 'u')));
    Put(kPressureKey, "Factor", RegistryValue::FromBinary(std::vector<uint8_t>(101, '1')));
    std::string unit;
    float factor = 0;
    int precision = 0;
    EXPECT_EQ(GetRegistryPressureUnits(unit, &factor, &precision), 1);
    EXPECT_EQ(unit, std::string(99, 'u'));
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(precision, 3);
}

}  // namespace
