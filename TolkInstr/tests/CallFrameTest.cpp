// The handlers of the pump-system object's call frame: what each kind of
// failure logs, and that none of them changes the result code.
#include <stdexcept>

#include "Platform/com/ComError.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkInstr/server/CallFrame.h"

namespace tolk::testing {
namespace {

// Reads the log back as text, so the tests check what was really written rather than a recorded
// call.
class CallFrameTest : public InstrumentFixture {
protected:
    // The log lines under `category` whose text ends with `text`.
    size_t LineCount(const std::string& category, const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : Lines(LogText("log.txt"))) {
            // The size check comes first because the unsigned subtraction would wrap on a line
            // shorter than the text.
            const bool ends = line.size() >= text.size() &&
                              line.compare(line.size() - text.size(), text.size(), text) == 0;
            // Matching the end keeps "oVordel:EnableRun failed" from also counting the line that
            // goes on "with hr=0x80004003".
            count += ends && line.find("[" + category + "] ") != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(CallFrameTest, EachFailureIsLoggedAndTheCodeStands) {
    const struct {
        Refusals refusals;
        std::function<void()> fail;
        // True for a refusal under each of the three policies, even the silent one; false for a
        // thrown error.
        bool refused;
        // The category and the text of the one line the failure adds; none
        // for an empty category.
        std::pair<const char*, const char*> logged;
    } cases[] = {
        {Refusals::Logged,
         [] { Refuse("System was not created"); },
         true,
         {"oVordel:EnableRun", "Failed: System was not created"}},
        {Refusals::Dropped, [] { Refuse("System was not created"); }, true, {}},  // silent
        {Refusals::Unhandled,
         [] { Refuse("System is NOTFOUND"); },
         true,
         {"CVordelInstr 1", "oVordel:EnableRun failed"}},
        {Refusals::Logged,
         [] { throw ComError(E_POINTER); },
         false,
         {"CVordelInstr 1", "oVordel:EnableRun failed with hr=0x80004003"}},
        {Refusals::Logged,
         [] { throw std::runtime_error("lost"); },
         false,
         {"CVordelInstr 1", "oVordel:EnableRun failed"}},
    };
    for (const auto& c : cases) {
        // The log grows across the cases, so both counts are taken as differences. The last case
        // expects the same line as the third: its count goes from 1 to 2.
        const size_t linesBefore = Lines(LogText("log.txt")).size();
        // The empty pair of the silent case holds null pointers, so category also tells whether a
        // line is expected.
        const auto [category, text] = c.logged;
        const size_t before = category ? LineCount(category, text) : 0;
        const CallOutcome outcome = RunInFrame("oVordel:EnableRun", "CVordelInstr 1", c.refusals,
                                               [&](std::string& failure) {
                                                   // Set before the failure, to show that the text
                                                   // written so far survives into the outcome.
                                                   failure = "Failed to setup method.";
                                                   c.fail();
                                                   // Not reached when the failure leaves by exception,
                                                   // which is why the expected code below is S_OK and
                                                   // not E_FAIL.
                                                   return E_FAIL;
                                               });
        EXPECT_EQ(outcome.code, S_OK);
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_EQ(outcome.text, "Failed to setup method.");
        const size_t added = Lines(LogText("log.txt")).size() - linesBefore;
        // The total shows that nothing else was logged; the matching count below shows that the
        // one new line is the right one.
        EXPECT_EQ(added, category ? 1u : 0u);
        if (category) {
            EXPECT_EQ(LineCount(category, text), before + 1) << text;
        }
    }
}

// A failure code that the work returns is an ordinary result: it passes through unchanged and does
// not count as a refusal.
TEST_F(CallFrameTest, WorkThatEndsNormallyGivesItsCode) {
    const CallOutcome outcome = RunInFrame("oVordel:SetupMethod", "CVordelInstr 1",
                                           Refusals::Logged, [](std::string&) { return E_FAIL; });
    EXPECT_EQ(outcome.code, E_FAIL);
    EXPECT_FALSE(outcome.refused);
}

}  // namespace
}  // namespace tolk::testing
