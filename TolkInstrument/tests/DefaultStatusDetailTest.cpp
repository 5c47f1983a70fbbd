// The default status-detail file: which blocks the registry configuration
// gives, and that the status schema and document take what is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/tests/LocalServerFixture.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/ZolanData.h"

namespace tolk::testing {
namespace {

// Puts pump modules and an autosampler into the registry, has the default status detail made from
// them, and checks which module blocks come out, under which names and in what order. Slot and
// Autosampler write the values the text depends on, so they come before the call that makes it;
// Blocks then reduces the text to the names of its module elements. One test goes on to check the
// written file against the schema and to load it into the status document.
class DefaultStatusDetailTest : public LocalServerTest {
protected:
    static void Slot(const std::string& configuration, const std::string& slot,
                     const std::string& module) {
        PutRegistry(ZolanModuleKey(configuration) + "\\" + slot, "",
                    RegistryValue::FromString(module));
    }
    static void Autosampler(const std::string& name) {
        PutRegistry(kDunmereKey + "\\Hollin\\Instruments", "AUTOSAMPLER",
                    RegistryValue::FromString(name));
    }
    // The names of the root's element children that are module blocks.
    static std::vector<std::string> Blocks(const std::string& text) {
        // The names are kept between spaces, the first and the last included, because the search
        // below looks for a name with a space on both sides. A plain search would take a block for
        // a known name when it is merely part of one, as "Source" is of "FlowSourceA".
        static const std::string kTopLevel =
            " State Flow FlowUnits CompositionA CompositionB CompositionC CompositionD RunTime "
            "Pressure FlowSourceA FlowSourceB VentState ";
        std::vector<std::string> blocks;
        for (const std::string& line : Lines(text)) {
            // A child of the root starts with exactly one tab. Deeper lines have a second tab
            // where '<' is expected, and closing tags have '/' after it. The length test comes
            // first so that indexes 1 and 2 exist.
            if (line.size() < 3 || line[0] != '\t' || line[1] != '<' || line[2] == '/') continue;
            // Index 2 is the first letter after the tab and '<'. In "\t<Rivok>" the '>' is at 7,
            // so 7 - 2 = 5 letters are taken.
            const std::string name = line.substr(2, line.find('>') - 2);
            if (kTopLevel.find(" " + name + " ") == std::string::npos) blocks.push_back(name);
        }
        return blocks;
    }
};

TEST_F(DefaultStatusDetailTest, EveryBlockIsValidAndLoadsWithoutErrors) {
    // The first pump's block keeps the slot name Vordel1, whatever its module; a later one is
    // named from its module and slot number, so Fennick_1 in Vordel2 gives "Fennick-2". The Keldon
    // slot's block is named from its module, Corrin.
    Slot("Vordel_1", "Vordel1", "Drevin_1");
    Slot("Vordel_1", "Vordel2", "Fennick_1");
    Slot("Vordel_1", "Vordel3", "Tamber_1");
    Slot("Vordel_1", "Rivok", "Rivok_1");
    Slot("Vordel_1", "Pexin", "Pexin_1");
    Slot("Vordel_1", "Keldon", "Corrin_1");
    Autosampler("HalvorBrannock");
    ASSERT_TRUE(WriteDefaultStatusDetailFile());
    const std::string text = ReadFile(StatusFile());
    EXPECT_EQ(Blocks(text), (std::vector<std::string>{"Vordel1", "Fennick-2", "Tamber-3", "Rivok",
                                                      "Pexin", "Brannock", "Corrin"}));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The Name line is indented with seven spaces while its neighbours have tabs. The match is
    // exact, so evening out the indentation in the writer fails here.
    EXPECT_NE(text.find("\t\t<Valve3>Unknown</Valve3>\n       <Name>Rivok</Name>\n\t</Rivok>\n"),
              std::string::npos);
    EXPECT_EQ(SchemaViolations(ZolanDataPath("Zolan-StatusDetail-r101.xsd"), StatusFile()), "");

    // The modules with an error flag, read from the file as the host's
    // status document reads it.
    ZolanXmlStatusDetail document("Vordel_1");
    HalvorXmlBool* errors[] = {&document.GetRivokModule("Rivok", true)->Error,
                               &document.GetPexinModule("Pexin", true)->Error,
                               &document.GetFennickModule("Fennick-2", true)->Error};
    // Set to true first, so that false afterwards can come only from the loading and not from a
    // starting value. The pointers are taken before Initialize and read after it, so the document
    // must keep the same module objects while it loads.
    for (HalvorXmlBool* error : errors) *error = true;
    CComBSTR xml(text);
    ASSERT_TRUE(document.Initialize(static_cast<BSTR>(xml)));
    for (HalvorXmlBool* error : errors) EXPECT_FALSE(static_cast<bool>(*error));
}

TEST_F(DefaultStatusDetailTest, PumpBlocksFollowTheConfiguredSlots) {
    // With multiPumps 1 the slots of Vordel_1 itself count, and the module in Vordel4 gives no
    // block. With 3, slot Vordel1 of Vordel_1 to Vordel_3 counts and the suffix is the system's
    // number, as in "Tamber-2"; Vordel_1's second slot and Vordel_4 are passed over.
    struct Case {
        const char* name;
        DWORD multiPumps;
        std::vector<std::pair<std::string, std::string>> slots;  // "config/slot", module
        std::vector<std::string> blocks;
    } cases[] = {
        {"one system, three slots walked",
         1,
         {{"Vordel_1/Vordel1", "Drevin_1"},
          {"Vordel_1/Vordel2", "Fennick_1"},
          {"Vordel_1/Vordel4", "Drevin_4"}},
         {"Vordel1", "Fennick-2"}},
        {"several systems, slot Vordel1 of each",
         3,
         {{"Vordel_1/Vordel1", "Drevin_1"},
          {"Vordel_1/Vordel2", "Drevin_2"},
          {"Vordel_2/Vordel1", "Tamber_1"},
          {"Vordel_3/Vordel1", "Fennick_1"},
          {"Vordel_4/Vordel1", "Drevin_4"}},
         {"Vordel1", "Tamber-2", "Fennick-3"}},
        {"no pump configured", 1, {}, {}},
    };
    for (const Case& c : cases) {
        // Slots of an earlier case would otherwise still be there and add blocks. Whatever a case
        // needs, HTMLDirectory included, is therefore written anew.
        std::filesystem::remove_all(HomePath("registry.reg"));
        PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory",
                    RegistryValue::FromString(HomePath("html")));
        PutRegistry(kDunmereKey, "MultiPumps", RegistryValue::FromDword(c.multiPumps));
        for (const auto& [where, module] : c.slots)
            Slot(where.substr(0, where.find('/')), where.substr(where.find('/') + 1), module);
        EXPECT_EQ(Blocks(DefaultStatusDetailText()), c.blocks) << c.name;
    }
}

TEST_F(DefaultStatusDetailTest, TheBrannockBlockFollowsTheHostsAutosampler) {
    const std::pair<const char*, bool> cases[] = {
        {"HalvorBrannock", true}, {"HalvorSelvan", true}, {"Other", false}, {"", false}};
    for (const auto& [autosampler, written] : cases) {
        // Each case overwrites the same value, so no clearing is needed between them. No pump slot
        // is written in this test, which leaves Brannock as the one block to expect.
        Autosampler(autosampler);
        const std::vector<std::string> blocks = Blocks(DefaultStatusDetailText());
        EXPECT_EQ(blocks == std::vector<std::string>{"Brannock"}, written) << autosampler;
    }
}

TEST_F(DefaultStatusDetailTest, AnEmptyHtmlDirectoryWritesNoFile) {
    PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory", RegistryValue::FromString(""));
    EXPECT_FALSE(WriteDefaultStatusDetailFile());
    EXPECT_FALSE(std::filesystem::exists(StatusFile()));
}

}  // namespace
}  // namespace tolk::testing
