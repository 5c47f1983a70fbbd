/*
 * Checks the document helpers that turn a DOM into XML text, format message texts, recognise new
 * methods and write XML files to the model's folder, along with the copying of methods.
 * RecordingDocument supplies the DOM and notes the text it is asked to load, so the flow from file
 * or string through LoadFromXML to the generated output can be followed. Files are written either
 * directly, in numbered rotation, or under a named mutex through a temporary file. The answer
 * about the running host is cached and shared between calls.
 */
#include "TolkCommon/instrument/InstrumentDocument.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "LogFixture.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/InstrumentMethod.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

namespace fs = std::filesystem;

// A document over a DOM of its own that records what it was asked to load.
class RecordingDocument : public InstrumentDocument {
public:
    using InstrumentDocument::LoadFromXML;
    tolk::XmlDocument GetDomPtr() override { return m_dom; }
    // The override takes the XML text itself and notes it before parsing, so loaded shows the text
    // even when parsing fails. It would hide the base's overload that takes a file name, hence the
    // using declaration in this class.
    bool LoadFromXML(const OLECHAR* xml) override {
        loaded = tolk::Utf16ToUtf8(xml ? xml : u"");
        return m_dom.LoadXml(loaded);
    }
    std::string loaded;

private:
    tolk::XmlDocument m_dom = tolk::XmlDocument::Create();
};

class TestMethod : public InstrumentMethod {};

class InstrumentDocumentTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        // The model ID names the last part of the XML folder, so it has to match the folder
        // created below, where the save functions write.
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        fs::create_directories(XmlFolder());
    }
    std::string XmlFolder() const { return Home() + "/html/Zolan"; }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(XmlFolder()))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to make the
        // comparisons stable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Holds a string that the calls fill in through its address and frees the last one at the end of
// the test; SysFreeString accepts null.
struct OwnedBstr {
    BSTR text = nullptr;
    ~OwnedBstr() { SysFreeString(text); }
};

TEST_F(InstrumentDocumentTest, GeneratedXmlIsTheRootElementWithoutDeclaration) {
    RecordingDocument document;
    OwnedBstr xml;
    xml.text =
        tolk::BstrFromUtf8("<?xml version=\"1.0\"?><Status a=\"1\"><Flow>2.5</Flow></Status>");
    EXPECT_FALSE(document.GenerateXML(&xml.text, {}));  // loads, but has nothing to write
    EXPECT_EQ(document.loaded.substr(0, 5), "<?xml");

    // The failed call above has already loaded the text into the document's own DOM, which is why
    // it can be handed in here.
    ASSERT_TRUE(document.GenerateXML(&xml.text, document.GetDomPtr()));
    EXPECT_EQ(tolk::BstrToUtf8(xml.text), "<Status a=\"1\"><Flow>2.5</Flow></Status>");

    ASSERT_TRUE(document.GenerateCompressedXML(&xml.text, document.GetDomPtr()));
    const std::string expected = "<Status a=\"1\"><Flow>2.5</Flow></Status>";
    // The text has 39 characters of one byte each. A BSTR here holds two-byte units, so one byte
    // of padding brings it to 40.
    ASSERT_EQ(SysStringByteLen(xml.text), expected.size() + expected.size() % 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(xml.text), expected.size()), expected);

    EXPECT_FALSE(document.GenerateXML(&xml.text, tolk::XmlDocument::Create()));  // no root
}

TEST_F(InstrumentDocumentTest, PackedFormHoldsTwoBytesPerCharacter) {
    OwnedBstr packed;
    packed.text = InstrumentDocument::GetCompressedXml(u"abc");
    ASSERT_EQ(SysStringLen(packed.text), 2u);
    // The first character goes into the low byte: 'a' is 0x61 and 'b' 0x62, giving 0x6261. The odd
    // 'c' has a zero for its partner.
    EXPECT_EQ(packed.text[0], 0x6261);
    EXPECT_EQ(packed.text[1], 0x0063);
    EXPECT_EQ(InstrumentDocument::GetCompressedXml(u""), nullptr);
    EXPECT_EQ(InstrumentDocument::GetCompressedXml(nullptr), nullptr);
}

