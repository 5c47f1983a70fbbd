/*
 * Drives a COM object by name, as a script would, and checks how a table of members turns
 * IDispatch calls into typed virtual calls. Script looks up the identifier with GetIDsOfNames,
 * puts the arguments into Invoke's order and calls it; the table then picks the entry by
 * identifier and flags, converts the arguments and stores the outs. ScriptTarget records some of
 * the calls that arrive, so the tests can tell a refused call from one that ran. The fixture gives
 * each test a new object, reached both directly and through IDispatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/DispatchTable.h"

namespace {

// A plain record for which the table has no conversion from a VARIANT. The member that takes it
// can be named by a script, but calling it through Invoke ends in a type mismatch.
struct Settings {
    int32_t value;
};

// A dual interface with every kind of member the table serves.
struct IScriptTarget : IDispatch {
    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT send(Settings* settings) = 0;
    virtual HRESULT getSeconds(LONG* seconds) = 0;
    virtual HRESULT identify(BSTR name, LONG options) = 0;
    virtual HRESULT setFlow(FLOAT flow, VARIANT_BOOL on, bool* accepted) = 0;
    virtual HRESULT fail() = 0;
    virtual HRESULT get_level(LONG* level) = 0;
    virtual HRESULT put_level(LONG level) = 0;
};

constexpr IID IID_IScriptTarget = {0x6F1D0E20, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};

}  // namespace

TOLK_INTERFACE_ID(IScriptTarget, IID_IScriptTarget);

// This specialization has to be declared before anything uses the table for IScriptTarget, so it
// stands ahead of ScriptTarget. The table is built on the first call and then shared. Identifier 3
// has no entry, which a test below relies on, and 8 appears twice: the get and the put of "level"
// are told apart by their flags.
template <>
const tolk::DispatchTable<IScriptTarget>& tolk::DispatchTableOf<IScriptTarget>() {
    static const DispatchTable<IScriptTarget> table{
        DispatchEntry<&IScriptTarget::get_text>(1, u"text", DISPATCH_PROPERTYGET),
        DispatchEntry<&IScriptTarget::send>(2, u"send"),
        DispatchEntry<&IScriptTarget::getSeconds>(4, u"getSeconds"),
        DispatchEntry<&IScriptTarget::identify>(5, u"identify"),
        DispatchEntry<&IScriptTarget::setFlow>(6, u"setFlow"),
        DispatchEntry<&IScriptTarget::fail>(7, u"fail"),
        DispatchEntry<&IScriptTarget::get_level>(8, u"level", DISPATCH_PROPERTYGET),
        DispatchEntry<&IScriptTarget::put_level>(8, u"level", DISPATCH_PROPERTYPUT),
    };
    return table;
}

namespace {

// Records the calls that reach the vtable.
class ScriptTarget final : public tolk::ComObject<tolk::TableDispatch<IScriptTarget>> {
public:
    // The caller owns the new string and must free it, which falls to the dispatch code when the
    // client gives no place for the value.
    HRESULT get_text(BSTR* text) override {
        *text = tolk::BstrFromUtf8("status");
        return S_OK;
    }
    HRESULT send(Settings*) override {
        calls.push_back("send");
        return S_OK;
    }
    HRESULT getSeconds(LONG* seconds) override {
        *seconds = 42;
        return S_OK;
    }
    HRESULT identify(BSTR name, LONG options) override {
        calls.push_back("identify " + tolk::BstrToUtf8(name) + " " + std::to_string(options));
        return S_OK;
    }
    HRESULT setFlow(FLOAT flow, VARIANT_BOOL on, bool* accepted) override {
        // The flag is recorded as a number, so a true VARIANT_BOOL shows up as -1 rather than 1.
        calls.push_back("setFlow " + std::to_string(flow) + " " + std::to_string(on));
        *accepted = true;
        return S_OK;
    }
    // Fails with a code that differs from the dispatch errors, so the test can see where the
    // method's own result ends up.
    HRESULT fail() override { return E_ACCESSDENIED; }
    HRESULT get_level(LONG* value) override {
        *value = level;
        return S_OK;
    }
    HRESULT put_level(LONG value) override {
        level = value;
        return S_OK;
    }

    LONG level = 0;

    std::vector<std::string> calls;
};

// Calls `name` through GetIDsOfNames and Invoke with the arguments in
// the member's order.
struct Script {
    // Borrowed without a reference; the fixture's dispatch pointer keeps the object alive.
    IDispatch* target;
    // All bits set means that Invoke reported no argument index, since 0 is a real index.
    UINT argumentError = ~0u;
    EXCEPINFO exception{};

    HRESULT Call(const char16_t* name, std::vector<VARIANT> arguments, VARIANT* result = nullptr,
                 WORD flags = DISPATCH_METHOD) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        // An unknown name ends here, before Invoke, so its error comes from the lookup.
        if (FAILED(hr)) return hr;
        // DISPPARAMS holds arguments last first: identify(name, options) travels as {options,
        // name}. An argument index from Invoke counts in this order too, so index 0 is the
        // method's last argument.
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        // No named arguments are passed, so a property put, which needs its value named, is built
        // by hand in the tests instead.
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                              &argumentError);
    }
};

// The source must outlive the call, and the returned VARIANT must not be cleared, or a string in
// it would be freed twice.
VARIANT Value(const CComVariant& value) {
    return value;  // borrows: the CComVariant keeps owning what it holds
}

// Builds a by-reference argument through which the callee writes into the client's variable. The
// type is not checked against T, so the caller must pass a matching pair, such as VT_I4 with a
// LONG.
template <class T>
VARIANT Ref(VARTYPE type, T* variable) {
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | type;
    reference.byref = variable;
    return reference;
}

class DispatchTableTest : public ::testing::Test {
protected:
    CComPtr<ScriptTarget> object{new ScriptTarget};
    CComPtr<IDispatch> dispatch;
    Script script{nullptr};

    void SetUp() override {
        // QueryInterface hands over a reference, which dispatch then owns and releases with the
        // fixture.
        ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
        script.target = dispatch;
    }
};

TEST_F(DispatchTableTest, TheDualInterfaceAnswersForIDispatch) {
    CComPtr<IScriptTarget> dual;
    ASSERT_EQ(object.QueryInterface(&dual), S_OK);
    EXPECT_EQ(static_cast<IDispatch*>(dual.p), dispatch.p);
    // Starts at 7 so that the 0 below proves the method wrote it.
    UINT count = 7;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DispatchTableTest, NamesFindTheirIdentifiersInAnyCase) {
    struct Case {
        const char16_t* name;
        HRESULT hr;
        DISPID id;
    } cases[] = {{u"identify", S_OK, 5},
                 {u"IDENTIFY", S_OK, 5},
                 {u"Text", S_OK, 1},
                 {u"identif", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
                 {u"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
    for (const Case& c : cases) {
        // The 99 must be replaced even when the lookup fails, by DISPID_UNKNOWN.
        DISPID id = 99;
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.hr);
        EXPECT_EQ(id, c.id);
    }
    // Parameter names are not known; the member's own identifier still is.
    DISPID ids[2] = {};
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"identify"), const_cast<LPOLESTR>(u"name")};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    // The interface argument is reserved and must be IID_NULL; other values are refused even for a
    // name that exists.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_IDispatch, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

// Each argument arrives in a type other than the parameter's: the text "7" becomes the LONG 7 and
// the integer 2 the FLOAT 2.0. The method's bool out goes back as a VARIANT_BOOL, so the client
// reads VARIANT_TRUE.
TEST_F(DispatchTableTest, InArgumentsAreConvertedToTheMethodsTypes) {
    CComVariant name(u"Vordel_3"), options("7"), flow(2), on(true);
    ASSERT_EQ(script.Call(u"identify", {Value(name), Value(options)}), S_OK);
    VARIANT_BOOL acceptedWord = VARIANT_FALSE;
    ASSERT_EQ(script.Call(u"setFlow", {Value(flow), Value(on), Ref(VT_BOOL, &acceptedWord)}), S_OK);
    EXPECT_EQ(acceptedWord, VARIANT_TRUE);
    EXPECT_EQ(object->calls,
              (std::vector<std::string>{"identify Vordel_3 7", "setFlow 2.000000 -1"}));
}

TEST_F(DispatchTableTest, OutsReachTheClientsVariablesOrTheResult) {
    // By reference to a typed variable, to a VARIANT, or left away.
    LONG seconds = -1;
    ASSERT_EQ(script.Call(u"getSeconds", {Ref(VT_I4, &seconds)}), S_OK);
    EXPECT_EQ(seconds, 42);

    CComVariant holder("old text");  // cleared before the value is stored
    ASSERT_EQ(script.Call(u"getSeconds", {Ref(VT_VARIANT, static_cast<VARIANT*>(&holder))}), S_OK);
    EXPECT_EQ(holder, CComVariant(42));

    CComBSTR text("old");  // freed when the new text is stored
    // The variable's own BSTR is passed by reference, so the table must free "old" before it
    // overwrites the pointer, and text then owns the new string.
    ASSERT_EQ(script.Call(u"text", {Ref(VT_BSTR, &text.m_str)}, nullptr, DISPATCH_PROPERTYGET),
              S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(text), "status");

    CComVariant result;
    // Script engines may set both flags when they cannot tell a call from a property read. With no
    // argument given for the out, its value goes to the result.
    ASSERT_EQ(script.Call(u"text", {}, &result, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result, CComVariant("status"));
    // A property get whose value nobody takes frees it.
    EXPECT_EQ(script.Call(u"text", {}, nullptr, DISPATCH_PROPERTYGET), S_OK);
}

TEST_F(DispatchTableTest, CallsThatCannotBeMadeAnswerTheirDispatchError) {
    Settings settings{};
    CComVariant text("x"), number(1), notANumber("many");
    LONG seconds = 0;
    struct Case {
        const char* what;
        const char16_t* name;
        std::vector<VARIANT> arguments;
        WORD flags;
        HRESULT hr;
        // Index of the offending argument in Invoke's reversed order, or ~0u where no single
        // argument is to blame. In the "text for an integer" case the bad text is the last
        // argument, hence 0.
        UINT argumentError;
    } cases[] = {
        {"record argument",
         u"send",
         {Ref(VT_I4, &settings.value)},
         DISPATCH_METHOD,
         DISP_E_TYPEMISMATCH,
         0},
        {"record, no argument", u"send", {}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH, ~0u},
        {"text for an integer",
         u"identify",
         {Value(text), Value(notANumber)},
         DISPATCH_METHOD,
         DISP_E_TYPEMISMATCH,
         0},
        {"out not by reference",
         u"getSeconds",
         {Value(number)},
         DISPATCH_METHOD,
         DISP_E_TYPEMISMATCH,
         0},
        {"out of another type",
         u"text",
         {Ref(VT_I4, &seconds)},
         DISPATCH_PROPERTYGET,
         DISP_E_TYPEMISMATCH,
         0},
        {"too few", u"identify", {Value(text)}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, ~0u},
        {"too many",
         u"getSeconds",
         {Ref(VT_I4, &seconds), Value(number)},
         DISPATCH_METHOD,
         DISP_E_BADPARAMCOUNT,
         ~0u},
        {"property called as a method", u"text", {}, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND, ~0u},
        {"method as a property put",
         u"identify",
         {Value(text), Value(number)},
         DISPATCH_PROPERTYPUT,
         DISP_E_MEMBERNOTFOUND,
         ~0u},
    };
    for (Case& c : cases) {
        // Reset for each case, since Invoke leaves it alone when it has no index to report and the
        // previous case's value would remain.
        script.argumentError = ~0u;
        EXPECT_EQ(script.Call(c.name, c.arguments, nullptr, c.flags), c.hr) << c.what;
        EXPECT_EQ(script.argumentError, c.argumentError) << c.what;
    }
    // Arguments are checked before the call, so neither send nor identify ran with half-converted
    // values.
    EXPECT_TRUE(object->calls.empty());

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // No entry carries identifier 3, so the call fails before its empty argument list matters.
    EXPECT_EQ(dispatch->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    DISPID named = 0;
    VARIANT argument = Value(number);
    // One argument that is also named, by identifier 0. Methods here take arguments by position
    // only.
    DISPPARAMS withName{&argument, &named, 1, 1};
    EXPECT_EQ(
        dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &withName, nullptr, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
}

TEST_F(DispatchTableTest, APropertysGetAndPutShareItsIdentifier) {
    CComVariant seven(7);
    VARIANT value = Value(seven);
    DISPID putName = DISPID_PROPERTYPUT;
    // Automation passes the new value of a property as an argument named DISPID_PROPERTYPUT, so a
    // put has one argument and one name.
    DISPPARAMS put{&value, &putName, 1, 1};
    ASSERT_EQ(
        dispatch->Invoke(8, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(object->level, 7);
    CComVariant result;
    EXPECT_EQ(script.Call(u"level", {}, &result, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 7);
    // Only the put's own name is accepted, and only on a put.
    DISPID otherName = 0;
    DISPPARAMS misnamed{&value, &otherName, 1, 1};
    EXPECT_EQ(dispatch->Invoke(8, IID_NULL, 0, DISPATCH_PROPERTYPUT, &misnamed, nullptr, nullptr,
                               nullptr),
              DISP_E_NONAMEDARGS);
    // Identifier 8 exists, but only as a get and a put, so the method flag matches neither entry.
    EXPECT_EQ(dispatch->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &put, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchTableTest, AFailingMethodIsAnExceptionWithItsResult) {
    // Invoke's own result says only that the method failed. The method's code, E_ACCESSDENIED,
    // travels in the exception record, with no description for the caller to free.
    EXPECT_EQ(script.Call(u"fail", {}), DISP_E_EXCEPTION);
    EXPECT_EQ(script.exception.scode, E_ACCESSDENIED);
    EXPECT_EQ(script.exception.bstrDescription, nullptr);
}

}  // namespace
