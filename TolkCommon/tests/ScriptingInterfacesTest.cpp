/*
 * Checks that two scripting interfaces can be used through IDispatch alone, as a script would use
 * them. Scriptable implements the members with fixed answers, and CheckScriptingMembers looks up
 * each name, then invokes a property, a method with an output and a method with two arguments by
 * identifier. The same checks run for both interfaces, so their identifiers have to agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/com/CComVariant.h"
#include "Platform/com/ComObject.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"

namespace {

// Answers fixed values and remembers the identify call.
template <class Interface>
class Scriptable final : public tolk::ComObject<tolk::TableDispatch<Interface>> {
public:
    // The new string passes to the caller, here into the CComVariant that receives the result.
    HRESULT get_statusDetail(BSTR* statusDetail) override {
        *statusDetail = tolk::BstrFromUtf8("<ZolanStatusDetail/>");
        return S_OK;
    }
    HRESULT startRivokDiagnostics() override { return S_OK; }
    HRESULT startIxtalDiagnostics(LONG) override { return S_OK; }
    HRESULT getInactivitySeconds(LONG* seconds) override {
        *seconds = 0;
        return S_OK;
    }
    HRESULT identify(BSTR name, LONG options) override {
        identified = tolk::BstrToUtf8(name) + " " + std::to_string(options);
        return S_OK;
    }
    // Keeps the arguments as they arrived, so the test can see their order and conversion.
    std::string identified;
};

template <class Interface>
void CheckScriptingMembers() {
    CComPtr<Scriptable<Interface>> object(new Scriptable<Interface>);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(object.QueryInterface(&dispatch), S_OK);
    const char16_t* const names[] = {u"statusDetail", u"startRivokDiagnostics",
                                     u"startIxtalDiagnostics", u"getInactivitySeconds",
                                     u"identify"};
    // The identifiers start at 1 and follow the order of the names, hence the index one lower.
    for (DISPID expected = 1; expected <= 5; ++expected) {
        LPOLESTR name = const_cast<LPOLESTR>(names[expected - 1]);
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, expected);
    }

    CComVariant detail;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(
        dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &detail, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(detail, CComVariant("<ZolanStatusDetail/>"));

    // Starts at 99 so that the 0 checked later can only come from the call.
    LONG seconds = 99;
    VARIANT out;
    VariantInit(&out);
    // An output parameter travels as a reference: the variant holds the address of `seconds`, and
    // the method writes straight through it.
    out.vt = VT_BYREF | VT_I4;
    out.plVal = &seconds;
    DISPPARAMS byReference{&out, nullptr, 1, 0};
    EXPECT_EQ(
        dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &byReference, nullptr, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(seconds, 0);

    // Index 0 holds the options and index 1 the name, so identify receives ("Vordel_3", 3) and
    // records "Vordel_3 3".
    CComVariant arguments[] = {CComVariant(3), CComVariant("Vordel_3")};  // last first
    DISPPARAMS identify{arguments, nullptr, 2, 0};
    EXPECT_EQ(
        dispatch->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &identify, nullptr, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(object->identified, "Vordel_3 3");
}

TEST(ScriptingInterfaces, MembersAnswerByNameWithTheirDispatchIdentifiers) {
    CheckScriptingMembers<IVordelServer>();
    CheckScriptingMembers<IZolan>();
}

}  // namespace