TEST_F(InstrumentDocumentTest, FormatMessageTextFillsValueFieldsAndDropsTags) {
    // D cuts the fraction off, so 2.9 gives 2 and -2.9 gives -2, while F rounds to its number of
    // places, so 7.6 with F0 gives 8.
    struct Case {
        const char* text;
        float v0, v1, v2;
        const char* result;
        int length;
    } cases[] = {
        {"Flow {0:F2}#5# ml/min", 1.5f, 0, 0, "Flow 1.50 ml/min", 19},
        {"{0:D}#1#{1:D}#2#", 5, 7, 0, "57", 8},
        {"{0:D}", 2.9f, 0, 0, "2", 1},
        {"{0:D}", -2.9f, 0, 0, "-2", 2},
        {"{2:F0}", 0, 0, 7.6f, "8", 1},
        {"{0:D}", 3e38f, 0, 0, "2147483647", 10},  // held inside int
        {"{0:D}", -3e38f, 0, 0, "-2147483648", 11},
        {"{x:D}", 4, 9, 9, "4", 1},              // a non-digit counts as value 0
        {"a {b} {0:", 1, 0, 0, "a {b} {0:", 9},  // no value field
        {"ends {0:F", 1, 0, 0, "ends ", 5},
        {"cut {0:F2", 1, 0, 0, "cut ", 4},  // a field past the end ends the scan
        {"#1# stays", 0, 0, 0, "#1# stays", 9},
    };
    for (const auto& c : cases) {
        std::string result = "old";
        // The returned length still includes the #n# tags that the result drops: "Flow 1.50
        // ml/min" has 16 characters, and the three of "#5#" make 19.
        EXPECT_EQ(InstrumentDocument::FormatMessageText(c.text, result, c.v0, c.v1, c.v2), c.length)
            << c.text;
        EXPECT_EQ(result, c.result) << c.text;
    }
    std::string result = "unchanged";
    // Just three values are passed, so a field numbered 3 makes the call fail: it returns 0 and
    // leaves the result alone.
    EXPECT_EQ(InstrumentDocument::FormatMessageText("a {3:D}", result, 1, 2, 3), 0);
    EXPECT_EQ(result, "unchanged");

    const std::string longText(200, 'x');
    // The output is cut at 132 characters, and the returned length is that of the cut text.
    EXPECT_EQ(InstrumentDocument::FormatMessageText(longText, result, 0, 0, 0), 132);
    EXPECT_EQ(result, std::string(132, 'x'));
}

TEST_F(InstrumentDocumentTest, GetMessageVariablesListsTagNumbers) {
    struct Case {
        const char* text;
        int maximum;
        std::vector<int> ids;
    } cases[] = {
        {"P {0:F1}#12# at {1:D}#3# bar", 5, {12, 3}},
        {"P {0:F1}#12# at {1:D}#3# bar", 1, {12}},
        {"{0:D}#1# {1:D}#x2# {2:D}#4#", 5, {1}},  // a letter ends the scan
        {"}#7# {0:D}#8#", 5, {8}},                // no tag at the very start
        {"{0:D}#99999999999#", 5, {2147483647}},
        {"no tags", 5, {}},
        {"{0:D}#5", 5, {}},
    };
    for (const auto& c : cases) {
        int ids[8] = {};
        // Starts at -1 to show that the count is written even when no tag is found.
        int count = -1;
        // The maximum caps the list, so with 1 the second tag is left out. A number too large for
        // int is held at its largest value, and a tag without its closing # is not listed.
        EXPECT_EQ(InstrumentDocument::GetMessageVariables(c.text, ids, &count, c.maximum),
                  static_cast<int>(c.ids.size()))
            << c.text;
        EXPECT_EQ(std::vector<int>(ids, ids + count), c.ids) << c.text;
    }
}

