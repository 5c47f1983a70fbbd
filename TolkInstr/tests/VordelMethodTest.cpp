// The pump-system object's describe, print and function operations and the
// features it does not offer, against the Ixtal pump model.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Platform/com/TaskMemoryShortage.h"
#include "TolkCommon/services/Folders.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

// Used in two ways: GetFunctions must return exactly this text, and RunFunctions must accept it. A
// change in spacing or attributes breaks the comparison.
constexpr const char* kFlowOn =
    "<ZolanFunction version=\"1\"><Vordel1><Pump>On</Pump></Vordel1></ZolanFunction>";
constexpr const char* kFlowOff =
    "<ZolanFunction version=\"1\"><Vordel1><Pump>Off</Pump></Vordel1></ZolanFunction>";
// Command numbers as the pump model records them; Received counts them to tell what really went
// out to the pump.
constexpr int kPumpOn = 1005;
constexpr int kPumpOff = 1006;
constexpr unsigned kPointerFailure = 0x80004003;

// Puts the pump into the registry before each test but leaves Create and Identify to the test, so
// that the behaviour before Identify can be checked too.
class VordelMethodTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        ConfigurePump();
    }
    // A null BSTR becomes "(null)", so a comparison can tell a missing text from an empty one. The
    // caller still owns the BSTR.
    static std::string Text(BSTR text) { return text ? BstrToUtf8(text) : "(null)"; }
    // How often the pump model received `command`.
    size_t Received(int command) const {
        const std::vector<int> commands = m_model.Commands();
        return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
    }
    // Builds the log text for a null out pointer. The host sees S_OK in these cases, so the tests
    // have to look for this line.
    static std::string PointerFailure(const char* operation) {
        return std::string("oVordel:") + operation + " failed with hr=0x80004003";
    }
};

