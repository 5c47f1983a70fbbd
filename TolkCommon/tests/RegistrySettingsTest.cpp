/*
 * Checks the lookups built on the registry: a configuration's ints, the pressure units, the name
 * of a secondary configuration and the address of a scanned instrument. Each test plants values
 * under the full key path that the lookup is expected to build from its arguments, then compares
 * the results. Names containing a backslash must not lead the lookup to another key, and a lookup
 * that fails gives a default, null or empty text, depending on the function.
 */
#include "Platform/com/Bstr.h"
#include "Platform/locale/LocaleProvider.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/RegistryFixture.h"

namespace {

using tolk::RegistryType;
using tolk::RegistryValue;

using RegistrySettingsTest = RegistryFixture;

TEST_F(RegistrySettingsTest, InstrumentConfigurationIntReadsTheModuleKeyAndNeverWrites) {
    const std::string key = "Software\\Halvor\\Instruments\\Drevin\\Configurations\\Drevin_1";
    PutRegistry(key, "StopFlowOnSystemError", RegistryValue::FromDword(0));
    PutRegistry(key, "Text", RegistryValue::FromString("1"));
    // The stored 0 differs from the default 1, so the result shows that the value was really read.
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_1", "StopFlowOnSystemError", 1), 0);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_1", "Text", 1), 1);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_1", "Missing", 5), 5);
    EXPECT_EQ(Stored(key, "Missing"), std::nullopt);
    // Drevin_2 has no key, and the value of its neighbour Drevin_1 is not used in its place.
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "Drevin_2", "StopFlowOnSystemError", 1), 1);
    // A configuration name cannot reach another key.
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin\\Configurations", "Drevin_1",
                                            "StopFlowOnSystemError", 1),
              1);
    EXPECT_EQ(GetInstrumentConfigurationInt("Drevin", "..\\Drevin_1", "StopFlowOnSystemError", 1),
              1);
}

const char* const kPressureKey = "Software\\Halvor\\Instruments\\Locale\\Pressure";

TEST_F(RegistrySettingsTest, PressureUnitsWithoutTheirKeyAreTheDefaults) {
    // The three outputs start with values other than the defaults, so the checks show that they
    // are overwritten even though the call returns 0.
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
TEST_F(RegistrySettingsTest, PressureFactorReadsThePointAndTheUsersSeparator) {
    // A number is read from the start of the text: the leading blank and the unit after 0.0689 do
    // no harm. Text without a number gives factor 0, not the default 1.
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
        // The provider is declared before the object that installs it, so it outlives the
        // installation when each round ends.
        tolk::FixedLocaleProvider locale(format);
        tolk::ScopedLocaleProvider installed(locale);
        PutRegistry(kPressureKey, "", RegistryValue::FromString("bar"));
        PutRegistry(kPressureKey, "Factor", RegistryValue::FromString(c.factorText));
        PutRegistry(kPressureKey, "Precision", RegistryValue::FromString("2"));
        std::string unit;
        float factor = 0;
        int precision = 0;
        EXPECT_EQ(GetRegistryPressureUnits(unit, &factor, &precision), 1);
        EXPECT_EQ(unit, "bar");
        EXPECT_FLOAT_EQ(factor, c.factor) << c.separator << " " << c.factorText;
        EXPECT_EQ(precision, 2);
        // The factor and the precision are optional: null for both still gives the unit.
        EXPECT_EQ(GetRegistryPressureUnits(unit, nullptr, nullptr), 1);
    }
}

// Values read "of any type as text" end inside their buffer: 100 bytes
// without a zero give 99 characters, never more; 101 bytes do not fit.
TEST_F(RegistrySettingsTest, PressureValuesOfAnyTypeAreReadAsBoundedText) {
    // The dword is stored as the bytes 33 00 00 00, so read as text it is "3", ended by its own
    // second byte.
    PutRegistry(kPressureKey, "Precision", RegistryValue::FromDword(0x33));  // "3" as its bytes
    PutRegistry(kPressureKey, "", RegistryValue::FromBinary(std::vector<uint8_t>(100, 'u')));
    // All 101 bytes are digits, yet the value is refused rather than cut, and the factor falls
    // back to 1.
    PutRegistry(kPressureKey, "Factor", RegistryValue::FromBinary(std::vector<uint8_t>(101, '1')));
    std::string unit;
    float factor = 0;
    int precision = 0;
    EXPECT_EQ(GetRegistryPressureUnits(unit, &factor, &precision), 1);
    EXPECT_EQ(unit, std::string(99, 'u'));
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(precision, 3);
}

// The slot is a key below the configuration, and its unnamed value holds the name of the secondary
// configuration.
TEST_F(RegistrySettingsTest, SecondaryConfigurationNameIsTheSlotKeysDefaultValue) {
    const std::string slots = "Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_1\\";
    PutRegistry(slots + "Vordel1", "", RegistryValue::FromString("Drevin_1"));
    PutRegistry(slots + "Vordel2", "", RegistryValue::FromString(""));
    // This slot key exists but has no default value, only one called "Other", so it must count as
    // missing.
    PutRegistry(slots + "Rivok", "Other", RegistryValue::FromString("Rivok_1"));

    // The slot is stored as "Vordel1": key names match without regard to case.
    BSTR name = GetSecondaryConfigurationName("Vordel_1", "Zolan", "vordel1");
    // A null name ends the test here, before it is converted.
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(tolk::BstrToUtf8(name), "Drevin_1");
    // The returned string belongs to the caller, who has to free it.
    SysFreeString(name);
    // Empty, missing or unreachable: null, never an empty string.
    EXPECT_EQ(GetSecondaryConfigurationName("Vordel_1", "Zolan", "Vordel2"), nullptr);
    EXPECT_EQ(GetSecondaryConfigurationName("Vordel_1", "Zolan", "Rivok"), nullptr);
    EXPECT_EQ(GetSecondaryConfigurationName("Vordel_1", "Zolan", "Vordel3"), nullptr);
    // Simply joined, these parts would lead to the Vordel1 slot and find "Drevin_1". Null shows
    // that a name with a backslash is refused.
    EXPECT_EQ(GetSecondaryConfigurationName("Vordel_1\\Vordel1", "Zolan", ""), nullptr);
}

TEST_F(RegistrySettingsTest, AddressOfAScannedInstrumentIsReadAsText) {
    const std::string scanned = "Software\\Halvor\\Instruments\\Scanned Instruments\\";
    PutRegistry(scanned + "Drevin_1", "Address", RegistryValue::FromString("192.168.0.12:8080"));
    // The expandable type is accepted for an address, unlike in GetRegistryString, which gives its
    // default for it.
    PutRegistry(scanned + "Rivok_1", "Address",
                RegistryValue::FromString("10.0.0.1", RegistryType::ExpandString));
    // 2048 characters are too long for an address; the result is empty, not a shortened text.
    PutRegistry(scanned + "Corrin_1", "Address", RegistryValue::FromString(std::string(2048, '1')));

    struct Case {
        const char16_t* name;
        const char* address;
    } cases[] = {
        {u"Drevin_1", "192.168.0.12:8080"},
        {u"rivok_1", "10.0.0.1"},
        {u"Corrin_1", ""},
        {u"Missing_1", ""},
        {u"..\\Scanned Instruments\\Drevin_1", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        // SysAllocString gives null for a null pointer, so the last case passes a null name to the
        // lookup. SysFreeString accepts null as well.
        BSTR name = SysAllocString(c.name);
        EXPECT_EQ(GetAddressFromConfigurationName(name), c.address);
        SysFreeString(name);
    }
}

}  // namespace