TEST_F(InstrumentDocumentTest, NewMethodNamesDependOnTheHost) {
    // Without the host just an empty name or a bare "untitled" is new. With it, the last part of a
    // path is looked at too, without regard to case, and "default" counts as well.
    struct Case {
        const char* name;
        bool underOrvane;
        bool otherwise;
    } cases[] = {
        {"", true, true},
        {"untitled", true, true},
        {"C:\\Methods\\Untitled.met", true, false},
        {"default", true, false},
        {"Methods\\Default", true, false},
        {"Gradient 5", false, false},
    };
    // Refreshes the cached answer first, so the loop below surely runs for the case without the
    // host.
    ASSERT_FALSE(InstrumentDocument::IsOrvane(true));
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(InstrumentDocument::IsNewMethod(name), c.otherwise) << c.name;
    }

    const std::string host = HomePath("Hollin.exe");
    // The host is recognised by the name of a running program, so a renamed copy of sleep can
    // stand in for it; 600 seconds keeps it alive through the checks.
    fs::copy_file("/bin/sleep", host);
    tolk::testing::ChildProcess orvane(host, {"600"});
    ASSERT_TRUE(orvane.Started());
    EXPECT_FALSE(InstrumentDocument::IsOrvane(false));  // cached until refreshed
    ASSERT_TRUE(InstrumentDocument::IsOrvane(true));
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(InstrumentDocument::IsNewMethod(name), c.underOrvane) << c.name;
    }
    EXPECT_FALSE(InstrumentDocument::IsQuisk(true));
    orvane.Kill();
    // Kill only asks for the end; waiting makes sure the process is gone before the test finishes.
    orvane.Wait();
}

