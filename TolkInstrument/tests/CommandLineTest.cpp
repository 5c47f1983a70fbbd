/*
 * Checks how a command line is turned into a register, unregister or serve decision, and what the
 * real program then does with it. The scan is tested in-process from a table of lines. The other
 * tests start the built executable as a child, wait for it to end, and compare its exit code and
 * captured output with what the registry then holds. Parent and child meet through the environment
 * and files under the fixture's home path, so environment changes must come before the run.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "BuildTreePaths.h"
#include "Platform/com/ClassRegistration.h"
#include "TolkCommon/tests/RegistryFixture.h"
#include "TolkInstrument/LocalServer.h"
#include "TolkInstrument/VordelServerClass.h"

extern char** environ;

namespace {

struct ScanCase {
    const char* line;
    CommandLineScan::Action action;
    // Switches met without deciding the action, in line order and without their leading dash or
    // slash.
    std::vector<std::string> passedOver;
};

TEST(ScanCommandLineTest, FindsARegistrationSwitchOnlyWhereItEndsTheLine) {
    // The switch must be the last thing on the line, in either case and with either prefix. In
    // "-RegServer -x" the scan passes over both and serves, while "-x /RegServer" passes over x
    // and registers. "-Embedding" is not reported as passed over, and a bare word without a prefix
    // is no switch.
    const ScanCase cases[] = {
        {"-RegServer", CommandLineScan::Register, {}},
        {"/regserver", CommandLineScan::Register, {}},
        {"/unregserver", CommandLineScan::Unregister, {}},
        {"-UNREGSERVER", CommandLineScan::Unregister, {}},
        {"-x /RegServer", CommandLineScan::Register, {"x"}},
        // The rest of the line differs: the program serves.
        {"-RegServer -Embedding", CommandLineScan::Serve, {"RegServer"}},
        {"-RegServer -x", CommandLineScan::Serve, {"RegServer", "x"}},
        {"RegServer", CommandLineScan::Serve, {}},
        {"", CommandLineScan::Serve, {}},
        {"-Embedding", CommandLineScan::Serve, {}},
        {"/", CommandLineScan::Serve, {}},
    };
    for (const ScanCase& c : cases) {
        const CommandLineScan scan = ScanCommandLine(c.line);
        EXPECT_EQ(scan.action, c.action) << c.line;
        EXPECT_EQ(scan.passedOver, c.passedOver) << c.line;
    }
}

class LocalServerProgramTest : public RegistryFixture {
protected:
    struct Outcome {
        // Stays -1 when the program could not be started, so it differs from every real exit.
        int exitCode = -1;
        std::string output;
        std::string errors;
    };
    // Runs the program with `args` to its end.
    Outcome Run(const std::vector<std::string>& args) {
        // The array borrows the strings' own buffers, so `args` must outlive the spawn call.
        std::vector<char*> argv{const_cast<char*>(TolkInstrument_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const std::string out = HomePath("out.txt"), err = HomePath("err.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncation keeps a second run in the same test from reading the first one's output.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        Outcome outcome;
        // The child gets this process's current environment, including variables a test has just
        // set.
        if (posix_spawn(&pid, TolkInstrument_PATH, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // An end by signal has no exit code and is given as 128.
            outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        posix_spawn_file_actions_destroy(&actions);
        outcome.output = ReadFile(out);
        outcome.errors = ReadFile(err);
        return outcome;
    }
    static std::string StoredText(const std::string& key, const std::string& name) {
        const auto value = Stored(key, name);
        return value ? value->Text() : "(missing)";
    }
    static std::string RegisteredProgram() {
        std::string program;
        // The result is ignored: an absent registration shows as an empty string.
        tolk::FindLocalServer(CLSID_VordelServer, program);
        return program;
    }
};

TEST_F(LocalServerProgramTest, HelpPrintsTheUsage) {
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.output.find("Usage: TolkInstrument"), std::string::npos);
}

TEST_F(LocalServerProgramTest, RegistersItselfAndUnregistersAgain) {
    const Outcome registered = Run({"-RegServer"});
    EXPECT_EQ(registered.exitCode, 0) << registered.errors;
    EXPECT_EQ(RegisteredProgram(), TolkInstrument_PATH);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Halvor.Zolan.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_VordelServer);
    // The name without a version must lead to the versioned one resolved above.
    EXPECT_EQ(StoredText("Software\\Classes\\Halvor.Zolan\\CurVer", ""), "Halvor.Zolan.1");
    const std::string classKey = tolk::ClassKeyPath(CLSID_VordelServer);
    EXPECT_EQ(StoredText(classKey, "AppID"), tolk::GuidToString(APPID_VordelServer));
    EXPECT_EQ(StoredText(classKey + "\\TypeLib", ""), tolk::GuidToString(LIBID_VordelServerLib));

    const Outcome unregistered = Run({"/unregserver"});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.errors;
    EXPECT_EQ(RegisteredProgram(), "");
    // Once the name is gone from the registry, the lookup reports an invalid class string.
    EXPECT_EQ(CLSIDFromProgID(u"Halvor.Zolan.1", &clsid), CO_E_CLASSSTRING);
}

TEST_F(LocalServerProgramTest, AFailedRegistrationExitsWithOneAndItsResult) {
    // A registry path that names a folder cannot be written.
    std::filesystem::create_directories(HomePath("folder.reg"));
    setenv("TOLK_REGISTRY", HomePath("folder.reg").c_str(), 1);
    const Outcome outcome = Run({"-RegServer"});
    EXPECT_EQ(outcome.exitCode, 1);
    // The whole error text is compared, so any extra line fails the test too.
    EXPECT_EQ(outcome.errors, "Cannot read the registry file " + HomePath("folder.reg") +
                                  ": Is a directory\n"
                                  "TolkInstrument: registration failed: 0x80004005 E_FAIL: the "
                                  "operation failed; the diagnostic log says why\n");
}

}  // namespace
