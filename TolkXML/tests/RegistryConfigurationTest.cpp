/*
 * Checks the configuration text that RegistryConfigurationXml builds from the registry for a named
 * system. The tests first store slots, names and counts through the fixture's helpers, then call
 * the function and compare its result. Most compare it with a text built by ConfigurationText,
 * directly or through PumpsOnly, which pins element order, line ends and default names; the others
 * look for one fragment. A slot key under a system names a module configuration, and the key of
 * that configuration holds the display name.
 */
#include <string>
#include <vector>

#include "TolkXML/RegistryConfiguration.h"
#include "TolkXML/tests/DocumentTest.h"
#include "TolkXML/tests/ZolanData.h"

namespace {

using tolk::RegistryValue;
using tolk::testing::kConfigurationsKey;

// One expected element of the configuration. ConfigurationText copies the name as it is, so a
// caller must escape it beforehand.
struct Module {
    std::string element;
    bool enable;
    std::string name;  // as written, escaped
    // Null leaves out the Type element, as for the modules that are not pumps. An empty pump slot
    // has the type "None" instead.
    const char* type = nullptr;
};

// The configuration text of the modules, in the layout the registry
// configuration is written in.
std::string ConfigurationText(const std::vector<Module>& modules) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<ZolanConfig version=\"1\" xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"Zolan-Config-r100.xsd\">\r\n";
    for (const Module& m : modules) {
        text += "<" + m.element + ">\r\n";
        text += std::string("<Enable>") + (m.enable ? "true" : "false") + "</Enable>\r\n";
        text += "<Name>" + m.name + "</Name>\r\n";
        if (m.type != nullptr) text += std::string("<Type>") + m.type + "</Type>\r\n";
        text += "</" + m.element + ">\r\n";
    }
    // No line end follows the closing tag, and the comparisons are exact.
    return text + "</ZolanConfig>";
}

// The text of a configuration of the four pump slots and nothing else.
std::string PumpsOnly(std::vector<Module> pumps) {
    // The order is that of the document, so the caller must pass all four pump slots, in order.
    // Brannock differs from the other absent modules in having an empty name.
    pumps.insert(pumps.end(), {{"Rivok", false, "Not Installed"},
                               {"PexinA", false, "Not Installed"},
                               {"PexinB", false, "Not Installed"},
                               {"PexinC", false, "Not Installed"},
                               {"Brannock", false, ""},
                               {"Corrin", false, "Not Installed"}});
    return ConfigurationText(pumps);
}

class RegistryConfigurationTest : public tolk::testing::DocumentTest {
protected:
    // Stores the module's configuration name under the empty value name of the slot key, for
    // example "Tamber_1" in Sys\Vordel1.
    static void Slot(const std::string& configuration, const std::string& slot,
                     const std::string& value) {
        PutRegistry(kConfigurationsKey + "\\" + configuration + "\\" + slot, "",
                    RegistryValue::FromString(value));
    }
    // Takes the full key because a module's configuration may lie outside kConfigurationsKey, as
    // the Pallin one does.
    static void Name(const std::string& key, const std::string& name) {
        PutRegistry(key, "Name", RegistryValue::FromString(name));
    }
    static void MultiPumps(uint32_t count) {
        PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps", RegistryValue::FromDword(count));
    }
};

// Even with nothing stored, the first pump slot is enabled, with a default name and the type
// Drevin.
TEST_F(RegistryConfigurationTest, NoRegistryGivesTheDefaultConfiguration) {
    std::string text = RegistryConfigurationXml("Vordel_1");
    EXPECT_EQ(text, PumpsOnly({{"Vordel1", true, "Chromatographic Pump", "Drevin"},
                               {"Vordel2", false, "Not Installed", "None"},
                               {"Vordel3", false, "Not Installed", "None"},
                               {"Vordel4", false, "Not Installed", "None"}}));

    // The installed default configuration is the same document.
    std::string installed = ReadFile(tolk::testing::ZolanDataPath("Zolan-Config-~Current.xml"));
    std::string crlf;
    // Drops the line ends at the end of the file and turns each remaining one into CR LF, so
    // "a\nb\n" becomes "a\r\nb", the form the function returns.
    for (char c : installed.substr(0, installed.find_last_not_of('\n') + 1)) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(text, crlf);
    EXPECT_TRUE(Stored("Software\\Dunmere\\Vozodo", "MultiPumps") == std::nullopt)
        << "reads write nothing back";
}

TEST_F(RegistryConfigurationTest, SystemConfigurationNamesItsModules) {
    Slot("Sys", "Vordel1", "Tamber_1");
    Name(kConfigurationsKey + "\\Tamber_1", "Left Pump");
    Slot("Sys", "Vordel2", "Fennick_2");  // no Name: the default
    // The type is the part before the separator, here "Pallin". With "#" the name is looked up
    // under that type's own Configurations key, with "_" under the common one.
    Slot("Sys", "Vordel4", "Pallin#Right");
    Name("Software\\Halvor\\Instruments\\Pallin\\Configurations\\Pallin#Right", "Outside");
    Slot("Sys", "Rivok", "Rivok_1");
    Name(kConfigurationsKey + "\\Rivok_1", "Organizer");
    // One Pexin configuration fills three elements, each from its own subkey. A has no values and
    // is disabled under a default name, B has no name and shows its letter, and C keeps its name
    // though disabled.
    Slot("Sys", "Pexin", "Pexin_1");
    PutRegistry(kConfigurationsKey + "\\Pexin_1\\B", "Enable", RegistryValue::FromDword(1));
    PutRegistry(kConfigurationsKey + "\\Pexin_1\\C", "Enable", RegistryValue::FromDword(0));
    Name(kConfigurationsKey + "\\Pexin_1\\C", "Spare");
    // The Keldon slot supplies the Corrin element. Its configuration has no name, so the default
    // "Column Heater" is expected.
    Slot("Sys", "Keldon", "Corrin_1");

    EXPECT_EQ(RegistryConfigurationXml("Sys"),
              ConfigurationText({{"Vordel1", true, "Left Pump", "Tamber"},
                                 {"Vordel2", true, "Column Regeneration Pump", "Fennick"},
                                 {"Vordel3", false, "Not Installed", "None"},
                                 {"Vordel4", true, "Outside", "Pallin"},
                                 {"Rivok", true, "Organizer"},
                                 {"PexinA", false, "Makeup Pump"},
                                 {"PexinB", true, "B"},
                                 {"PexinC", false, "Spare"},
                                 {"Brannock", false, ""},
                                 {"Corrin", true, "Column Heater"}}));
}

