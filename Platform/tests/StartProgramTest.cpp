#include "Platform/process/StartProgram.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

// Everything a writer puts into the named pipe until it closes it; the open
// waits for the writer, so no test time passes.
std::string ReadPipe(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StartProgramTest, TheProgramStartsInItsWorkingDirectoryAndTheCallerKeepsItsOwn) {
    const std::string folder = HomePath("bin");
    std::filesystem::create_directories(folder);
    const std::string pipe = HomePath("report");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto callerFolder = std::filesystem::current_path();

    // The texts after the script reach the shell as positional arguments,
    // never as commands.
    ASSERT_TRUE(StartDetachedProgram({"/bin/sh", "-c", "{ pwd; printf '%s\\n' \"$@\"; } > \"$0\"",
                                      pipe, "a b; touch hacked", "$(id)"},
                                     folder));
    EXPECT_EQ(ReadPipe(pipe),
              std::filesystem::canonical(folder).string() + "\na b; touch hacked\n$(id)\n");
    EXPECT_EQ(std::filesystem::current_path(), callerFolder);
    EXPECT_FALSE(std::filesystem::exists(HomePath("bin/hacked")));

    EXPECT_FALSE(StartDetachedProgram({"/bin/true"}, HomePath("no-such-folder")));
}

TEST_F(StartProgramTest, AScopedStarterAnswersWhileItLives) {
    std::vector<std::string> seen;
    {
        ScopedProgramStarter starter(
            [&](const std::vector<std::string>& arguments, const std::string& folder) {
                seen = arguments;
                seen.push_back(folder);
                return true;
            });
        EXPECT_TRUE(StartDetachedProgram({HomePath("missing"), "x"}, "/x"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{HomePath("missing"), "x", "/x"}));
    EXPECT_FALSE(StartDetachedProgram({HomePath("missing"), "x"}));
}

}  // namespace
}  // namespace tolk
