/*
 * Checks how VARIANT values are converted, copied, moved and freed, through the free functions and
 * through the CComVariant wrapper. One table drives the conversions; the other tests build raw
 * VARIANTs by hand wherever the point is who owns a text or an interface reference. A raw VARIANT
 * has no destructor, so each one that owns something has to be cleared or handed to a wrapper.
 * Results are compared with ==, which looks at the type as well as the value, so a SHORT 1 and a
 * LONG 1 are different answers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/com/CComVariant.h"
#include "Platform/com/ComObject.h"

namespace {

// Built by hand because VT_NULL is set through the type field alone. It owns nothing, so the raw
// value needs no clearing after it is copied into the result.
CComVariant Null() {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_NULL;
    return value;
}

// "vt N 'text'" for failure messages.
std::string Describe(const VARIANT& value) {
    // Converts into a separate variant, so the value being described stays as it is. A value
    // without a text form shows as '?': Null() gives "vt 1 '?'", and the number 12 gives "vt 3
    // '12'".
    CComVariant text;
    bool readable = SUCCEEDED(text.ChangeType(VT_BSTR, &value));
    return "vt " + std::to_string(value.vt) + " '" +
           (readable ? tolk::BstrToUtf8(text.bstrVal) : "?") + "'";
}

// One conversion: the source, the wanted type, and the result or the error.
struct Conversion {
    CComVariant source;
    VARTYPE type;
    HRESULT hr;
    // Left empty in the failing rows, where it is not compared.
    CComVariant expected;
};

TEST(Variant, ChangeTypeFollowsTheConversionRules) {
    // The C++ type of each literal picks the VARIANT type: a plain int makes VT_I4, SHORT{} makes
    // VT_I2. That is why rows ending in VT_I2 expect SHORT{2} and not 2. Range decides between the
    // two errors: "70000" is a number but passes 32767, so it overflows as VT_I2, while "12abc" is
    // no number at all and mismatches. True converts to -1 because VARIANT_TRUE has all bits set.
    const Conversion cases[] = {
        // text to integers: blanks, signs, fractions rounded half to even
        {"70000", VT_I4, S_OK, 70000},
        {"  -42 ", VT_I4, S_OK, -42},
        {"+7", VT_I4, S_OK, 7},
        {"2.5", VT_I4, S_OK, 2},
        {"3.5", VT_I4, S_OK, 4},
        {"-2.5", VT_I4, S_OK, -2},
        {"1e3", VT_I4, S_OK, 1000},
        {"2147483647", VT_I4, S_OK, 2147483647},
        {"2147483648", VT_I4, DISP_E_OVERFLOW, {}},
        {"70000", VT_I2, DISP_E_OVERFLOW, {}},
        {"-32768", VT_I2, S_OK, SHORT{-32768}},
        {"", VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"   ", VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"1,000", VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"1.5.2", VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"e5", VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"1e", VT_R8, DISP_E_TYPEMISMATCH, {}},
        {".", VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"1e999", VT_R8, DISP_E_OVERFLOW, {}},
        // text to reals, '.' whatever the locale
        {"0.25", VT_R4, S_OK, 0.25f},
        {".5", VT_R8, S_OK, 0.5},
        {"-1.5E-2", VT_R8, S_OK, -0.015},
        {"1e39", VT_R4, DISP_E_OVERFLOW, {}},
        // text to booleans
        {"True", VT_BOOL, S_OK, true},
        {" false ", VT_BOOL, S_OK, false},
        {"0", VT_BOOL, S_OK, false},
        {"-3", VT_BOOL, S_OK, true},
        {"yes", VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        // numbers among themselves
        {2.5, VT_I2, S_OK, SHORT{2}},
        {-0.5f, VT_I4, S_OK, 0},
        {40000, VT_I2, DISP_E_OVERFLOW, {}},
        {std::nan(""), VT_I4, DISP_E_OVERFLOW, {}},
        {1e300, VT_R4, DISP_E_OVERFLOW, {}},
        {SHORT{-7}, VT_R8, S_OK, -7.0},
        {true, VT_I4, S_OK, -1},
        {0.0, VT_BOOL, S_OK, false},
        {12, VT_BOOL, S_OK, true},
        // to text
        {1234, VT_BSTR, S_OK, "1234"},
        {SHORT{-5}, VT_BSTR, S_OK, "-5"},
        {0.1f, VT_BSTR, S_OK, "0.1"},
        {1.0 / 3, VT_BSTR, S_OK, "0.333333333333333"},
        {1e20, VT_BSTR, S_OK, "1E+20"},
        {true, VT_BSTR, S_OK, "-1"},
        {CComVariant(), VT_BSTR, S_OK, ""},
        // EMPTY and NULL
        {CComVariant(), VT_I4, S_OK, 0},
        {CComVariant(), VT_NULL, S_OK, Null()},
        {Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {5, VT_EMPTY, DISP_E_TYPEMISMATCH, {}},
        {"x", VT_ARRAY, DISP_E_BADVARTYPE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << Describe(c.source) << " to vt " << c.type);
        // Filled beforehand, so that a conversion that clears or half writes its destination
        // before failing is noticed.
        CComVariant result(u"untouched");
        EXPECT_EQ(VariantChangeType(&result, &c.source, 0, c.type), c.hr);
        if (FAILED(c.hr))
            EXPECT_TRUE(result == CComVariant(u"untouched"))
                << "a failed conversion changes nothing";
        else
            EXPECT_TRUE(result == c.expected) << "got " << Describe(result);
    }
}

TEST(Variant, SixteenBitsOfATextReadAsThirtyTwo) {
    // A 16-bit reader converts to 32 bits and keeps the low half.
    CComVariant value("70000");
    ASSERT_EQ(value.ChangeType(VT_I4), S_OK);
    // 70000 is 0x11170, whose low 16 bits are 0x1170 = 4464. Converting the text straight to VT_I2
    // would report an overflow instead, as the table above shows.
    EXPECT_EQ(static_cast<SHORT>(value.lVal), 4464);
}

// Source and destination are the same VARIANT here, so the new value has to be made before the old
// text is freed. The assertions see only the values; a text left unfreed would show in a leak
// check.
TEST(Variant, ConversionInPlaceFreesTheOldText) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"17");
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I2), S_OK);
    EXPECT_EQ(value.vt, VT_I2);
    EXPECT_EQ(value.iVal, 17);
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_BSTR), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(value.bstrVal), "17");
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(Variant, CopyDuplicatesTextAndOwnershipMoves) {
    // The explicit length 7 keeps the NUL and the 'x' after it; a copy that stopped at the NUL
    // would be 5 long.
    CComVariant text(std::string("Zolan\0x", 7));
    CComVariant copy(text);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 7u);
    EXPECT_TRUE(copy == text);

    VARIANT raw;
    VariantInit(&raw);
    // From here until Attach, the raw VARIANT is the only owner of the text. Attach leaves it
    // EMPTY, so it can be used again below without a clear.
    ASSERT_EQ(copy.Detach(&raw), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    CComVariant owner;
    ASSERT_EQ(owner.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_TRUE(owner == text);

    CComVariant moved(std::move(owner));
    // The source of a move has to end up EMPTY, or two destructors would free one BSTR.
    EXPECT_EQ(owner.vt, VT_EMPTY);
    EXPECT_TRUE(moved == text);
    // Equality covers all 7 units and does not stop at the embedded NUL.
    EXPECT_FALSE(moved == CComVariant("Zolan"));
    EXPECT_FALSE(CComVariant(1) == CComVariant(SHORT{1})) << "types differ";

    VARIANT strange;
    VariantInit(&strange);
    // VT_ARRAY without an element type is no usable type, so copying and clearing both report it.
    strange.vt = VT_ARRAY;
    EXPECT_EQ(VariantCopy(&raw, &strange), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&strange), DISP_E_BADVARTYPE);
}

// Counts its references, so the tests see what a variant holds.
class Counted final : public tolk::ComObject<IUnknown> {
public:
    // Release returns the count after its own decrement, so the pair leaves the count as it was.
    // The caller must hold a reference, or this Release would be the last one.
    ULONG Count() {
        AddRef();
        return Release();
    }
};

// The count runs as follows: object holds 1, held makes 2, copy makes 3, and text makes 4 once it
// converts to VT_UNKNOWN. Leaving the block releases copy and text, back to 2, and clearing held
// leaves 1.
TEST(Variant, AnInterfaceIsHeldByOneReferencePerVariant) {
    CComPtr<Counted> object(new Counted);
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_UNKNOWN;
    // Storing the bare pointer counts nothing, so the reference has to be added by hand;
    // VariantClear gives it back at the end.
    held.punkVal = object;
    object->AddRef();  // the variant's own
    {
        CComVariant copy(held);
        EXPECT_EQ(object->Count(), 3u);
        EXPECT_TRUE(copy == held);
        CComVariant text;
        EXPECT_EQ(text.ChangeType(VT_BSTR, &held), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(text.ChangeType(VT_I4, &held), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(text.ChangeType(VT_UNKNOWN, &held), S_OK);
        EXPECT_EQ(object->Count(), 4u);
        EXPECT_EQ(CComVariant(5).ChangeType(VT_DISPATCH), DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(object->Count(), 2u);
    EXPECT_EQ(VariantClear(&held), S_OK);
    EXPECT_EQ(object->Count(), 1u);
}

TEST(Variant, AReferenceIsReadThroughAndOwnsNothing) {
    BSTR text = SysAllocString(u"12.5");
    LONG number = 7;
    CComVariant inner(u"inner");
    VARIANT reference;
    VariantInit(&reference);

    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &text;
    CComVariant converted;
    ASSERT_EQ(converted.ChangeType(VT_R8, &reference), S_OK);
    EXPECT_EQ(converted.dblVal, 12.5);
    CComVariant copied;
    // VariantCopyInd follows the reference and makes a text of its own, while VariantCopy further
    // down copies the reference itself and still points at the caller's variable.
    ASSERT_EQ(VariantCopyInd(&copied, &reference), S_OK);
    EXPECT_EQ(copied, CComVariant(u"12.5"));
    EXPECT_NE(copied.bstrVal, text);
    CComVariant sameReference;
    ASSERT_EQ(VariantCopy(&sameReference, &reference), S_OK);
    EXPECT_EQ(sameReference.pbstrVal, &text);
    // Clearing a reference only resets it. If it freed the text, the next line would read freed
    // memory.
    EXPECT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(text), "12.5") << "the referenced text stays the caller's";

    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &number;
    // The destination still holds the text from the first copy, which the number replaces.
    ASSERT_EQ(VariantCopyInd(&copied, &reference), S_OK);
    EXPECT_EQ(copied, CComVariant(7));
    EXPECT_EQ(converted.ChangeType(VT_BYREF | VT_I4, &copied), DISP_E_BADVARTYPE);

    // A reference to a VARIANT is followed to the value inside it, so the result is inner's text
    // and not another reference.
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &inner;
    ASSERT_EQ(VariantCopyInd(&copied, &reference), S_OK);
    EXPECT_EQ(copied, CComVariant(u"inner"));
    reference.byref = nullptr;
    EXPECT_EQ(VariantCopyInd(&copied, &reference), E_INVALIDARG);
    // No variant ever owned this text, so the test frees it.
    SysFreeString(text);
}

}  // namespace