// A "#" in first place would leave an empty type, so the name is cut at "_" instead: "#Odd_1"
// gives "#Odd", and its name is read from the common configurations key.
TEST_F(RegistryConfigurationTest, LeadingHashIsNoTypeSeparator) {
    Slot("Sys", "Vordel1", "#Odd_1");
    Name(kConfigurationsKey + "\\#Odd_1", "Hash Pump");
    EXPECT_NE(RegistryConfigurationXml("Sys").find("<Vordel1>\r\n<Enable>true</Enable>\r\n"
                                                   "<Name>Hash Pump</Name>\r\n<Type>#Odd</Type>"),
              std::string::npos);
}

TEST_F(RegistryConfigurationTest, MultiPumpsReadsEachSlotFromItsOwnSystem) {
    MultiPumps(3);
    Slot("Vordel_1", "Vordel1", "Drevin_1");
    Name(kConfigurationsKey + "\\Drevin_1", "Pump One");
    // Gives slot 2 its type, Tamber. The slot stays disabled because the system asked for is
    // Vordel_3.
    Slot("Vordel_2", "Vordel1", "Tamber_2");
    Slot("Vordel_3", "Vordel1", "Fennick_3");  // slot 1 is read from Vordel_1
    Slot("Vordel_3", "Vordel3", "Fennick_3");
    Name(kConfigurationsKey + "\\Fennick_3", "Third");

    // Slot 3 is named by Vordel_3; its type comes from slot Vordel3 of
    // Vordel_1, which is missing. Disabled slots repeat the name before them.
    EXPECT_EQ(RegistryConfigurationXml("Vordel_3"),
              PumpsOnly({{"Vordel1", true, "Pump One", "Drevin"},
                         {"Vordel2", false, "Pump One", "Tamber"},
                         {"Vordel3", true, "Third", "Drevin"},
                         {"Vordel4", false, "Third", "Drevin"}}));
}

TEST_F(RegistryConfigurationTest, EmptyNameCountsAsTheFirstSystem) {
    // Guards against writing the slot digit into an empty name.
    MultiPumps(2);
    // Slot 1 is enabled from here, as if "Vordel_1" had been asked for. Slot 2 takes only its type
    // from Vordel_2, and slots 3 and 4, beyond the count of 2, get the type Drevin.
    Slot("Vordel_1", "Vordel1", "Tamber_1");
    Slot("Vordel_2", "Vordel1", "Fennick_2");
    EXPECT_EQ(RegistryConfigurationXml(""),
              PumpsOnly({{"Vordel1", true, "Chromatographic Pump", "Tamber"},
                         {"Vordel2", false, "Chromatographic Pump", "Fennick"},
                         {"Vordel3", false, "Chromatographic Pump", "Drevin"},
                         {"Vordel4", false, "Chromatographic Pump", "Drevin"}}));
}

// The match is exact, so "halvorselvan" leaves the module disabled. The stored value is written as
// the name in either case.
TEST_F(RegistryConfigurationTest, SampleManagerIsOnForTheTwoKnownManagers) {
    const struct {
        const char* value;
        bool enable;
    } cases[] = {{"HalvorSelvan", true},
                 {"HalvorBrannock", true},
                 {"halvorselvan", false},
                 {"Other Sampler", false}};
    for (const auto& c : cases) {
        // Each pass overwrites the same value, so a case sees its own manager only.
        PutRegistry("Software\\Dunmere\\Vozodo\\Hollin\\Instruments", "AUTOSAMPLER",
                    RegistryValue::FromString(c.value));
        std::string brannock = std::string("<Brannock>\r\n<Enable>") +
                               (c.enable ? "true" : "false") + "</Enable>\r\n<Name>" + c.value +
                               "</Name>\r\n</Brannock>\r\n";
        EXPECT_NE(RegistryConfigurationXml("Vordel_1").find(brannock), std::string::npos)
            << c.value;
    }
}

TEST_F(RegistryConfigurationTest, NamesAreEscapedAndUnsafeNamesReadNothing) {
    Slot("Sys", "Vordel1", "Drevin_1");
    // The markup characters must come out as entities, while the two UTF-8 bytes of the accented
    // letter stay as they are.
    Name(kConfigurationsKey + "\\Drevin_1", "A & B <1> \xC3\xA9");
    Slot("Sys", "Rivok", "..");
    // A decoy that must not turn up. The slot value ".." is not followed as a key, so Rivok stays
    // enabled because its slot is filled, but gets its default name.
    Name(kConfigurationsKey, "must not be read");
    std::string text = RegistryConfigurationXml("Sys");
    EXPECT_NE(text.find("<Name>A &amp; B &lt;1&gt; \xC3\xA9</Name>"), std::string::npos);
    EXPECT_NE(text.find("<Rivok>\r\n<Enable>true</Enable>\r\n<Name>Column/Rivok</Name>"),
              std::string::npos);
}

}  // namespace
