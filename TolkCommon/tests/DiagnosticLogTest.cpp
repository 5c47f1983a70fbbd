/*
 * Checks the diagnostic log through its effects: a test stores settings in the registry, calls the
 * logging functions and compares the text that reaches log.txt, alarm.txt and SystemLog.txt.
 * Stored settings come into force with a DiagnosticLog call, so many tests first write a line such
 * as "settings read" and judge what follows. Level, size limits and log path then sit in a shared
 * block, reached through LogData::m_pLogData, which some tests read back or set directly. Trims
 * run apart from the caller, so a test has to wait for them before it reads the trimmed file.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "LogFixture.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/LogFiles.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

using DiagnosticLogTest = LogFixture;

// This finds a part anywhere in the text, so callers add "\n" to the part when the message must
// also end there.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The log settings as the shared block holds them.
DiagnosticLogData SharedSettings() {
    // Called for its effect, since the result is dropped; it has to come before m_pLogData is
    // dereferenced.
    GetDiagnosticLevel();
    LogData& log = *LogData::m_pLogData;
    DiagnosticLogData data{};
    // Copied into the snapshot, so later changes to the block do not alter what a test compares;
    // snprintf ends the text within the field.
    std::snprintf(data.FileName, sizeof data.FileName, "%s", log.FileName());
    data.Level = log.Level();
    data.MaxSize = log.MaxSize();
    data.MinSize = log.MinSize();
    data.Line = log.Line();
    return data;
}

TEST_F(DiagnosticLogTest, LevelsAreRoutedByLogAndLogEnable) {
    LogSettings(4);
    SetInstrumentModelID("Zolan");
    // Makes the log take in its stored settings before the loop starts to set the level itself.
    DiagnosticLog(DiagError, "Test", "settings read");
    // Each row pairs the log's level with a message's level. A message reaches log.txt when its
    // level is not DiagOff and the log's level admits it: at DiagEvent an error passes, while
    // DiagTiming and DiagDebug do not. Service messages also go to the two service files. With the
    // log at DiagOff, DiagServiceAlarm still reaches those files but DiagServiceEntry does not.
    struct Case {
        DiagnosticLevel log;
        DiagnosticLevel level;
        bool inLog;
        bool inServiceFiles;
    } cases[] = {
        {DiagOff, DiagOff, false, false},          {DiagOff, DiagServiceAlarm, false, true},
        {DiagOff, DiagServiceEntry, false, false}, {DiagOff, DiagError, false, false},
        {DiagEvent, DiagOff, false, false},        {DiagEvent, DiagServiceAlarm, true, true},
        {DiagEvent, DiagServiceEntry, true, true}, {DiagEvent, DiagError, true, false},
        {DiagEvent, DiagEvent, true, false},       {DiagEvent, DiagTiming, false, false},
        {DiagEvent, DiagDebug, false, false},      {DiagDebug, DiagOff, false, false},
        {DiagDebug, DiagDebug, true, false},       {DiagDebug, DiagServiceEntry, true, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SetDiagnosticLevel(c.log);
        // The files grow from row to row, so each row needs a text of its own; two digits and the
        // newline keep one case from matching another.
        const std::string message = tolk::Format("case %02d", ++number);
        DiagnosticLog(c.level, "Route", "%s", message.c_str());
        SCOPED_TRACE(message);
        EXPECT_EQ(Contains(LogText("log.txt"), message + "\n"), c.inLog);
        EXPECT_EQ(Contains(LogText("alarm.txt"), message + "\n"), c.inServiceFiles);
        EXPECT_EQ(Contains(LogText("SystemLog.txt"), message + "\n"), c.inServiceFiles);
    }
    // LogEnable 0 under the model's key overrides the level. The last row left the level at
    // DiagDebug, which would admit both messages, and an alarm passes even at DiagOff, so silence
    // here can come from LogEnable alone.
    PutRegistry(std::string(kInstrumentsRegistryKey) + "\\Zolan", "LogEnable",
                tolk::RegistryValue::FromDword(0));
    DiagnosticLog(DiagServiceAlarm, "Route", "silenced");
    DiagnosticLog(DiagError, "Route", "silenced");
    EXPECT_FALSE(Contains(LogText("log.txt") + LogText("alarm.txt"), "silenced"));
}

TEST_F(DiagnosticLogTest, LogEnableIsWrittenBackOnlyForAProcessWithAModel) {
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "no model");
    // LogEnable belongs under a key named after the model, so with no model set the call must not
    // create it.
    EXPECT_FALSE(Stored(std::string(kInstrumentsRegistryKey) + "\\Zolan", "LogEnable"));
    SetInstrumentModelID("Zolan");
    DiagnosticLog(DiagError, "Test", "model");
    auto enable = Stored(std::string(kInstrumentsRegistryKey) + "\\Zolan", "LogEnable");
    // Stops the test before an absent value is dereferenced.
    ASSERT_TRUE(enable);
    EXPECT_EQ(*enable, tolk::RegistryValue::FromDword(1));
}

// Another writer replaces the registry file between two calls, with a file
// of the same size within the same second.
TEST_F(DiagnosticLogTest, LogEnableChangedByAnotherWriterIsSeenAtTheNextCall) {
    LogSettings(1);
    SetInstrumentModelID("Zolan");
    DiagnosticLog(DiagError, "Test", "before");  // writes LogEnable 1 back
    const std::string path = tolk::RegistryFilePath();
    // Writes the changed text beside the registry file and renames it over the original, so a
    // reader finds either the old file or the new one, not a half-written one. Both texts have the
    // same length, hence a comparison of file sizes would not notice the change.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = ReadFile(path);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        WriteFile(path + ".other", text.replace(at, from.size(), to));
        ASSERT_EQ(std::rename((path + ".other").c_str(), path.c_str()), 0);
    };
    // Turns 1 into 0 behind the process's back; the next call must already be silent, and the
    // second replacement must switch logging on again just as promptly.
    replace("\"LogEnable\"=dword:00000001", "\"LogEnable\"=dword:00000000");
    DiagnosticLog(DiagError, "Test", "silenced");
    replace("\"LogEnable\"=dword:00000000", "\"LogEnable\"=dword:00000001");
    DiagnosticLog(DiagError, "Test", "after");
    const std::string log = LogText("log.txt");
    EXPECT_TRUE(Contains(log, "before\n"));
    EXPECT_FALSE(Contains(log, "silenced"));
    EXPECT_TRUE(Contains(log, "after\n"));
}

TEST_F(DiagnosticLogTest, LinesOfTheThreeFiles) {
    // The zone is given as a full rule with daylight time from March to November. The September
    // time below therefore lies four hours behind UTC: 18:33:11 becomes 14:33:11-04:00. The C
    // library takes up the new TZ when tzset is called.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    Clock().SetWallTime(std::chrono::system_clock::from_time_t(1380220391));  // 18:33:11 UTC
    LogSettings(4);
    SetInstrumentModelID("Zolan");
    DiagnosticLog(DiagError, "Pump", "pressure %d", 42);
    // This message brings its own newline, yet the expected lines end in just one.
    DiagnosticLog(DiagServiceAlarm, "Pump", "door open\n");
    // 300 characters go in and 254 are expected in the log, so a long message is cut and still
    // ends with a newline.
    DiagnosticLog(DiagDebug, "Pump", "%s", std::string(300, 'x').c_str());
    // The stamps are already in the files, so the zone can be dropped before the comparisons
    // without changing them.
    unsetenv("TZ");
    tzset();
    const std::string stamp = "2013-09-26T14:33:11-04:00";
    // A log.txt line holds a six-digit running number, the stamp, the model, the source in
    // brackets, 01 and the message. The alarm takes number 2 here like an ordinary line, while its
    // copies in the service files carry no number and no model.
    EXPECT_EQ(LogText("log.txt"), "000001 " + stamp + " Zolan [Pump] 01 pressure 42\n000002 " +
                                      stamp + " Zolan [Pump] 01 door open\n000003 " + stamp +
                                      " Zolan [Pump] 01 " + std::string(254, 'x') + "\n");
    EXPECT_EQ(LogText("alarm.txt"), stamp + " Pump [Service] door open\n");
    EXPECT_EQ(LogText("SystemLog.txt"), stamp + " \t Pump \t [Service] \tdoor open\n");
}

// Library code shows no box itself: without a program's hook the box is an
// error line of the log.
TEST_F(DiagnosticLogTest, MessageBoxWithoutAHookIsLogged) {
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "settings read");
    tolk::ShowMessageBox("Error Opening COM Port.", "Remote", tolk::MessageBoxIcon::Default);
    // The caption comes before the text, and MessageBox stands as the source. Level 1 is enough to
    // let the line through.
    EXPECT_TRUE(Contains(LogText("log.txt"), "[MessageBox] 01 Remote: Error Opening COM Port.\n"));
}

// Without the settings key the first call writes nothing and every later
// call logs at level 4; the size limits are made sound all the same.
TEST_F(DiagnosticLogTest, WithoutTheSettingsKeyLoggingRunsAtLevelFour) {
    // An error is the mildest test of a drop: it would pass at level 1, so its absence is not due
    // to the level.
    DiagnosticLog(DiagError, "Test", "dropped");
    EXPECT_FALSE(std::filesystem::exists(LogFile("log.txt")));
    auto shared = SharedSettings();
    EXPECT_EQ(shared.Level, DiagDebug);
    EXPECT_EQ(shared.MaxSize, 1024);
    EXPECT_EQ(shared.MinSize, 512);
    // A debug line needs level 4, so seeing it shows that the level has not merely risen above
    // off.
    DiagnosticLog(DiagDebug, "Test", "written");
    EXPECT_TRUE(Contains(LogText("log.txt"), "[Test] 01 written\n"));
}

TEST_F(DiagnosticLogTest, SizeLimitsAreMadeSoundWhileLoggingIsOn) {
    // Asking for the level does not read the stored settings; the DiagnosticLog call below does.
    EXPECT_EQ(GetDiagnosticLevel(), DiagOff);  // nothing stored in the block yet
    LogSettings(1, 512, 512);
    DiagnosticLog(DiagError, "Test", "on");
    auto shared = SharedSettings();
    // A maximum equal to the minimum leaves a trim nothing to remove, so the maximum goes from 512
    // to 1024 KB and the minimum stays.
    EXPECT_EQ(shared.MaxSize, 1024);
    EXPECT_EQ(shared.MinSize, 512);
}

TEST_F(DiagnosticLogTest, SizeLimitsStayAsReadWhileLoggingIsOff) {
    // The same pair of limits as in the test before, but with level 0 they must come back
    // unchanged. The alarm still reaches alarm.txt, which shows that the call did its work.
    LogSettings(0, 512, 512);
    DiagnosticLog(DiagServiceAlarm, "Test", "off");
    auto shared = SharedSettings();
    EXPECT_EQ(shared.MaxSize, 512);
    EXPECT_EQ(shared.MinSize, 512);
    EXPECT_TRUE(Contains(LogText("alarm.txt"), "off\n"));
}

// The log folder lies beside the root's html folder, or is the root itself;
// it is made when missing and the current directory stays where it was.
TEST_F(DiagnosticLogTest, LogFolderFollowsTheRootFolder) {
    const auto before = std::filesystem::current_path();
    // The html part is found in either case and also in the middle of a path: /Apps/HTML/Suite is
    // cut before HTML, which gives /Apps/Log. A root without such a part, as in the last row, is
    // the log folder itself.
    struct Case {
        std::string root;
        std::string folder;
    } cases[] = {
        {Home() + "/Apps/HTML/Suite", Home() + "/Apps/Log"},
        {Home() + "/Apps/html", Home() + "/Apps/Log"},
        {Home() + "/data/Suite", Home() + "/data/Suite"},
    };
    for (const auto& c : cases) {
        // The root changes on each turn within one process, so GetLogPath has to read it anew
        // rather than keep its first answer.
        PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory",
                    tolk::RegistryValue::FromString(c.root));
        std::string folder;
        EXPECT_EQ(LogData::GetLogPath(folder), c.folder);
        EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
    }
    // The root of the last row is still in force, so the line is looked for in data/Suite and not
    // in a Log folder.
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "in the root");
    EXPECT_TRUE(Contains(ReadFile(Home() + "/data/Suite/log.txt"), "in the root\n"));
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(DiagnosticLogTest, ALogFolderRemovedMeanwhileIsMadeAgainByTheNextLine) {
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "first");
    // Takes away the folder as well as the file, so the second line has to make both again.
    std::filesystem::remove_all(Home() + "/Log");
    DiagnosticLog(DiagError, "Test", "second");
    EXPECT_TRUE(Contains(LogText("log.txt"), "second\n"));
}

// Lines land where opening the path would put them, whatever another
// process did to the file between two lines: moved it away, put another
// file in its place (as a trim does), or removed it.
TEST_F(DiagnosticLogTest, EachLineFollowsWhatAnotherProcessDidToTheFile) {
    LogSettings(1);
    const std::string path = LogFile("log.txt");
    DiagnosticLog(DiagError, "Test", "first");
    // A handle kept open would follow the file to its new name. If "second" turned up in the moved
    // file, the log would be writing through such a handle.
    ASSERT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
    DiagnosticLog(DiagError, "Test", "second");
    WriteFile(path + ".trimmed", "kept\n");
    // Puts another file over the one that holds "second", so that line is gone for good, as the
    // check below expects.
    ASSERT_EQ(std::rename((path + ".trimmed").c_str(), path.c_str()), 0);
    DiagnosticLog(DiagError, "Test", "third");
    const std::string moved = ReadFile(path + ".moved");
    EXPECT_TRUE(Contains(moved, "first\n"));
    EXPECT_FALSE(Contains(moved, "second") || Contains(moved, "third"));
    const std::string log = LogText("log.txt");
    // The replacement's own text must still stand at the start, so "third" was appended and the
    // file was not truncated.
    EXPECT_EQ(log.find("kept\n"), 0u);
    EXPECT_TRUE(Contains(log, "third\n"));
    EXPECT_FALSE(Contains(log, "second"));
    std::filesystem::remove(path);
    DiagnosticLog(DiagError, "Test", "fourth");
    EXPECT_TRUE(Contains(LogText("log.txt"), "fourth\n"));
}

// An empty root folder names no log folder: no line lands in the current
// folder or at the top of the file system.
TEST_F(DiagnosticLogTest, EmptyRootFolderWritesNoLogFile) {
    LogSettings(1);
    PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory", tolk::RegistryValue::FromString(""));
    // The string starts with text in it, so an empty answer cannot be a leftover of an empty
    // start.
    std::string folder = "left";
    EXPECT_EQ(LogData::GetLogPath(folder), "");
    const auto before = std::filesystem::current_path();
    const std::string work = Home() + "/work";
    std::filesystem::create_directories(work);
    // Moves into a new, empty folder, where a file opened by a bare or relative name would show up
    // as a stray entry.
    std::filesystem::current_path(work);
    DiagnosticLog(DiagError, "Test", "nowhere");
    DiagnosticLog(DiagServiceAlarm, "Test", "nowhere");
    // Performance lines depend on this threshold and not on the level. Setting it to 1 makes the
    // call below try to write; exchange hands back the old value, which is restored afterwards
    // because the variable is global.
    const int32_t threshold = PerfThresholdMsec.exchange(1);
    PerformanceLog("Identify", "nowhere");
    PerfThresholdMsec = threshold;
    const float values[] = {1.0f};
    DumpDataBuffer(values, 1, "Pump");
    // A trim of a file elsewhere has no log folder for its temporary file.
    const std::string big = Home() + "/big.txt";
    // About 1100 KB, more than the 1024 KB maximum seen in the tests above.
    WriteFile(big, std::string(1100 * 1024, 'x') + "\n");
    StartLogTrim(big, "LogTrimThread");
    // The current directory belongs to the whole process, so the trim must be over before it
    // changes back; a late relative path would otherwise miss the folder being checked.
    EXPECT_TRUE(WaitForLogTrims(10000));
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_FALSE(std::filesystem::exists(Home() + "/Log"));
}

TEST_F(DiagnosticLogTest, LogPathIsPublishedInTheBlock) {
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "short");
    // The full path of log.txt is published, not just its folder.
    EXPECT_EQ(std::string(SharedSettings().FileName), Home() + "/Log/log.txt");
}

// A log folder too long for the block's 80-byte path fields is not published
// there; the process still writes into it.
TEST_F(DiagnosticLogTest, PathTooLongForTheBlockIsNotPublishedButUsed) {
    // Even without the home folder, the slash, 70 letters and "/Log/log.txt" make 83 characters,
    // so the path cannot fit in 80 bytes wherever the test runs.
    const std::string root = Home() + "/" + std::string(70, 'p') + "/html";
    PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory", tolk::RegistryValue::FromString(root));
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "long");
    // The field stays empty instead of holding a cut path, which would name a different file.
    EXPECT_EQ(std::string(SharedSettings().FileName), "");
    EXPECT_TRUE(Contains(ReadFile(Home() + "/" + std::string(70, 'p') + "/Log/log.txt"), "long\n"));
}

TEST_F(DiagnosticLogTest, TrimNoticeSkipsANumberAndTheTrimKeepsWholeLines) {
    // The limits are in KB: above 2 KB a trim is due, and it brings the file down to 1 KB. The 25
    // lines below have about 118 bytes each, close to 2,950 in total, so the maximum is passed.
    LogSettings(1, 2, 1);
    SetInstrumentModelID("Zolan");
    for (int i = 1; i <= 25; ++i) {
        DiagnosticLog(DiagError, "Test", "line %d %s", i, std::string(60, '.').c_str());
    }
    // The trim works on the file while the test goes on, so its size and lines mean nothing until
    // it has ended.
    ASSERT_TRUE(WaitForLogTrims(tolk::kInfinite));
    EXPECT_LE(LogText("log.txt").size(), 1024u);
    DiagnosticLog(DiagError, "Test", "line 26");
    const auto lines = Lines(LogText("log.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 6), "000028");
    // Matches a line from its number to its end. A trim that cut in the middle of a line would
    // leave a first line without its number, and the match would fail.
    const std::regex whole(R"((\d{6}) .+ Zolan \[(Test|Diag)\] 01 (.*))");
    std::vector<std::string> numbers;
    for (const auto& line : lines) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, whole)) << line;
        numbers.push_back(parts[1]);
    }
    auto notice = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return Contains(line, "[Diag] 01 Trimming file to LogMinKB");
    });
    ASSERT_NE(notice, lines.end());
    EXPECT_EQ(notice->substr(0, 6), "000025");
    // The notice must have a successor before the iterator behind it is read.
    ASSERT_NE(notice + 1, lines.end());
    EXPECT_EQ((notice + 1)->substr(0, 6), "000027");
    EXPECT_TRUE(Contains(*(notice + 1), "line 25 "));
    // The numbers have six digits with leading zeros, so their order as text is their order as
    // numbers.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

// A trim that would have to keep more than the file holds leaves the file as
// it is instead of emptying it.
TEST_F(DiagnosticLogTest, TrimKeepsTheWholeFileWhenItIsAlreadySmallEnough) {
    // Sets up the shared block without logging a line, so that the limits can be written straight
    // into it below.
    ASSERT_TRUE(LogData::PrepareLogData());
    LogData& log = *LogData::m_pLogData;
    std::string text;
    // Each line has 78 bytes: six digits, a space, 70 dashes and the newline. Forty of them make
    // 3,120 bytes.
    for (int i = 0; i < 40; ++i) text += tolk::Format("%06d %s\n", i, std::string(70, '-').c_str());
    // With 1 and 5 KB the file is over its maximum, but the 5,120 bytes to keep are more than its
    // 3,120, so nothing may go. With 2 and 1 KB at most 1,024 bytes stay, which is room for 13
    // whole lines, or 1,014 bytes.
    struct Case {
        int32_t maxKB;
        int32_t minKB;
        bool kept;
    } cases[] = {{1, 5, true}, {2, 1, false}};
    for (const auto& c : cases) {
        const std::string path = HomePath("trim.txt");
        WriteFile(path, text);
        log.MaxSize() = c.maxKB;
        log.MinSize() = c.minKB;
        StartLogTrim(path, "LogTrimThread");
        ASSERT_TRUE(WaitForLogTrims(tolk::kInfinite));
        const std::string after = ReadFile(path);
        if (c.kept) {
            EXPECT_EQ(after, text);
        } else {
            EXPECT_LE(after.size(), 1024u);
            // What is left must be the unchanged end of the old text, so the oldest lines are the
            // ones that go.
            EXPECT_EQ(text.substr(text.size() - after.size()), after);
            // The space after the six-digit number stands at index 6 only if the kept text starts
            // at the beginning of a line.
            EXPECT_EQ(after.substr(6, 1), " ");
        }
    }
}

// A trim that cannot write its temporary file leaves the file whole and says
// so in it, with the system's error.
TEST_F(DiagnosticLogTest, FailedTrimLeavesTheFileAndWritesWhy) {
    ASSERT_TRUE(LogData::PrepareLogData());
    LogData& log = *LogData::m_pLogData;
    std::string folder;
    LogData::GetLogPath(folder);
    // A folder in the temporary file's place: it can be neither removed nor
    // opened for writing.
    std::filesystem::create_directories(folder + "/templog.txt/kept");
    const std::string path = HomePath("trim.txt");
    std::string text;
    for (int i = 0; i < 40; ++i) text += tolk::Format("%06d %s\n", i, std::string(70, '-').c_str());
    WriteFile(path, text);
    // The text has 3,120 bytes, above the 2,048 allowed here, so the trim gets as far as its
    // temporary file.
    log.MaxSize() = 2;
    log.MinSize() = 1;
    StartLogTrim(path, "LogTrimThread");
    ASSERT_TRUE(WaitForLogTrims(tolk::kInfinite));
    // EISDIR is the error of opening a folder for writing, so the failed open is reported and not
    // the failed removal. The notice follows the old text as a bare line, without number or stamp.
    EXPECT_EQ(ReadFile(path),
              text + tolk::Format("Exception encountered while attempting to trim the file (%d)\n",
                                  EISDIR));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/templog.txt/kept"));
}

TEST_F(DiagnosticLogTest, XmlIsLoggedInPiecesEndingAtEndTags) {
    LogSettings(4);
    DiagnosticLog(DiagDebug, "Test", "settings read");
    // Text without tags offers no place to break, so it is cut by length: 250 characters become
    // pieces of 102, 102 and 46.
    DiagnosticLogXml(DiagDebug, "Xml", std::u16string(250, u'a').c_str());
    DiagnosticLogXml(DiagDebug, "Xml", u"<a><b>x</b></a>");
    std::vector<std::string> messages;
    for (const auto& line : Lines(LogText("log.txt"))) {
        // The marker has nine characters, so adding 9 to its position leaves the bare message.
        if (Contains(line, "[Xml] 01 "))
            messages.push_back(line.substr(line.find("[Xml] 01 ") + 9));
    }
    // Each call starts with its own "XML:" line, and the pieces follow with dots in front. In the
    // second text the first piece ends after </b>, the first end tag, and </a> is left for the
    // next.
    const std::vector<std::string> expected = {"XML:",
                                               "... " + std::string(102, 'a'),
                                               "... " + std::string(102, 'a'),
                                               "... " + std::string(46, 'a'),
                                               "XML:",
                                               "... <a><b>x</b>",
                                               "... </a>"};
    EXPECT_EQ(messages, expected);
}

TEST_F(DiagnosticLogTest, XmlAndLevelZeroCallsWriteNothingWhileLoggingIsOff) {
    LogSettings(0);
    DiagnosticLog(DiagServiceAlarm, "Test", "read the settings");
    DiagnosticLogXml(DiagDebug, "Xml", u"<a/>");
    // Level zero equals the log's level here, so a plain "not above the log's level" test would
    // let this line through.
    DiagnosticLog(DiagOff, "Test", "level zero");
    EXPECT_FALSE(std::filesystem::exists(LogFile("log.txt")));
}

}  // namespace
