/*
 * Checks how a command line is split into arguments and how a program is started from such a list.
 * StartDetachedProgram also takes a working directory and an error_code to fill, both optional,
 * and returns whether the start succeeded. Real starts show the failure reasons and the working
 * directory. A ScopedProgramStarter puts a callback in place of the real start for as long as it
 * lives.
 */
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
    // Quotes may open inside a word, so a"b c"d is the single argument "ab cd". An empty pair of
    // quotes still gives an argument, and an unclosed quote runs to the end of the line. Shell
    // characters have no meaning: "$HOME;rm -rf *|x" is cut at its two blanks and nowhere else.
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

// Writes a file with `mode`.
std::string FileWithMode(const std::string& path, const std::string& text, mode_t mode) {
    // The unnamed stream closes at the end of this statement, so the text is on file and no writer
    // is left open when the program is started. The mode is set afterwards with chmod, which the
    // umask doesn't touch.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
}

TEST_F(StartProgramTest, ProgramThatCannotRunIsReportedWithTheReason) {
    const std::string notExecutable = FileWithMode(HomePath("plain"), "data\n", 0600);
    // Has the execute right but no content the system can run, so it gets past the permission
    // check and fails on the format.
    const std::string noFormat = FileWithMode(HomePath("garbage"), "\x01\x02\x03\x04", 0700);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int error;
    };
    // The overlong argument has 200 * 1024 = 204800 bytes, more than the 131072 that Linux allows
    // for one argument with 4 KiB pages.
    const Case cases[] = {
        {"no arguments", {}, EINVAL},
        {"empty path", {""}, ENOENT},
        {"missing file", {HomePath("missing"), "x"}, ENOENT},
        // No path search: a bare name is not looked up.
        {"bare name", {"true"}, ENOENT},
        {"no execute right", {notExecutable}, EACCES},
        {"no executable format", {noFormat}, ENOEXEC},
        {"argument too long", {"/bin/true", std::string(200 * 1024, 'x')}, E2BIG},
        {"started", {"/bin/true"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with an error no case expects, so a failure must replace it and a success must
        // clear it.
        std::error_code error = std::make_error_code(std::errc::interrupted);
        EXPECT_EQ(StartDetachedProgram(c.arguments, {}, &error), c.error == 0);
        if (c.error == 0)
            EXPECT_FALSE(error) << error.message();
        else
            EXPECT_EQ(error, std::error_code(c.error, std::generic_category()));
        // Callers that do not ask for the reason get the same answer.
        EXPECT_EQ(StartDetachedProgram(c.arguments), c.error == 0);
    }
}

// Everything a writer puts into the named pipe until it closes it; the open
// waits for the writer, so no test time passes.
std::string ReadPipe(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    // If the writer sends nothing, this sets the fail bit of `text`, and str() still returns an
    // empty string.
    text << in.rdbuf();
    return text.str();
}

TEST_F(StartProgramTest, TheProgramStartsInItsWorkingDirectoryAndTheCallerKeepsItsOwn) {
    const std::string folder = HomePath("bin");
    std::filesystem::create_directories(folder);
    const std::string pipe = HomePath("report");
    // The pipe must exist before the start; the shell's redirection would otherwise create an
    // ordinary file under that name.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto callerFolder = std::filesystem::current_path();

    // The texts after the script reach the shell as positional arguments,
    // never as commands.
    ASSERT_TRUE(StartDetachedProgram({"/bin/sh", "-c", "{ pwd; printf '%s\\n' \"$@\"; } > \"$0\"",
                                      pipe, "a b; touch hacked", "$(id)"},
                                     folder));
    // After sh -c the first text behind the script becomes $0, here the pipe, and the rest become
    // $@. The report is therefore the folder, then one line for each argument. canonical()
    // resolves links, as the shell may print the real path.
    EXPECT_EQ(ReadPipe(pipe),
              std::filesystem::canonical(folder).string() + "\na b; touch hacked\n$(id)\n");
    EXPECT_EQ(std::filesystem::current_path(), callerFolder);
    // The script ran in bin, so this is where an executed "touch hacked" would have left its file.
    EXPECT_FALSE(std::filesystem::exists(HomePath("bin/hacked")));

    // /bin/true itself can be started, so the failure comes from the folder.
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
        // The file doesn't exist, so true can only be the callback's answer.
        EXPECT_TRUE(StartDetachedProgram({HomePath("missing"), "x"}, "/x"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{HomePath("missing"), "x", "/x"}));
    // With the starter gone the real start is back and fails on the missing file. `seen` was
    // compared before this call.
    EXPECT_FALSE(StartDetachedProgram({HomePath("missing"), "x"}));
}

TEST_F(StartProgramTest, AScopedStarterHandsOutItsReasonOrAGeneralOne) {
    std::error_code error;
    {
        // The callback may return an error_code, which is handed on as the reason.
        ScopedProgramStarter starter([](const std::vector<std::string>&, const std::string&) {
            return std::make_error_code(std::errc::executable_format_error);
        });
        EXPECT_FALSE(StartDetachedProgram({"/bin/true"}, {}, &error));
        EXPECT_EQ(error, std::errc::executable_format_error);
    }
    {
        // A bool can't name a reason, so false is reported as io_error.
        ScopedProgramStarter starter(
            [](const std::vector<std::string>&, const std::string&) { return false; });
        EXPECT_FALSE(StartDetachedProgram({"/bin/true"}, {}, &error));
        EXPECT_EQ(error, std::errc::io_error);
    }
    // `error` still holds io_error from the block above, so the next check shows that a success
    // clears it.
    EXPECT_TRUE(StartDetachedProgram({"/bin/true"}, {}, &error));
    EXPECT_FALSE(error);
}

}  // namespace
}  // namespace tolk
