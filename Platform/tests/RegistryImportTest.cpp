// Importing a prepared ".reg"-style configuration into the registry.
#include "BuildTreePaths.h"
#include "Platform/registry/RegistryImport.h"

#include <filesystem>

#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/registry/RegistryTree.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

// Adds a reader to the common fixture, so that each test can compare what an import left in the
// registry with plain strings.
class RegistryImportTest : public testing::TolkTest {
protected:
    // Opens the key afresh on each call. A missing key, a missing value and any other failure all
    // give "(missing)", which keeps them apart from a value that holds empty text. An empty name
    // reads the key's default value.
    static std::string Text(const std::string& path, const std::string& name) {
        RegistryKey key;
        RegistryValue value;
        if (RegistryKey::Open(path, key) != RegistryStatus::Ok ||
            key.QueryValue(name, value) != RegistryStatus::Ok)
            return "(missing)";
        return value.Text();
    }
};

TEST_F(RegistryImportTest, KeysAreMadeValuesSetAndTheRestKept) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create("Software\\Halvor\\Instruments", key), RegistryStatus::Ok);
    // The imported text does not mention Log, so this value shows that an import merges into an
    // existing key and does not replace it.
    ASSERT_EQ(key.SetValue("Log", RegistryValue::FromString("kept")), RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("HTMLDirectory", RegistryValue::FromString("/old")), RegistryStatus::Ok);

    std::string why;
    // The first section overwrites a value that exists. The second names a key four levels further
    // down, none of which exists yet, and sets its default value, written as "@".
    EXPECT_EQ(ImportRegistryText("Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments]\n"
                                 "\"HTMLDirectory\"=\"/new\"\n\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\"
                                 "Configurations\\Vordel_1\\Vordel1]\n"
                                 "@=\"Drevin_1\"\n",
                                 &why),
              RegistryStatus::Ok)
        << why;
    EXPECT_EQ(Text("Software\\Halvor\\Instruments", "Log"), "kept");
    EXPECT_EQ(Text("Software\\Halvor\\Instruments", "HTMLDirectory"), "/new");
    EXPECT_EQ(Text("Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_1\\Vordel1", ""),
              "Drevin_1");
}

// Shipped defaults never replace a setting the machine already has.
TEST_F(RegistryImportTest, OnlyMissingKeepsTheValuesThatAreThere) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create("Software\\Halvor\\Instruments\\Rivok", key), RegistryStatus::Ok);
    // Only ServiceCode exists beforehand; Log is absent from the same key. The choice is therefore
    // made for each value, not for the key as a whole.
    ASSERT_EQ(key.SetValue("ServiceCode", RegistryValue::FromString("mine")), RegistryStatus::Ok);

    std::string why;
    EXPECT_EQ(ImportRegistryText("Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Rivok]\n"
                                 "\"ServiceCode\"=\"shipped\"\n\"Log\"=dword:00000002\n",
                                 &why, ImportMode::OnlyMissing),
              RegistryStatus::Ok)
        << why;
    EXPECT_EQ(Text("Software\\Halvor\\Instruments\\Rivok", "ServiceCode"), "mine");
    // Log is a dword, so only its presence is checked, not its text.
    EXPECT_NE(Text("Software\\Halvor\\Instruments\\Rivok", "Log"), "(missing)");
}

// An import is all or nothing: a valid section ahead of the faulty one must not reach the registry
// either.
TEST_F(RegistryImportTest, ATextThatDoesNotParseChangesNothing) {
    std::string why;
    EXPECT_EQ(ImportRegistryText("Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\A]\n\"x\"=\"1\"\n"
                                 "[HKEY_CURRENT_USER\\Software\\B]\n",
                                 &why),
              RegistryStatus::DamagedFile);
    // Lines count from 1 and blank ones count too: header 1, blank 2, key A 3, its value 4, and
    // the key under the refused root 5.
    EXPECT_NE(why.find("line 5"), std::string::npos) << why;
    EXPECT_EQ(Text("Software\\A", "x"), "(missing)");
}

