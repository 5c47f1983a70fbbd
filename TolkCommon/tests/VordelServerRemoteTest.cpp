// IVordelServer of a local server program, reached by name through IDispatch
// (as a script client does) and through its vtable, across processes: the
// program VordelTestServer serves the test class.
#include <signal.h>

#include <chrono>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComVariant.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkCommon/tests/helpers/VordelTestServer.h"

namespace {

// Registers the server program before each test and kills it by process id afterwards. Create must
// run before m_server means anything, and the helpers below it work on the object that Create
// returns.
class VordelServerRemoteTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        tolk::ClassRegistration registration;
        registration.clsid = CLSID_VordelTestServer;
        registration.localServer = VordelTestServer_PATH;
        // CoCreateInstance finds the program to start through this registration, so it has to be
        // in place before the first Create.
        ASSERT_EQ(tolk::RegisterClassServer(registration), S_OK);
    }
    void TearDown() override {
        // m_server stays 0 when no server was created. The test matters, because kill with process
        // id 0 would signal the test's own process group.
        if (m_server > 0) ::kill(m_server, SIGKILL);
        TolkTest::TearDown();
    }

    // A new object of the server program, started for it in bounded time.
    template <class Interface>
    void Create(CComPtr<Interface>& object) {
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(CoCreateInstance(CLSID_VordelTestServer, nullptr, CLSCTX_LOCAL_SERVER,
                                   tolk::IidOf<Interface>(), reinterpret_cast<void**>(&object)),
                  S_OK);
        EXPECT_LT(std::chrono::steady_clock::now() - before, tolk::testing::kServerStartBound);
        // The file is read only once the object exists, so the program is already running.
        // std::stoi throws when the text holds no number.
        m_server = std::stoi(ReadFile(HomePath("vordel-test-server.pid")));
        // A different process id proves that the object lives in another process and that the
        // calls really cross a boundary.
        EXPECT_NE(m_server, ::getpid());
    }

    // The name array is not const in the GetIDsOfNames signature, hence the cast. IID_NULL is what
    // COM demands for the reserved interface argument.
    DISPID IdOf(IDispatch* object, const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }

    // Holds everything one Invoke can give back and owns the three exception strings, which the
    // caller of Invoke must free. It is handed to Call by reference, since a copy would free the
    // same strings twice.
    struct Outcome {
        HRESULT hr;
        CComVariant result;
        EXCEPINFO exception{};
        // No call here has 99 arguments, so an index of 0 seen afterwards was written by Invoke
        // and is not a leftover.
        UINT argumentError = 99;
        ~Outcome() {
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
        }
    };
    // Calls member `name` with `arguments` (last first, as DISPPARAMS has them).
    static void Call(IDispatch* object, DISPID member, WORD flags, VARIANT* arguments, UINT count,
                     Outcome& outcome) {
        // There are no named arguments, so the member's parameters are matched by position alone,
        // counted from the end of the array.
        DISPPARAMS params{arguments, nullptr, count, 0};
        outcome.hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                    &outcome.result, &outcome.exception, &outcome.argumentError);
    }

    int m_server = 0;
};

TEST_F(VordelServerRemoteTest, ScriptClientCallsMembersByNameWithReferenceOuts) {
    CComPtr<IDispatch> server;
    Create(server);

    const char16_t* const names[] = {u"statusDetail", u"startRivokDiagnostics",
                                     u"startIxtalDiagnostics", u"getInactivitySeconds",
                                     u"IDENTIFY"};
    // Ids run from 1 in the order of the names. IDENTIFY in capitals still gives 5, the same id as
    // identify, so names are matched without regard to case.
    for (DISPID expected = 1; expected <= 5; ++expected)
        EXPECT_EQ(IdOf(server, names[expected - 1]), expected);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"launch")};
    // Starts at 0 so that DISPID_UNKNOWN, which is -1, must have been written by the failing call.
    DISPID id = 0;
    EXPECT_EQ(server->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // Starts at 7 so that the 0 is a real answer. It tells a client that there is no type
    // information and that members have to be looked up by name.
    UINT typeInfos = 7;
    EXPECT_EQ(server->GetTypeInfoCount(&typeInfos), S_OK);
    EXPECT_EQ(typeInfos, 0u);

    // A property before identify is a null text; identify by value; the
    // property then answers what identify was given.
    Outcome before;
    Call(server, 1, DISPATCH_PROPERTYGET, nullptr, 0, before);
    EXPECT_EQ(before.hr, S_OK);
    EXPECT_EQ(before.result.vt, VT_BSTR);
    EXPECT_EQ(before.result.bstrVal, nullptr);
    // Arguments go last first: index 0 is the number 3 and index 1 the name, so identify receives
    // Vordel_3 and 3, and the property reads "Vordel_3 3".
    CComVariant identify[] = {CComVariant(3), CComVariant("Vordel_3")};
    Outcome identified;
    Call(server, 5, DISPATCH_METHOD, identify, 2, identified);
    EXPECT_EQ(identified.hr, S_OK);
    Outcome detail;
    Call(server, 1, DISPATCH_PROPERTYGET, nullptr, 0, detail);
    EXPECT_EQ(detail.result, CComVariant("Vordel_3 3"));

    // By-reference outs: a typed variable and a VARIANT.
    LONG seconds = -1;
    VARIANT typed;
    VariantInit(&typed);
    // The variant only points at the variable, so the server's value has to be carried back across
    // the process boundary into it.
    typed.vt = VT_BYREF | VT_I4;
    typed.plVal = &seconds;
    Outcome viaTyped;
    Call(server, 4, DISPATCH_METHOD, &typed, 1, viaTyped);
    EXPECT_EQ(viaTyped.hr, S_OK);
    EXPECT_EQ(seconds, kInactivitySeconds);
    // Starts as a text, so the call has to replace the type as well as the value and leave a
    // number behind.
    CComVariant holder("old text");
    VARIANT referenced;
    VariantInit(&referenced);
    referenced.vt = VT_BYREF | VT_VARIANT;
    referenced.pvarVal = &holder;
    Outcome viaVariant;
    Call(server, 4, DISPATCH_METHOD, &referenced, 1, viaVariant);
    EXPECT_EQ(viaVariant.hr, S_OK);
    EXPECT_EQ(holder, CComVariant(kInactivitySeconds));

    // The member's failure comes back in the exception record.
    CComVariant pump(7);
    Outcome failed;
    // Member 3 refuses pump 7. Invoke itself answers DISP_E_EXCEPTION, and the member's own
    // result, E_INVALIDARG, is found only in scode.
    Call(server, 3, DISPATCH_METHOD, &pump, 1, failed);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.exception.scode, E_INVALIDARG);
}

