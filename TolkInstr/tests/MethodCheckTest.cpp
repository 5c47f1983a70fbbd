// The check of a host's method before its download: well-formed, every value
// of its type in the shipped schema, whole-schema validity for the schema's
// version only, and gradient rows whose compositions stay within 100 %.
#include <gtest/gtest.h>

#include "Platform/paths/Paths.h"
#include "Platform/text/Utf.h"
#include "TolkInstr/method/MethodCheck.h"
#include "TolkInstr/tests/SystemObjectFixture.h"

namespace tolk::testing {
namespace {

// `text` with the content of the first element `element` set to `value`.
std::string WithValue(std::string text, const std::string& element, const std::string& value) {
    const std::string open = "<" + element + ">";
    const size_t start = text.find(open);
    const size_t end = text.find("</" + element + ">", start);
    EXPECT_NE(end, std::string::npos) << element;
    if (end == std::string::npos) return text;
    return text.replace(start + open.size(), end - start - open.size(), value);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class MethodCheckTest : public SystemObjectTest {
protected:
    void SetUp() override {
        SystemObjectTest::SetUp();
        FillSlot("Vordel1", "Drevin_1");
        FillSlot("Vordel2", "Tamber_2");
        m_method = MethodText();
    }
    static std::string Problem(const std::string& text) {
        const std::u16string utf16 = Utf8ToUtf16(text);
        return FindMethodProblem(utf16, JoinPath(InstalledDataFolder(), "Zolan-Method-r102.xsd"));
    }
    // The method as an older version writes it: version 1, no comment.
    std::string OlderMethod(const std::string& text) const {
        std::string older = Replaced(text, "version=\"3\"", "version=\"1\"");
        const size_t start = older.find("<Comment");
        const size_t empty = older.find("/>", start);
        const size_t close = older.find("</Comment>", start);
        const size_t end =
            close == std::string::npos || (empty != std::string::npos && empty < close)
                ? empty + 2
                : close + 10;
        return older.erase(start, end - start);
    }

    std::string m_method;
};

TEST_F(MethodCheckTest, TheShippedDefaultsPass) {
    EXPECT_EQ(Problem(m_method), "");
    EXPECT_EQ(Problem(OlderMethod(m_method)), "") << "an older layout is still read";
}

TEST_F(MethodCheckTest, TheFirstProblemNamesTheElementAndTheReason) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> parts;  // of the problem, in order
    };
    const Case cases[] = {
        {"a flow that is no number",
         WithValue(m_method, "Flow", "ten"),
         {"Invalid method (line ", "Element 'Flow'", "'ten'"}},
        {"a pressure limit above the schema's",
         WithValue(m_method, "HighPressureLimit", "999999"),
         {"Element 'HighPressureLimit'", "999999", "6000"}},
        {"a run time of another pattern",
         WithValue(m_method, "RunTime", "1e3"),
         {"Element 'RunTime'"}},
        {"an element the schema does not know",
         Replaced(m_method, "</ZolanMethod>", "<Vordel9/></ZolanMethod>"),
         {"Element 'Vordel9'"}},
        {"text that is not XML",
         m_method.substr(0, m_method.size() / 2),
         {"Invalid method (line ", "not well-formed XML"}},
        {"a Tamber row above 100 %",
         WithValue(WithValue(m_method, "CompositionC", "60"), "CompositionD", "50"),
         {"Element 'GradientRow' (Tamber-2, row 1)", "110.0 %"}},
        {"an older method with a flow that is no number",
         WithValue(OlderMethod(m_method), "Flow", "ten"),
         {"Element 'Flow'"}},
        {"an older method with a Tamber row above 100 %",
         WithValue(WithValue(OlderMethod(m_method), "CompositionC", "100"), "CompositionD", "1"),
         {"(Tamber-2, row 1)", "101.0 %"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = Problem(c.text);
        size_t at = 0;
        for (const std::string& part : c.parts) {
            at = problem.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " in: " << problem;
            if (at == std::string::npos) break;
        }
        EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line: " << problem;
    }
}

// Whatever its version, and whatever element the schema does not know sits
// before it, a value out of its type's range refuses the method.
TEST_F(MethodCheckTest, EveryVersionHasItsValuesChecked) {
    const struct {
        const char* element;
        const char* value;
        const char* module;  // the section that gets an unknown element first
    } values[] = {
        {"CompositionB", "-3500", "<Vordel1>"},
        {"HighPressureLimit", "999999.0", "<Vordel1>"},
        {"CompositionC", "-50", "<Tamber-2>"},
    };
    for (const char* version : {"", "1", "2", "4"}) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string("version '") + version + "', " + v.element);
            std::string text = Replaced(m_method, "version=\"3\"",
                                        *version ? Format("version=\"%s\"", version) : "");
            text = Replaced(text, v.module, std::string(v.module) + "<Unknown/>");
            // The value goes into the section that holds the unknown element.
            const size_t section = text.find(v.module);
            const std::string open = std::string("<") + v.element + ">";
            const size_t start = text.find(open, section) + open.size();
            text.replace(start, text.find("</", start) - start, v.value);
            const std::string problem = Problem(text);
            EXPECT_NE(problem.find(std::string("Element '") + v.element + "'"), std::string::npos)
                << problem;
            EXPECT_NE(problem.find(v.value), std::string::npos) << problem;
        }
    }
}