TEST_F(VordelMethodTest, DescribeCopiesTheSystemsDescriptionOnceIdentified) {
    CComPtr<IInstrument> object = Create();
    _InstrDescription description;
    // Filling the structure with 0x5A first means that the byte comparison with a zeroed one
    // passes only if Describe has cleared it.
    std::memset(&description, 0x5A, sizeof description);
    SHORT count = 7;
    // A pointer that is not null and must not be followed; finding null afterwards proves that
    // Describe wrote to it.
    IID* interfaces = reinterpret_cast<IID*>(&count);
    ASSERT_EQ(object->Describe(&description, &count, &interfaces), S_OK);
    const _InstrDescription zeroed{};
    EXPECT_EQ(std::memcmp(&description, &zeroed, sizeof description), 0) << "before Identify";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(interfaces, nullptr);

    ASSERT_EQ(Identify(object), S_OK);
    ASSERT_EQ(object->Describe(&description, &count, &interfaces), S_OK);
    EXPECT_EQ(Text(description.fullName), "Halvor Pemmer System");
    EXPECT_EQ(Text(description.shortName), "Halvor Pemmer System");
    EXPECT_EQ(Text(description.serialNumber), "00000001");
    EXPECT_EQ(Text(description.version1), "1.00");
    EXPECT_EQ(Text(description.version2), "1.00");
    EXPECT_EQ(description.hostClass, 3);
    // The five flags are compared as one vector, so a failure prints them all together.
    EXPECT_EQ(std::vector<bool>(description.flags, description.flags + 5),
              (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(description.value, 2);
    EXPECT_EQ(description.text1, nullptr);
    EXPECT_EQ(description.text2, nullptr);
    EXPECT_EQ(description.text3, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(interfaces[0], IidOf<IInstrument>());
    // The caller owns the five texts and the interface array and frees them with SysFreeString and
    // CoTaskMemFree. The three remaining texts were null and need nothing.
    for (BSTR text : {description.fullName, description.shortName, description.serialNumber,
                      description.version1, description.version2})
        SysFreeString(text);
    CoTaskMemFree(interfaces);

    // One pointer is null in each call, so each of the three parameters has its own check, and the
    // log must hold three failures.
    EXPECT_EQ(object->Describe(nullptr, &count, &interfaces), S_OK);
    EXPECT_EQ(object->Describe(&description, nullptr, &interfaces), S_OK);
    EXPECT_EQ(object->Describe(&description, &count, nullptr), S_OK);
    EXPECT_EQ(LogCount(PointerFailure("Describe")), 3u);
}

TEST_F(VordelMethodTest, GetFunctionsOffersFlowOnAndOff) {
    CComPtr<IInstrument> object = Create();
    LONG count = -1;
    _InstrFunction* functions = nullptr;
    // The object is not identified here: the list of functions does not depend on a system.
    ASSERT_EQ(object->GetFunctions(&count, &functions), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(functions[0].id, 1);
    EXPECT_EQ(Text(functions[0].name), "Flow On");
    EXPECT_EQ(Text(functions[0].functionXml), kFlowOn);
    EXPECT_EQ(functions[1].id, 2);
    EXPECT_EQ(Text(functions[1].name), "Flow Off");
    EXPECT_EQ(Text(functions[1].functionXml), kFlowOff);
    for (LONG i = 0; i < count; ++i) {
        EXPECT_FALSE(functions[i].flags[0] || functions[i].flags[1]);
        // Each entry owns two texts, which must be freed before the array that holds their
        // pointers.
        SysFreeString(functions[i].name);
        SysFreeString(functions[i].functionXml);
    }
    CoTaskMemFree(functions);

    // Short of memory for the array: nothing is answered and the texts
    // already made are freed (the sanitizer run sees a leak).
    count = -1;
    // Again a pointer that is not null, so that the null expected after the failure must have been
    // written by GetFunctions.
    functions = reinterpret_cast<_InstrFunction*>(&count);
    {
        // The shortage lasts only for this block, so the checks and calls after it have normal
        // memory again.
        ScopedTaskMemoryShortage shortage;
        ASSERT_EQ(object->GetFunctions(&count, &functions), S_OK);
    }
    EXPECT_EQ(count, 0);
    EXPECT_EQ(functions, nullptr);
    // 0x8007000e is E_OUTOFMEMORY. Like a null pointer, it reaches the log while the host gets
    // S_OK.
    EXPECT_TRUE(LogHas("oVordel:GetFunctions failed with hr=0x8007000e"));
    EXPECT_EQ(object->GetFunctions(nullptr, &functions), S_OK);
    EXPECT_TRUE(LogHas(PointerFailure("GetFunctions")));
}

TEST_F(VordelMethodTest, FlowCanAlwaysBeStoppedButOnlyStartedInARunnableState) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    ASSERT_EQ(object->RunFunctions(CComBSTR(kFlowOn)), S_OK);
    EXPECT_EQ(Received(kPumpOn), 1u);

    // A method that does not load fails the system.
    ASSERT_EQ(Setup(object, ""), S_OK);
    // The poll stands between the setup and the check, so the state is read only after a status
    // pass has run on the failed method.
    PollOnce(object);
    ASSERT_EQ(StoredState(object), INSTR_FAILED);
    const struct {
        const char* request;
        // Running totals, not counts for one request. The pump was switched on once before the
        // loop, so the first row expects 1 and 0: the start is refused and nothing is sent. The
        // next three rows each add one off command, giving 1, 2 and 3. "on" in lower case and
        // "Start" thus end as off commands; only the exact text "On" is taken as a start here.
        size_t on, off;
    } cases[] = {
        {kFlowOn, 1, 0},
        {kFlowOff, 1, 1},
        {"<ZolanFunction version=\"1\"><Vordel1><Pump>on</Pump></Vordel1></ZolanFunction>", 1, 2},
        {"<ZolanFunction version=\"1\"><Vordel1><Pump>Start</Pump></Vordel1></ZolanFunction>", 1,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(object->RunFunctions(CComBSTR(c.request)), S_OK);
        EXPECT_EQ(Received(kPumpOn), c.on);
        EXPECT_EQ(Received(kPumpOff), c.off);
    }
    EXPECT_TRUE(LogHas("Failed: System is in FAILED state"));
}

TEST_F(VordelMethodTest, ARequestThatIsNoFunctionChangesNothing) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    // Taken after Identify, so commands sent while identifying do not count against the requests
    // below.
    const size_t sent = m_model.Commands().size();
    // Four ways to fail: an empty text, a text that is not XML, a section for Vordel2 instead of
    // Vordel1, and a root element of another kind.
    const char* const requests[] = {
        "",
        "no XML",
        "<ZolanFunction version=\"1\"><Vordel2><Pump>Off</Pump></Vordel2></ZolanFunction>",
        "<ZolanMethod version=\"1\"><Vordel1><Pump>Off</Pump></Vordel1></ZolanMethod>",
    };
    for (const char* request : requests) EXPECT_EQ(object->RunFunctions(CComBSTR(request)), S_OK);
    // A null request takes the same path as a malformed one, hence the + 1 in the two log counts:
    // four texts and one null make five.
    EXPECT_EQ(object->RunFunctions(nullptr), S_OK);
    EXPECT_EQ(m_model.Commands().size(), sent);
    EXPECT_EQ(LogCount("Function request could not be parsed"), std::size(requests) + 1);
    EXPECT_EQ(LogCount("Failed: Function parsing error"), std::size(requests) + 1);

    // Without a system a request that parses is refused.
    CComPtr<IInstrument> unidentified = Create();
    // This request is well formed, so the refusal comes from the missing system and not from
    // parsing.
    EXPECT_EQ(unidentified->RunFunctions(CComBSTR(kFlowOff)), S_OK);
    EXPECT_TRUE(LogHas("Failed: System was not created"));
}

TEST_F(VordelMethodTest, PrintMethodPrintsEachLayoutWithTheConfigurationNameAsText) {
    CComPtr<IInstrument> object = Create();
    // A name with quotes is a text for the style sheet, not an expression.
    const std::string name = "Vordel'1\"x";
    // The result is not checked, as no pump is configured under this name; the test needs only the
    // name to be stored.
    Identify(object, 0, name);
    std::string folder;
    ASSERT_TRUE(GetXMLPath(folder));
    const CComBSTR method(ReadFile(folder + "/Zolan-Method-Default.xml"));
    // PrintNone is the one type expected to give no text. The last row casts 0 to the type and
    // still expects a printout.
    const struct {
        _InstrPrintType type;
        bool text;
    } cases[] = {{PrintBrief, true},
                 {PrintSummary, true},
                 {PrintNone, false},
                 {PrintPlainText, true},
                 {PrintGradient, true},
                 {PrintStandalone, true},
                 {static_cast<_InstrPrintType>(0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        BSTR printed = nullptr;
        ASSERT_EQ(object->PrintMethod(method, 0, c.type, &printed), S_OK);
        // A null result and an empty one both count as no text.
        EXPECT_EQ(printed != nullptr && SysStringLen(printed) > 0, c.text);
        if (c.type == PrintStandalone) {
            EXPECT_NE(Text(printed).find(name), std::string::npos) << Text(printed);
        }
        SysFreeString(printed);
    }
    // Checked before the style sheet is removed, since the same text is expected in the log after
    // that.
    EXPECT_FALSE(LogHas("Transform #1 failed"));

    EXPECT_EQ(object->PrintMethod(method, 0, PrintBrief, nullptr), S_OK);
    EXPECT_TRUE(LogHas(PointerFailure("PrintMethod")));
    // With no place for the result, the transform is not reported as failed; only the pointer
    // failure is logged.
    EXPECT_FALSE(LogHas("Transform #1 failed"));

    const std::string styleSheet = folder + "/Zolan-PrintMethod-r100.xsl";
    // The assertion matters: if the file were not there under this name, the failure below would
    // prove nothing about its removal.
    ASSERT_TRUE(std::filesystem::remove(styleSheet));
    BSTR printed = nullptr;
    EXPECT_EQ(object->PrintMethod(method, 0, PrintBrief, &printed), S_OK);
    EXPECT_EQ(printed, nullptr);
    // The log shows at most the first 80 characters of the path, so the expected text is cut the
    // same way. A shorter path is kept whole by substr.
    EXPECT_TRUE(LogHas("Transform #1 failed using '" + styleSheet.substr(0, 80) + "'"));
}

TEST_F(VordelMethodTest, FeaturesNotOfferedAnswerEmpty) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    // The variable holds its own address, a value that is not null and is never used as a string.
    // It lets the test see whether an operation writes to its out pointer.
    BSTR untouched = reinterpret_cast<BSTR>(&untouched);
    const BSTR sentinel = untouched;
    EXPECT_EQ(object->ShowControlPanel(1), S_OK);
    EXPECT_EQ(object->GetConfiguration(1), S_OK);
    EXPECT_EQ(object->PrintConfiguration(1, &untouched), S_OK);
    EXPECT_EQ(object->PrintConfiguration(1, nullptr), S_OK);
    EXPECT_EQ(object->GetPostRunReport(&untouched), S_OK);
    EXPECT_EQ(object->PrintPostRunReport(1, 2, &untouched), S_OK);
    // All three calls above succeeded without touching the out pointer, so a host must set it to
    // null itself before calling them.
    EXPECT_EQ(untouched, sentinel);
    EXPECT_EQ(object->GetPostRunReport(nullptr), S_OK);
    EXPECT_EQ(object->PrintPostRunReport(1, 2, nullptr), S_OK);
    EXPECT_TRUE(LogHas(PointerFailure("GetPostRunReport")));
    EXPECT_TRUE(LogHas(PointerFailure("PrintPostRunReport")));
    // PrintConfiguration was also given null but logs no pointer failure, unlike the two report
    // operations.
    EXPECT_FALSE(LogHas(PointerFailure("PrintConfiguration")));

    LONG count = -1;
    BSTR* images = &untouched;
    // Unlike the operations above, this one does write its results: a count of 0 and a null array.
    EXPECT_EQ(object->GetInstrumentImages(0, &count, &images), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(images, nullptr);
    EXPECT_EQ(TakeErrors(object), Strings{}) << "nothing enters the error list";
}

}  // namespace
}  // namespace tolk::testing