TEST_F(VordelServerRemoteTest, ArgumentsThatCannotBeConvertedAnswerTypeMismatch) {
    CComPtr<IDispatch> server;
    Create(server);
    // A record or an object reference cannot cross; a text that is no
    // number is refused by the server. Each names its argument.
    CComPtr<IUnknown> record;
    server.QueryInterface(&record);
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_UNKNOWN;
    // A plain VARIANT takes no reference of its own, so `record` must stay alive as long as this
    // one is used.
    object.punkVal = record;
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_I4;
    CComVariant text("three");
    CComVariant name("Vordel_3");
    struct Case {
        const char* what;
        VARIANT options;
    };
    // Each case copies the bare VARIANT, so the text case shares its string with `text`, which
    // remains the owner and frees it.
    for (const Case& c : {Case{"object", object}, Case{"array", array}, Case{"text", text}}) {
        VARIANT arguments[] = {c.options, name};  // identify(name, options), shallow copies
        Outcome outcome;
        Call(server, 5, DISPATCH_METHOD, arguments, 2, outcome);
        EXPECT_EQ(outcome.hr, DISP_E_TYPEMISMATCH) << c.what;
        // The index counts in the reversed array, so 0 means options, the last parameter of
        // identify, and not the name.
        EXPECT_EQ(outcome.argumentError, 0u) << c.what;
    }
    Outcome detail;
    Call(server, 1, DISPATCH_PROPERTYGET, nullptr, 0, detail);
    EXPECT_EQ(detail.result.bstrVal, nullptr) << "identify was never called";
}

TEST_F(VordelServerRemoteTest, VtableMembersCarryNullsAndEmptyTexts) {
    CComPtr<IVordelServer> server;
    Create(server);
    // A null name and an empty one must stay distinct on their way across: null is reported as
    // "(null) 0", while the empty name leaves nothing before the space.
    EXPECT_EQ(server->identify(nullptr, 0), S_OK);
    CComBSTR detail;
    EXPECT_EQ(server->get_statusDetail(&detail.m_str), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(detail), "(null) 0");
    EXPECT_EQ(server->identify(CComBSTR(u""), INT32_MIN), S_OK);
    // The getter overwrites the pointer as an out parameter, so the earlier text has to be freed
    // first or it would leak.
    detail.Empty();
    EXPECT_EQ(server->get_statusDetail(&detail.m_str), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(detail), " -2147483648");
    EXPECT_EQ(server->get_statusDetail(nullptr), E_POINTER);
    EXPECT_EQ(server->getInactivitySeconds(nullptr), E_POINTER);
    LONG seconds = 0;
    EXPECT_EQ(server->getInactivitySeconds(&seconds), S_OK);
    EXPECT_EQ(seconds, kInactivitySeconds);
    EXPECT_EQ(server->startIxtalDiagnostics(3), S_OK);
    // Called through the vtable, the member's E_INVALIDARG comes back directly, with no
    // DISP_E_EXCEPTION around it. Pump 3 is accepted and 4 refused.
    EXPECT_EQ(server->startIxtalDiagnostics(4), E_INVALIDARG);
    EXPECT_EQ(server->startRivokDiagnostics(), S_OK);

    // The same object answers IDispatch; the last release ends the program.
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(server.QueryInterface(&dispatch), S_OK);
    EXPECT_EQ(IdOf(dispatch, u"identify"), 5);
    // Both pointers refer to the server's object, so both must be released before the wait; one
    // remaining reference would keep the program running.
    dispatch.Release();
    server.Release();
    AdvanceUntilEnded(m_server);
}

}  // namespace