// A table with more rows than the module's holds is refused in any version;
// older methods are not cut to fit.
TEST_F(MethodCheckTest, ATableWithMoreRowsThanTheModuleHoldsIsRefused) {
    const size_t start = m_method.find("<GradientRow>", m_method.find("<Vordel1>"));
    const size_t end =
        m_method.find("</GradientRow>", start) + std::string("</GradientRow>").size();
    const std::string row = m_method.substr(start, end - start);
    std::string rows;
    for (int i = 0; i < 26; ++i) rows += row;
    const std::string text = std::string(m_method).replace(start, end - start, rows);
    for (const std::string& method : {text, Replaced(text, "version=\"3\"", "version=\"2\"")}) {
        EXPECT_NE(Problem(method).find("Element 'GradientRow' (Vordel1): 26 rows, more than the "
                                       "25 that its table holds"),
                  std::string::npos)
            << Problem(method);
    }
    rows.erase(0, row.size());
    EXPECT_EQ(Problem(std::string(m_method).replace(start, end - start, rows)), "")
        << "a full table";
}

// Compositions are read as the schema's numbers ("+40.0" is one); the
// section of a generic pump is its server's and is not looked into.
TEST_F(MethodCheckTest, CompositionsAreSchemaNumbersOutsideGenericPumpSections) {
    EXPECT_EQ(Problem(WithValue(m_method, "CompositionB", "+40.0")), "");
    EXPECT_NE(Problem(WithValue(WithValue(m_method, "CompositionC", "+60"), "CompositionD", "+50"))
                  .find("110.0 %"),
              std::string::npos);
    const std::string generic =
        "<GenericPump-1><AcmeMethod><GradientRow><CompositionB>40,5</CompositionB>"
        "<CompositionC/></GradientRow><GradientRow><CompositionB>60</CompositionB>"
        "<CompositionC>60</CompositionC></GradientRow></AcmeMethod></GenericPump-1>";
    EXPECT_EQ(Problem(Replaced(m_method, "</ZolanMethod>", generic + "</ZolanMethod>")), "");
}

TEST_F(MethodCheckTest, ARowOfExactly100PercentPasses) {
    const std::string full =
        WithValue(WithValue(m_method, "CompositionC", "50"), "CompositionD", "50");
    EXPECT_EQ(Problem(full), "");
}

TEST_F(MethodCheckTest, AMissingSchemaRefusesEveryMethod) {
    const std::u16string utf16 = Utf8ToUtf16(m_method);
    const std::string problem = FindMethodProblem(utf16, HomePath("missing.xsd"));
    EXPECT_EQ(problem.rfind("The method schema cannot be read", 0), 0u) << problem;
}

}  // namespace
}  // namespace tolk::testing
