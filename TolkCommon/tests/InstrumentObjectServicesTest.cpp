/*
 * Checks the services a module offers besides alarms: snapshot files, the system name and
 * broadcast trigger, console arguments and launch, the run context, firmware comparison and method
 * parameters. Results are read where they land: files in the XML folder, request bytes recorded by
 * the test connection, program starts caught by a replacement starter, or the module's own fields.
 * The system name links several of these, as it is part of the snapshot names, the trigger packet
 * and the console arguments. The console tests build on the same fixture and add a folder tree and
 * a registry setting for the program folder.
 */
#include <filesystem>

#include "BuildTreePaths.h"
#include "ModuleObjectFixture.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/os/ComputerName.h"
#include "Platform/process/StartProgram.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace tolk::testing {
namespace {

class InstrumentObjectServicesTest : public ModuleObjectFixture {
protected:
    void SetUp() override {
        ModuleObjectFixture::SetUp();
        // The folder must exist before a test lists it, because directory_iterator throws on a
        // missing folder and one test expects an empty listing.
        std::filesystem::create_directories(InstrumentXmlFolder());
    }
    static bool InXmlFolder(const std::string& name) {
        return std::filesystem::exists(InstrumentXmlFolder() + "/" + name);
    }
    static std::string XmlFile(const std::string& name) {
        return ReadFile(InstrumentXmlFolder() + "/" + name);
    }
    static std::vector<std::string> XmlFolderFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(InstrumentXmlFolder()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives the names in no fixed order, so they are sorted before tests
        // compare them with a whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Name and serial number both go into the file name, and a snapshot is skipped while the serial
// number is still the default. SaveConfigSnapshot writes the text held in m_bstrConfigSnapshot to
// the same file as SaveConfig, replacing what was there.
TEST_F(InstrumentObjectServicesTest, SnapshotsAreNamedFromModelSystemAndSerialNumber) {
    TestModule module;
    module.m_strSystemName = "LAB1";
    module.SaveConfig(u"<Config/>");
    EXPECT_TRUE(XmlFolderFiles().empty()) << "no snapshot without a real serial number";

    module.m_strSerialNumber = "12345678";
    module.SaveConfig(u"<Config/>");
    module.SaveStatusDetail(u"<StatusDetail/>");
    EXPECT_EQ(XmlFile("Zolan-Config-LAB1-12345678.xml"), "<Config/>");
    EXPECT_EQ(XmlFile("Zolan-StatusDetail-LAB1-12345678.xml"), "<StatusDetail/>");

    module.m_bstrConfigSnapshot = BstrFromUtf8("<Config>2</Config>");
    module.SaveConfigSnapshot();
    EXPECT_EQ(XmlFile("Zolan-Config-LAB1-12345678.xml"), "<Config>2</Config>");
}

// Slashes, backslashes, line breaks and the dots used here are dropped from the name parts:
// "../../LAB\1" becomes "LAB1" and "12/34\n56..78" becomes "12345678". Comparing the whole listing
// also shows that exactly one file was made in the folder.
TEST_F(InstrumentObjectServicesTest, SnapshotNamesFromOutsideStayInTheXmlFolder) {
    TestModule module;
    module.m_strSystemName = "../../LAB\\1";
    module.m_strSerialNumber = "12/34\n56..78";
    module.SaveConfig(u"<Config/>");
    EXPECT_EQ(XmlFolderFiles(), std::vector<std::string>{"Zolan-Config-LAB1-12345678.xml"});
}

TEST_F(InstrumentObjectServicesTest, RotatedSnapshotsTakeTurns) {
    TestModule module;
    module.m_strSystemName = "LAB1";
    module.m_strSerialNumber = "12345678";
    const char16_t* texts[] = {u"<A/>", u"<B/>", u"<C/>", u"<D/>"};
    // With a rotation of 3 the saves go to files 1, 2, 3 and then 1 again, so the fourth text,
    // <D/>, replaces <A/> while file 3 keeps <C/>.
    for (const char16_t* text : texts) module.SaveStatusDetail(text, 3);
    EXPECT_EQ(XmlFolderFiles(),
              (std::vector<std::string>{"1-Zolan-StatusDetail-LAB1-12345678.xml",
                                        "2-Zolan-StatusDetail-LAB1-12345678.xml",
                                        "3-Zolan-StatusDetail-LAB1-12345678.xml"}));
    EXPECT_EQ(XmlFile("1-Zolan-StatusDetail-LAB1-12345678.xml"), "<D/>");
    EXPECT_EQ(XmlFile("3-Zolan-StatusDetail-LAB1-12345678.xml"), "<C/>");
}

// Numbers go out with the low byte first: command 273 is 0x0111, sent as 11 01. The 28 bytes
// counted are the whole packet: 4 of header, 22 of payload and 2 of checksum. The checksum is the
// sum of the bytes before it, here 498 or 0x01F2.
TEST_F(InstrumentObjectServicesTest, TheBroadcastTriggerRequestByteForByte) {
    TestModule& module = ConnectedModule();
    module.m_strSystemName = "LAB1";
    m_connection->QueueReply(ReplyWith({}));
    EXPECT_TRUE(module.SetBroadcastTrigger(InstrumentObjectCommon::TriggerMode1, 2.5f, 1));
    ASSERT_EQ(m_connection->m_requests.size(), 1u);
    EXPECT_EQ(m_connection->m_requests[0],
              (Bytes{0x11, 0x01, 0x1C, 0x00,            // command 273, 28 bytes
                     0x01, 0x38, 0x00,                  // version 1, size 56
                     0x02,                              // mode 1 goes as code 2
                     0x00, 0x00, 0x20, 0x40,            // 2.5
                     0x00, 0x00, 0x00, 0x00,            // 0
                     0x01, 0x00,                        // broadcast, reserved
                     0x24, 0x00,                        // name field size 36
                     0x04, 0x00, 'L',  'A',  'B', '1',  // the system name
                     0xF2, 0x01}));                     // checksum
    // The one queued reply was used up by the first call, so this request gets no answer and the
    // method reports false.
    EXPECT_FALSE(module.SetBroadcastTrigger(InstrumentObjectCommon::TriggerMode0, 0, 1))
        << "no reply";
}

// The module keeps all 40 characters, while the packet carries 32. The offsets follow the layout
// in the byte-for-byte test: byte 7 is the mode, 16 the broadcast flag and 20 the low byte of the
// name length. The size is 4 + 16 + 2 + 32 + 2 = 56 bytes.
TEST_F(InstrumentObjectServicesTest, SetSystemNameSendsItAsTheBroadcastSetting) {
    TestModule& module = ConnectedModule();
    m_connection->QueueReply(ReplyWith({}));
    const std::string longName(40, 'S');
    module.SetSystemName(longName.c_str());
    EXPECT_STREQ(module.SystemName(), longName.c_str());
    ASSERT_EQ(m_connection->m_requests.size(), 1u);
    const Bytes& request = m_connection->m_requests[0];
    EXPECT_EQ(request[7], 1) << "mode 2 goes as code 1";
    EXPECT_EQ(request[16], 0) << "no broadcast flag";
    ASSERT_EQ(request.size(), 4u + 16u + 2u + 32u + 2u);
    EXPECT_EQ(request[20], 32) << "the name is cut to 32 characters";
    EXPECT_NE(LogText("log.txt").find("[System] "), std::string::npos);
    EXPECT_NE(LogText("log.txt").find("Setting system name to '" + longName + "'"),
              std::string::npos);

    // Without an instrument the name is still stored and nothing is sent. The pointer is set to
    // null after the delete so that the module does not follow a pointer to a freed object.
    TestModule unconnected;
    delete unconnected.m_pInstrument;
    unconnected.m_pInstrument = nullptr;
    unconnected.SetSystemName("LAB2");
    EXPECT_STREQ(unconnected.SystemName(), "LAB2");
}

// The fallback is also written to m_strSystemName, so asking for the name changes the module's
// state.
TEST_F(InstrumentObjectServicesTest, WithoutASystemNameTheComputerNameIsTaken) {
    TestModule module;
    EXPECT_EQ(module.SystemName(), ComputerName());
    EXPECT_EQ(module.m_strSystemName, ComputerName());
}

TEST_F(InstrumentObjectServicesTest, ConsoleArguments) {
    const std::string computer = ComputerName();
    TestModule module;
    auto args = [&module] {
        CComBSTR text;
        // Attach takes over the returned string without copying it, so it is freed when `text`
        // goes out of scope.
        text.Attach(module.GetConsoleArgs());
        return text.ToUtf8();
    };
    EXPECT_EQ(args(), "");

    // A system name equal to the computer name is given as "none". Arguments are numbered from 1
    // and each has a space on both sides, which leaves two spaces between neighbours and one at
    // the end.
    module.m_strSystemName = computer;
    module.m_ConsoleArgs = {"Pumps"};
    EXPECT_EQ(args(), "System=none Machine=" + computer + "  1=Pumps ");

    module.m_strSystemName = "LAB1";
    // Spaces inside an argument are kept, and a long one is cut to 60 characters, as the 70 x's
    // show.
    module.m_ConsoleArgs = {"a b", std::string(70, 'x')};
    EXPECT_EQ(args(),
              "System=LAB1 Machine=" + computer + "  1=a b  2=" + std::string(60, 'x') + " ");
}

// Replaces the program starter with one that records the arguments and folder and reports success,
// so LaunchConsole runs to its end without starting a real program.
class ConsoleLaunchTest : public InstrumentObjectServicesTest {
protected:
    struct Start {
        std::vector<std::string> arguments;
        std::string folder;
    };
    // Declared before m_starter, whose function writes to it, so that the list is built first and
    // destroyed last.
    std::vector<Start> m_starts;
    ScopedProgramStarter m_starter{
        [this](const std::vector<std::string>& arguments, const std::string& folder) {
            m_starts.push_back({arguments, folder});
            return true;
        }};
    std::string m_bin;

    void SetUp() override {
        InstrumentObjectServicesTest::SetUp();
        std::filesystem::create_directories(HomePath("Apps/HTML"));
        // The path is made canonical because the tests compare whole path strings. The bin folder
        // is expected beside HTML, under the same parent, and is not created here since most tests
        // need only its name.
        const std::string apps = std::filesystem::canonical(HomePath("Apps")).string();
        SetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", apps + "/HTML");
        m_bin = apps + "/bin";
    }
};

// The flag decides about the console alone: true starts the server and then the console, false
// just the server. The bin folder is passed to the starter as the working folder, and the caller's
// own current folder must stay as it was.
TEST_F(ConsoleLaunchTest, StartsTheServerAndTheConsoleFromTheBinFolder) {
    const auto callerFolder = std::filesystem::current_path();
    TestModule module;
    module.LaunchConsole(true);
    ASSERT_EQ(m_starts.size(), 2u);
    const std::string server = m_bin + "/TessanServer.exe";
    const std::string console = m_bin + "/TessanConsole.exe";
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{server});
    EXPECT_EQ(m_starts[0].folder, m_bin);
    EXPECT_EQ(m_starts[1].arguments, std::vector<std::string>{console});
    EXPECT_EQ(m_starts[1].folder, m_bin);
    EXPECT_EQ(std::filesystem::current_path(), callerFolder);

    m_starts.clear();
    module.LaunchConsole(false);
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{server});
}

// With the setting at Apps/web instead of an HTML folder, the program folder comes out empty, so
// what remains of the server's path is "/TessanServer.exe".
TEST_F(ConsoleLaunchTest, ARootWithoutAnHtmlFolderGivesNoProgramFolder) {
    SetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", HomePath("Apps/web"));
    TestModule module;
    module.LaunchConsole(false);
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{"/TessanServer.exe"});
    EXPECT_EQ(m_starts[0].folder, "");
}

