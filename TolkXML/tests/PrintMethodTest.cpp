// The print style sheet turns a method into the text of each print type; the
// plain-text types go as field definitions through FieldDefToTextNoTabs.xsl,
// as the printing does, and come out as the full text laid out with blanks.
#include <sstream>

#include "Platform/testsupport/TolkTest.h"
#include "Platform/xml/XslStylesheet.h"
#include "TolkXML/tests/ZolanData.h"

namespace tolk::testing {
namespace {

// Fixture for the print tests. Print runs the first pass on a method document and LayOut runs the
// second on the text Print returned, so a plain-text type needs LayOut(Print(...)) with the same
// print type given to both.
class PrintMethodTest : public TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test transforms with a
        // sheet that did not load.
        ASSERT_TRUE(print.Load(ZolanDataPath("Zolan-PrintMethod-r100.xsl"))) << print.Error();
        ASSERT_TRUE(fieldDefs.Load(ZolanDataPath("FieldDefToTextNoTabs.xsl"))) << fieldDefs.Error();
    }

    // Uses EXPECT rather than ASSERT because an ASSERT cannot return from a function that has a
    // result. After a failed transform the caller still gets the text as it stands and the test
    // goes on.
    std::string Print(const XmlDocument& method, const std::string& printType,
                      const std::string& configName = "Vordel_1") {
        std::string text;
        EXPECT_TRUE(
            print.Transform(method, {{"printtype", printType}, {"configname", configName}}, text))
            << print.Error();
        return text;
    }

    // The second pass of the plain-text types over the first pass's output.
    std::string LayOut(const std::string& definitions, const std::string& printType) {
        XmlDocument doc = XmlDocument::Create();
        // The first pass's output has to be well-formed XML here. The text itself is added to the
        // failure message because the parser's reason alone does not show what was printed.
        EXPECT_TRUE(doc.LoadXml(definitions)) << doc.ParseError().reason << "\n" << definitions;
        std::string text;
        EXPECT_TRUE(fieldDefs.Transform(doc, {{"printtype", printType}}, text))
            << fieldDefs.Error();
        return text;
    }

    // The text with every run of blanks made one blank and none at line ends.
    static std::string Words(const std::string& text) {
        std::istringstream lines(text);
        std::string line, result;
        while (std::getline(lines, line)) {
            std::string words;
            for (char c : line) {
                // A blank is kept only after a character that is not a blank, so leading blanks
                // vanish and inner runs shrink: "  Run Time:     25.50 min" becomes "Run Time:
                // 25.50 min". Tabs are not touched.
                if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
            }
            while (!words.empty() && words.back() == ' ') words.pop_back();
            // getline drops the line end, so it is put back for each line. A last line without one
            // gains it too, which makes two texts equal that differ only there.
            result += words + "\n";
        }
        return result;
    }

    // Both documents are loaded while the fixture is constructed, which is before SetUp runs.
    XmlDocument defaultMethod = LoadXmlFile(ZolanDataPath("Zolan-Method-Default.xml"));
    XmlDocument allModules = LoadXmlFile(FixturePath("AllModulesMethod.xml"));
    XslStylesheet print;
    XslStylesheet fieldDefs;
};