TEST_F(InstrumentDocumentTest, RotationWritesNumberedFilesInTurn) {
    const char* names[] = {"a.xml", "b.xml", "a.xml", "c.xml", "a.xml"};
    const char16_t* texts[] = {u"<A/>", u"<B/>", u"<C/>", u"<D/>", u"<E/>"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(InstrumentDocument::SaveXMLFile(names[i], texts[i], 3));
    // One counter runs across the different names: 1-a, 2-b, 3-a, then back to 1-c and 2-a. The
    // second round does not remove 1-a or 2-b, because their names differ from the new files.
    EXPECT_EQ(FolderEntries(),
              (std::vector<std::string>{"1-a.xml", "1-c.xml", "2-a.xml", "2-b.xml", "3-a.xml"}));
    EXPECT_EQ(ReadFile(XmlFolder() + "/1-c.xml"), "<D/>");
    EXPECT_EQ(ReadFile(XmlFolder() + "/2-a.xml"), "<E/>");

    // With a rotation of 1 the name gets no number in front.
    ASSERT_TRUE(InstrumentDocument::SaveXMLFile("plain.xml", u"<P/>", 1));
    EXPECT_EQ(ReadFile(XmlFolder() + "/plain.xml"), "<P/>");
}

TEST_F(InstrumentDocumentTest, LockedWriteReplacesTheFileWhole) {
    const std::string target = XmlFolder() + "/Status.xml";
    WriteFile(target, "<Old/>");
    ASSERT_TRUE(InstrumentDocument::SaveXMLAsFile("Status.xml", u"<New>\u00b5</New>"));
    EXPECT_EQ(ReadFile(target), "<New>\u00b5</New>");
    // The listing also proves that the temporary file is gone after a successful write.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Status.xml"});

    // Failures leave the target as it was and no temporary file behind.
    EXPECT_FALSE(InstrumentDocument::SaveXMLAsFile("Status.xml", u""));
    EXPECT_FALSE(InstrumentDocument::SaveXMLAsFile("Status.xml", nullptr));
    // The folder "none" does not exist, so the target cannot be put in place there.
    EXPECT_FALSE(InstrumentDocument::WriteXMLFile(XmlFolder().c_str(),
                                                  (XmlFolder() + "/none/x.xml").c_str(), u"<X/>"));
    // A directory under the target's name makes the final rename fail after the text has been
    // written, which exercises the removal of the temporary file.
    fs::create_directory(XmlFolder() + "/Dir.xml");
    EXPECT_FALSE(InstrumentDocument::SaveXMLAsFile("Dir.xml", u"<X/>"));  // rename fails
    EXPECT_EQ(ReadFile(target), "<New>\u00b5</New>");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Dir.xml", "Status.xml"}));
}

TEST_F(InstrumentDocumentTest, LockedWriteGivesUpWhenTheMutexStaysHeld) {
    const std::string target = XmlFolder() + "/Status.xml";
    WriteFile(target, "<Old/>");
    // It has to be the very name that SaveXMLAsFile uses for Status.xml; with another name the
    // writer would not be held up.
    auto mutex = tolk::NamedMutex::Open("HALVORDRAVICCONFIG_STATUS");
    ASSERT_TRUE(mutex);
    ASSERT_EQ(mutex->Wait(0), tolk::WaitResult::Obtained);
    // -1 stands for a write still under way; the thread stores 0 or 1 when it is done.
    std::atomic<int> result{-1};
    std::thread writer(
        [&] { result = InstrumentDocument::SaveXMLAsFile("Status.xml", u"<New/>") ? 1 : 0; });
    // Keeps going until the writer has given up. The mutex must stay held up to then, so it is
    // released only after the join.
    AdvanceUntil([&] { return result != -1; });
    writer.join();
    mutex->Release();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(target), "<Old/>");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Status.xml"});

    // Unlocked writes do not wait for it.
    ASSERT_EQ(mutex->Wait(0), tolk::WaitResult::Obtained);
    // If this write waited for the mutex held here, the join below would not see it finish in the
    // ordinary way.
    std::thread unlocked([&] {
        result = InstrumentDocument::WriteXMLFile(XmlFolder().c_str(), target.c_str(), u"<U/>");
    });
    unlocked.join();
    mutex->Release();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadFile(target), "<U/>");
}

TEST_F(InstrumentDocumentTest, LoadsADocumentFileOfTheXmlFolder) {
    RecordingDocument document;
    // A missing file fails before any text is handed on, so loaded stays empty.
    EXPECT_FALSE(document.LoadFromXML("Missing.xml"));
    EXPECT_EQ(document.loaded, "");
    WriteFile(XmlFolder() + "/Method.xml", "<Method><RunTime>3</RunTime></Method>");
    // The overload taking a name reads the file from the XML folder and passes its content to the
    // override, which notes it.
    EXPECT_TRUE(document.LoadFromXML("Method.xml"));
    EXPECT_EQ(document.loaded, "<Method><RunTime>3</RunTime></Method>");
}

TEST_F(InstrumentDocumentTest, MethodCopiesTakeTheRunTimeOnly) {
    TestMethod method;
    method.SetRunTime(12.5f);
    method.WaitForWireTrigger() = true;
    method.AtInitialConditions() = true;
    // The source has both flags set, but the copy starts with its own, which are false.
    TestMethod copy(method);
    EXPECT_EQ(copy.RunTime(), 12.5f);
    EXPECT_FALSE(copy.WaitForWireTrigger());
    EXPECT_FALSE(copy.AtInitialConditions());

    TestMethod target;
    target.WaitForWireTrigger() = true;
    method.SetRunTime(4);
    method.WaitForWireTrigger() = false;
    // Assignment likewise moves the run time alone: the target keeps its true although the source
    // now has false, and it does not pick up the source's AtInitialConditions.
    target = method;
    EXPECT_EQ(target.RunTime(), 4.0f);
    EXPECT_TRUE(target.WaitForWireTrigger());
    EXPECT_FALSE(target.AtInitialConditions());
}

}  // namespace