// A helper program is copied under the server's name and run from the bin folder, so that the
// module finds a live process at that path. Even with the console asked for, neither program is
// started then.
TEST_F(ConsoleLaunchTest, NothingStartsWhileTheServerRuns) {
    std::filesystem::create_directories(m_bin);
    const std::string server = m_bin + "/TessanServer.exe";
    std::filesystem::copy_file(CommonTestChild_PATH, server);
    ChildProcess running(server, {"log", "0", "x"});
    // Waiting for "ready" makes sure the helper is up before LaunchConsole looks for it; otherwise
    // the result would depend on timing.
    ASSERT_EQ(running.ReadLine(), "ready");

    TestModule module;
    module.LaunchConsole(true);
    EXPECT_TRUE(m_starts.empty());

    running.WriteLine("go");
    EXPECT_EQ(running.ReadLine(), "done");
    EXPECT_EQ(running.Wait(), 0);
}

// Each <Password> is removed up to the next closing tag, including elements inside it such as
// <b/>. This is done on the text, not on parsed XML, so fragments with several roots work, and an
// opening tag with no closing tag after it is left alone.
TEST_F(InstrumentObjectServicesTest, SetContextDropsEveryPasswordElement) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"<User>ann</User><Password>secret</Password><Run>7</Run>",
         u"<User>ann</User><Run>7</Run>"},
        {u"<Password>a</Password><X/><Password>b<b/></Password>", u"<X/>"},
        {u"<Password></Password>", u""},
        {u"<Password>unclosed", u"<Password>unclosed"},
        {u"</Password><Password>", u"</Password><Password>"},
        {u"<Run>7</Run>", u"<Run>7</Run>"},
    };
    TestModule module;
    for (auto [context, kept] : cases) {
        module.SetContext(CComBSTR(context));
        EXPECT_TRUE(module.GetContext() == kept) << module.GetContext().ToUtf8();
    }
    // A default CComBSTR holds a null string, and the stored context then becomes null again and
    // does not keep the last case's text.
    module.SetContext(CComBSTR());
    EXPECT_EQ(module.m_bstrContext, nullptr);
}