TEST_F(PrintMethodTest, EachLayoutPrintsItsPartsOfTheMethod) {
    struct Case {
        const char* printType;
        // Parts are matched character for character, blanks and line ends included, so they pin
        // the columns too. The degree sign is cut off from the "C" after it because C is a hex
        // digit and would be taken into the \xB0 escape.
        std::vector<std::string> present;
        // Texts that must not occur. They tell the layouts apart: Summary gives the count
        // "Gradient Steps" where Full prints the "Gradient:" table, and Full must hold no tab.
        std::vector<std::string> absent;
    } cases[] = {
        {"Full",
         {"Method\n  Run Time:               25.50 min\n",
          "  Comment:                Prep run & wash <step>\n"
          "                          second line\n",
          "  Solvent A:              Water & 0.1% TFA (line A1)\n",
          "    12.00       20.00          5.0     95.0    11\n",
          "    2.00        Switch 2          Pulse       0.10\n",
          "  Solvent B:              B (sparged)\n",
          "  Column Temperature:     35 \xC2\xB0"
          "C\n",
          "    8.00        5.00           40    20    30    10    6\n", "Pump 3: Fennick\n",
          "    1.50        Set Prep Column   Column 2",
          "  Set Point:              40.0 \xC2\xB0"
          "C\n",
          "    B     1.50           B             0 - 6000        %B\n",
          "    6.00        Set Flow B        2.50\n"},
         {"GenericPump", "OtherMethod", "Gradient Steps", "\t"}},
        {"Brief",
         {"  Initial Composition:    100.0 %A, 0.0 %B\n",
          "  Initial Composition:    100 %A, 0 %B, 0 %C, 0 %D\n",
          "  Valve 3:                Automatic\n"},
         {"  Gradient:\n", "  Events:\n", "Seal Wash", "Initial Switches"}},
        {"Summary",
         {"  Gradient Steps:         3\n", "  Run Events:             On, events: 2\n",
          "  Temperature Limits:     18.0 - 70.0 \xC2\xB0"
          "C\n"},
         {"  Gradient:\n", "  Events:\n"}},
        {"Gradient",
         {"Pump 1: Ixtal\n  Gradient:\n", "Pump 2: Tamber\n  Gradient:\n", "    4.00        2.50"},
         {"Comment", "Column Organizer", "Column Heater", "Lusk Pumps", "Solvent A"}},
    };
    for (const Case& c : cases) {
        std::string text = Print(allModules, c.printType);
        for (const std::string& part : c.present) {
            EXPECT_NE(text.find(part), std::string::npos) << c.printType << " lacks:\n"
                                                          << part << "\nin:\n"
                                                          << text;
        }
        for (const std::string& part : c.absent) {
            EXPECT_EQ(text.find(part), std::string::npos) << c.printType << " holds " << part;
        }
    }
    // Any other print type prints the full method.
    EXPECT_EQ(Print(allModules, "Anything"), Print(allModules, "Full"));
}

// Compares words instead of whole texts because the two ways of printing use different column
// widths, while the wording and the line breaks must agree.
TEST_F(PrintMethodTest, PlainTextLayoutsAreTheFullTextLaidOutWithBlanks) {
    std::string full = Print(allModules, "Full");
    std::string plain = LayOut(Print(allModules, "Plain Text"), "Plain Text");
    EXPECT_EQ(plain.find('\t'), std::string::npos);
    EXPECT_EQ(Words(plain), Words(full));

    // Standalone: a title and the configuration name, whatever it holds.
    std::string standalone =
        LayOut(Print(allModules, "Standalone", "Vordel_2 & <x>"), "Standalone");
    // The name holds "&" and "<x>" on purpose: it passes through the XML between the two passes
    // and must come out as it went in.
    std::string title =
        "Zolan Method\n============\n\nMethod\n  Configuration:        Vordel_2 & <x>\n";
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(standalone.rfind(title, 0), 0u) << standalone;
    // The title already contains the "Method" heading, so the full text is compared from its "Run
    // Time" line on.
    EXPECT_EQ(Words(standalone.substr(title.size())), Words(full.substr(full.find("  Run Time"))));
}

TEST_F(PrintMethodTest, TheDefaultMethodPrintsInEveryLayout) {
    const std::string start = "Method\n  Run Time:               10.00 min\n";
    struct Case {
        const char* printType;
        // The whole output, not a part of it: an extra line or a trailing blank, such as one after
        // the empty "Comment:", fails the case.
        std::string expected;
    } cases[] = {
        {"Brief", start + "  Comment:\n\nPump 1: Ixtal\n"
                          "  Initial Flow:           1.00 mL/min\n"
                          "  Initial Composition:    100.0 %A, 0.0 %B\n"},
        {"Gradient", start + "\nPump 1: Ixtal\n  Gradient:\n"
                             "    Time (min)  Flow (mL/min)  %A      %B      Curve\n"
                             "    Initial     1.00           100.0   0.0     Initial\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Print(defaultMethod, c.printType), c.expected) << c.printType;
    }
    // These longer layouts are checked by their beginning and one later line only.
    for (const char* printType : {"Full", "Summary"}) {
        std::string text = Print(defaultMethod, printType);
        EXPECT_EQ(text.rfind(start, 0), 0u) << printType;
        EXPECT_NE(text.find("  Vent Valve:             No Change\n"), std::string::npos);
    }
    for (const char* printType : {"Plain Text", "Standalone"}) {
        std::string text = LayOut(Print(defaultMethod, printType), printType);
        // The value stands closer to its label than in the start text above, since the second pass
        // sets its own column width.
        EXPECT_NE(text.find("  Run Time:          10.00 min\n"), std::string::npos) << text;
    }
}

// The transform must still succeed, as Print expects, and give empty text for a document with
// another root.
TEST_F(PrintMethodTest, DocumentsOtherThanAMethodPrintNothing) {
    XmlDocument config = LoadXmlFile(ZolanDataPath("Zolan-Config-~Current.xml"));
    EXPECT_EQ(Print(config, "Full"), "");
}

}  // namespace
}  // namespace tolk::testing