// A text that names no key, or a value beyond the size limit, is refused
// with its reason, and no registry file is made.
TEST_F(RegistryImportTest, NothingToImportOrAnOversizedValueWritesNothing) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    std::string oversized = header + "[HKEY_LOCAL_MACHINE\\Software\\A]\n\"x\"=hex:00";
    // The value already starts with the byte 00, so adding kMaxValueDataBytes more makes it
    // exactly one byte too large.
    for (size_t i = 0; i < kMaxValueDataBytes; ++i) oversized += ",5a";
    const struct {
        std::string text;
        RegistryStatus status;
        const char* why;
    } cases[] = {
        {"", RegistryStatus::NotFound, "it holds no key"},
        {header, RegistryStatus::NotFound, "it holds no key"},
        {oversized + "\n", RegistryStatus::DamagedFile, "line 4: value data over the limit"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ImportRegistryText(c.text, &why), c.status) << c.why;
        // rfind with position 0 matches only at the start, so the reason may go on after the
        // expected words.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
    EXPECT_FALSE(std::filesystem::exists(RegistryFilePath()));
}

// The installation's tool: a file imported whole, or only what is missing.
TEST_F(RegistryImportTest, ToolImportsAFile) {
    const std::string file = HomePath("settings.reg");
    // Runs the tool to its end and gives its exit code, so its changes are complete before Text
    // reads the registry in this process.
    auto run = [](const std::vector<std::string>& arguments) {
        testing::ChildProcess tool(TolkRegister_PATH, arguments);
        return tool.Wait();
    };
    // Rewrites the same file with another value, so that successive runs differ only in the option
    // and the value.
    auto write = [&](const char* value) {
        WriteFile(file, std::string("Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments]\n"
                                    "\"HTMLDirectory\"=\"") +
                            value + "\"\n");
    };
    write("/first");
    EXPECT_EQ(run({"--import", file}), 0);
    write("/second");
    // HTMLDirectory is already "/first", so this run succeeds without changing it; the plain
    // import further down replaces it with "/second".
    EXPECT_EQ(run({"--import-missing", file}), 0);
    EXPECT_EQ(Text("Software\\Halvor\\Instruments", "HTMLDirectory"), "/first");
    EXPECT_EQ(run({"--import", file}), 0);
    EXPECT_EQ(Text("Software\\Halvor\\Instruments", "HTMLDirectory"), "/second");

    WriteFile(file, "not a registry file\n");
    // A file that cannot be imported gives exit code 1, a command line with too few or too many
    // arguments gives 2.
    EXPECT_EQ(run({"--import", file}), 1);
    EXPECT_EQ(run({"--import", HomePath("missing.reg")}), 1);
    EXPECT_EQ(run({"--import"}), 2);
    EXPECT_EQ(run({"--import", file, "extra"}), 2);
    // None of the failed runs above touched the value from the last good import.
    EXPECT_EQ(Text("Software\\Halvor\\Instruments", "HTMLDirectory"), "/second");
}

// Each refusal has to give its exit code and a message that names the path or argument concerned,
// and none may create the registry file.
TEST_F(RegistryImportTest, ToolRefusesWhatItCannotImportAndSaysWhy) {
    WriteFile(HomePath("empty.reg"), "");
    // The device /dev/zero never reaches an end when read, so it has to be refused for its file
    // type and not after loading its content.
    const struct {
        std::vector<std::string> arguments;
        int code;
        std::string said;
    } cases[] = {
        {{"--import", Home()}, 1, "tolk-register: cannot import " + Home() + ": it is a folder"},
        {{"--import", "/dev/zero"},
         1,
         "tolk-register: cannot import /dev/zero: it is not a regular file"},
        {{"--import", HomePath("empty.reg")},
         1,
         "tolk-register: cannot import " + HomePath("empty.reg") + ": it holds no key"},
        {{"relative.so"},
         2,
         "tolk-register: the library must be given by its absolute path, not \"relative.so\""},
    };
    for (const auto& c : cases) {
        // The messages are errors, so the child is started with its error output included in what
        // ReadLine returns.
        testing::ChildProcess tool(TolkRegister_PATH, c.arguments,
                                   testing::ChildOutput::WithErrors);
        const std::string said = tool.ReadLine();
        EXPECT_EQ(tool.Wait(), c.code) << said;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    }
    EXPECT_FALSE(std::filesystem::exists(RegistryFilePath()));
}

}  // namespace
}  // namespace tolk