// SetContext filters before storing, so PostAlarm can pass the stored context on and the logger
// gets just the <User> element.
TEST_F(InstrumentObjectServicesTest, TheAlarmLoggerGetsTheContextWithoutItsPassword) {
    auto logger = InstallAlarmLogger();
    TestModule module;
    module.SetContext(CComBSTR(u"<User>ann</User><Password>secret</Password>"));
    module.PostAlarm("Leak", "Leak", eInstrAlarmWarning);
    ASSERT_EQ(logger->calls.size(), 1u);
    EXPECT_EQ(logger->calls[0].context, "<User>ann</User>");
}

TEST_F(InstrumentObjectServicesTest, CompareFirmwareVersion) {
    struct Case {
        const char* first;
        const char* second;
        int expected;
    } cases[] = {
        {"2.10", "2.9", 1},         {"2.9", "2.10", -1},
        {"2.1.0", "2.1", 0},        {"2.5.12", "2.5.11", 1},
        {"2.5.12.99", "2.5.12", 0}, {"2..5", "2.5", 0},
        {" 2 5", "2.5", 0},         {"", "0", 0},
        {"abc", "0.0.0", 0},        {"1.9999", "2", -1},
        {"3.0.1", "3", 1},          {nullptr, "0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstrumentObjectCommon::CompareFirmwareVersion(c.first, c.second), c.expected)
            << (c.first ? c.first : "(null)") << " vs " << c.second;
}

TEST_F(InstrumentObjectServicesTest, ParseMethodParametersSetsTheNextRunsFunction) {
    struct Case {
        const char16_t* xml;
        SampleType::Function function;
        unsigned int runTime;
    } cases[] = {
        {u"<MethodParameters><Parameters instance=\"Pump1\"><WetPrime><Time>2.5</Time>"
         u"</WetPrime></Parameters></MethodParameters>",
         SampleType::WetPrime, 150},
        {u"<MethodParameters><Parameters instance=\"Pump2\"><WetPrime><Time>2.5</Time>"
         u"</WetPrime></Parameters></MethodParameters>",
         SampleType::None, 0},
        {u"<MethodParameters><Parameters><PurgeInjector/><SystemPrep/><WashNeedle/>"
         u"</Parameters></MethodParameters>",
         SampleType::SystemPrep, 0},
        {u"<MethodParameters><Parameters instance=\"Pump1\"><SystemPrep/></Parameters>"
         u"<Parameters><PurgeDetector/></Parameters></MethodParameters>",
         SampleType::PurgeDetector, 0},
        {u"<MethodParameters><Parameters><WetPrime/></Parameters></MethodParameters>",
         SampleType::WetPrime, 0},
        {u"<Method><Parameters><WashNeedle/></Parameters></Method>", SampleType::None, 0},
        {u"<MethodParameters><Parameters><WashNeedle>", SampleType::None, 0},
    };
    for (const Case& c : cases) {
        TestModule module;
        // Starting from a function that no case expects shows that the None results come from a
        // reset: another instance, a wrong root element or broken XML clears the old choice and
        // does not keep it.
        module.m_SampleType.SetFunction(SampleType::RefreshSyringe);
        module.ParseMethodParameters(c.xml);
        EXPECT_EQ(module.m_SampleType.GetFunction(), c.function) << Utf16ToUtf8(c.xml);
        EXPECT_EQ(module.m_SampleType.GetRunTime(), c.runTime) << Utf16ToUtf8(c.xml);
    }
}

}  // namespace
}  // namespace tolk::testing
