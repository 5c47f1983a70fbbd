#include "Platform/process/StartProgram.h"

#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using StartProgramTest = testing::TolkTest;

TEST_F(StartProgramTest, CommandLineSplitsAtBlanksOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"/opt/dhcp", {"/opt/dhcp"}},
        {"  /opt/dhcp   -q\t-v ", {"/opt/dhcp", "-q", "-v"}},
        {"\"/opt/Halvor DHCP/server\" \"two words\"", {"/opt/Halvor DHCP/server", "two words"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"$HOME;rm -rf *|x", {"$HOME;rm", "-rf", "*|x"}},
        {"\"open quote", {"open quote"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
    }
}

TEST_F(StartProgramTest, ProgramThatCannotRunIsReported) {
    EXPECT_FALSE(StartDetachedProgram({}));
    EXPECT_FALSE(StartDetachedProgram({""}));
    EXPECT_FALSE(StartDetachedProgram({HomePath("missing"), "x"}));
    // No path search: a bare name is not looked up.
    EXPECT_FALSE(StartDetachedProgram({"true"}));
    EXPECT_TRUE(StartDetachedProgram({"/bin/true"}));
}

}  // namespace
}  // namespace tolk
