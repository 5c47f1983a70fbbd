/*
 * Checks what the variable classes get from their base: the XPath made from module and element
 * name, the type, pattern, label and tooltip read from the schema, registration with the document,
 * and the text, comparison and conversion helpers. Variables constructed before Load are bound by
 * the load, while those set up later bind within Initialize. The document keeps a list of pointers
 * to its variables, and a copied variable is not entered in it. The decimal separator is shared by
 * the variables and set up by the first one constructed.
 */
#include <algorithm>
#include <cfloat>

#include "Platform/com/CComVariant.h"
#include "Platform/locale/LocaleProvider.h"
#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlDocumentModule.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"

namespace {

// The base variable with its constructors and helpers opened up.
class PlainVariable : public HalvorXmlVariable {
public:
    PlainVariable() = default;
    PlainVariable(HalvorXmlDocument* document, const char* module, const char* name,
                  VARTYPE valueType = VT_BSTR)
        : HalvorXmlVariable(document, module, name, valueType, nullptr) {}
    using HalvorXmlVariable::VariantToFloat;
    using HalvorXmlVariable::VariantToInt;
};

class Module : public HalvorXmlDocumentModule {
public:
    Module(HalvorXmlDocument* document, const char* name)
        : HalvorXmlDocumentModule(document, name) {}
};

// True for exactly one entry, so a variable registered twice fails the check just as a missing one
// does.
bool IsRegistered(VariableDocument& document, HalvorXmlVariable* variable) {
    auto& list = document.m_VariableList;
    return std::count(list.begin(), list.end(), variable) == 1;
}

TEST_F(XmlVariableTest, XPathComesFromModuleAndElementName) {
    struct Case {
        const char* module;
        const char* name;
        const char* xpath;
    } cases[] = {
        {"Pump", "", "//Pump"},      {"Pump", nullptr, "//Pump"},     {"", "Flow", "//Flow"},
        {nullptr, "Flow", "//Flow"}, {"Pump", "Flow", "//Pump/Flow"},
    };
    // A module or name that is null or empty drops out of the path along with its slash; with both
    // given they are joined as //Pump/Flow.
    for (const auto& c : cases) {
        PlainVariable variable(&m_document, c.module, c.name);
        EXPECT_EQ(variable.XPath().ToUtf8(), c.xpath);
    }
    Module pump(&m_document, "Pump");
    EXPECT_EQ(pump.XPath().ToUtf8(), "//Pump");
    EXPECT_EQ(pump.Name(), "Pump");
    // A module stands for an element without a value of its own, hence VT_NULL.
    EXPECT_EQ(pump.Type(), VT_NULL);
}

TEST_F(XmlVariableTest, SchemaBindingReadsTypePatternPromptAndToolTip) {
    PlainVariable flow(&m_document, "Pump", "Flow");
    PlainVariable offset(&m_document, "Pump", "Offset");
    PlainVariable version(&m_document, nullptr, "Version");
    PlainVariable missing(&m_document, "Pump", "Missing");
    // Set before the load on purpose: binding must leave a label that the caller has already
    // filled in.
    offset.Label() = "Set by the caller";
    Load();
    struct Case {
        PlainVariable& variable;
        const char* type;
        const char* pattern;
        const char* label;
        const char* toolTip;
    } cases[] = {
        {flow, "FlowType", "", "Flow Rate", "Flow of the pump"},
        {offset, "OffsetType", "[+-]?[0-9]+(\\.[0-9]*)?", "Set by the caller", ""},
        {version, "CountType", "", "", ""},
        {missing, "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.variable.TypeName(), c.type) << c.variable.VariableName();
        EXPECT_EQ(c.variable.Regex(), c.pattern) << c.variable.VariableName();
        EXPECT_EQ(c.variable.Label(), c.label) << c.variable.VariableName();
        EXPECT_EQ(c.variable.ToolTip(), c.toolTip) << c.variable.VariableName();
    }
    EXPECT_EQ(flow.GetSchema(), m_document.GetSchema());
    // The result tells whether a type was found for the element. Calling it again on a bound
    // variable is allowed and succeeds again.
    EXPECT_FALSE(missing.InitializeFromSchema());
    EXPECT_TRUE(flow.InitializeFromSchema());
    // The document's binding reports the variable it could not type.
    EXPECT_FALSE(Bind());
}

TEST_F(XmlVariableTest, BindingWithoutSchemaFailsAndChangesNothing) {
    PlainVariable flow(&m_document, "Pump", "Flow");
    flow.Label() = "Flow";
    // The null takes the place of the schema, so the document loads but there is nothing to bind
    // against.
    Load(kFixtureDocument, nullptr);
    EXPECT_FALSE(flow.InitializeFromSchema());
    EXPECT_EQ(flow.TypeName(), "");
    EXPECT_EQ(flow.Label(), "Flow");
    // This variable has no document at all, and binding it must fail in the same quiet way.
    PlainVariable unbound;
    EXPECT_FALSE(unbound.InitializeFromSchema());
}

TEST_F(XmlVariableTest, InitializeBindsAtOnceAndRegistersOnlyTheBoundVariable) {
    Load();
    PlainVariable late;
    // The document is already loaded, so no later load will bind this variable; Initialize has to
    // read the schema and register it by itself.
    late.Initialize(&m_document, "Pump", "Flow");
    EXPECT_EQ(late.XPath().ToUtf8(), "//Pump/Flow");
    EXPECT_EQ(late.TypeName(), "FlowType");
    EXPECT_TRUE(IsRegistered(m_document, &late));

    // A copy takes over the path and label but stays out of the document's list, so work the
    // document does on its registered variables does not reach it.
    PlainVariable copy(late);
    EXPECT_FALSE(IsRegistered(m_document, &copy));
    EXPECT_EQ(copy.XPath().ToUtf8(), "//Pump/Flow");
    EXPECT_EQ(copy.Label(), "Flow Rate");
    // The pointers must differ: with one shared string, both variables would free it.
    EXPECT_NE(copy.XPath().m_str, late.XPath().m_str);  // a copy of its own

    PlainVariable retyped;
    // The value type comes from the caller and the type name from the schema; neither changes the
    // other.
    retyped.Initialize(&m_document, nullptr, "Version", VT_I4, nullptr);
    EXPECT_EQ(retyped.Type(), VT_I4);
    EXPECT_EQ(retyped.TypeName(), "CountType");
}

TEST_F(XmlVariableTest, PresenceAndInnerTextFollowTheDocument) {
    PlainVariable name(&m_document, "Pump", "Name");
    PlainVariable missing(&m_document, "Pump", "Missing");
    Load();
    CComBSTR text("stale");
    EXPECT_TRUE(name.IsPresent());
    EXPECT_TRUE(name.GetInnerText(text));
    EXPECT_EQ(text.ToUtf8(), "Pump1");
    EXPECT_FALSE(missing.IsPresent());
    // For a missing element the out text is cleared as well as false returned, so the earlier
    // "Pump1" does not linger.
    EXPECT_FALSE(missing.GetInnerText(text));
    EXPECT_EQ(text.ToUtf8(), "");
}

TEST_F(XmlVariableTest, ToolTipDescriptionAndFieldTexts) {
    PlainVariable flow(&m_document, "Pump", "Flow");
    PlainVariable version(&m_document, nullptr, "Version", VT_I4);
    PlainVariable rate(&m_document, "Pump", "Offset", VT_R4);
    Load();
    std::string tip;
    // The schema's tooltip goes in brackets on a line below the label. Version has no tooltip, so
    // its text is the label alone.
    EXPECT_EQ(flow.GetToolTipText(tip, nullptr), "Flow Rate\n(Flow of the pump)");
    version.Label() = "Version";
    EXPECT_EQ(version.GetToolTipText(tip, "ignored"), "Version");

    std::string description;
    flow.Describe(description);
    // Describe adds to the string it is given, and the second entry is set off by an empty line.
    version.Describe(description);
    EXPECT_EQ(description, "Pump:Flow  (of Type FlowType)\r\n\r\nVersion  (of Type CountType)\r\n");

    std::string field;
    version.Label() = "Flow Rate";
    // Print, unlike Describe, replaces the string: each expected text below holds one field. The
    // type attribute follows the value type, with VT_I4 as Int, VT_R4 as Float and VT_BSTR as
    // String.
    version.Print(field);
    EXPECT_EQ(field, "<Field name=\"Flow Rate\" type=\"Int\"></Field>\n");
    rate.Label() = "Offset";
    rate.Print(field);
    EXPECT_EQ(field, "<Field name=\"Offset\" type=\"Float\" precision=\"0\"></Field>\n");
    flow.Print(field);
    EXPECT_EQ(field, "<Field name=\"Flow Rate\" type=\"String\"></Field>\n");
}

TEST_F(XmlVariableTest, BaseSlotsCompareNothingAndAcceptEverything) {
    PlainVariable variable(&m_document, "Pump", "Flow");
    std::string message = "untouched";
    // CompareNoCase answers -1, 0 or 1, so -2 cannot be mistaken for an order; it says that
    // nothing was compared.
    EXPECT_EQ(variable.Compare(u"text"), -2);
    EXPECT_EQ(variable.Compare(1.5f), -2);
    EXPECT_EQ(variable.Compare(3), -2);
    EXPECT_TRUE(variable.IsValid("x", &message));
    EXPECT_TRUE(variable.IsValid(1, &message));
    EXPECT_TRUE(variable.IsValid(1.0f, &message));
    // Accepting a value leaves the caller's message alone.
    EXPECT_EQ(message, "untouched");
    EXPECT_FALSE(variable.ChangeTypeName("FlowType", true, true));
    EXPECT_EQ(variable.TypeName(), "");
}

TEST_F(XmlVariableTest, CompareNoCaseAndVariantConversions) {
    struct TextCase {
        const char* a;
        const char* b;
        int expected;
    } texts[] = {{"abc", "ABC", 0}, {"abc", "abd", -1}, {"b", "a", 1}, {"", nullptr, 0}};
    for (const auto& c : texts) {
        EXPECT_EQ(HalvorXmlVariable::CompareNoCase(CComBSTR(c.a), c.b), c.expected) << c.a;
    }

    // The comma is installed to show that the conversions ignore it: "0.25" must still be read
    // with a point.
    tolk::NumberFormat comma;
    comma.decimalSeparator = ",";
    tolk::FixedLocaleProvider provider(comma);
    tolk::ScopedLocaleProvider installed(provider);
    CComVariant real(-2.7);
    CComVariant empty;
    CComVariant text("0.25");
    CComVariant number("42abc");
    // The fraction is cut off toward zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(PlainVariable::VariantToInt(real), -2);
    // An empty variant gives -1, which a caller cannot tell from a stored -1.
    EXPECT_EQ(PlainVariable::VariantToInt(empty), -1);
    // Reading stops at the first character that is no digit, so "42abc" gives 42.
    EXPECT_EQ(PlainVariable::VariantToInt(number), 42);
    // The helper uses the variant up. A second conversion of the same variant would find it empty
    // and give -1.
    EXPECT_EQ(PlainVariable::VariantToFloat(text), 0.25f);
    EXPECT_EQ(text.vt, VT_EMPTY);  // the text was freed with its variant
    EXPECT_EQ(PlainVariable::VariantToFloat(empty), -1.0f);
}

TEST_F(XmlVariableTest, TheFirstVariableSetsUpTheUsersDecimalSeparator) {
    tolk::NumberFormat comma;
    comma.decimalSeparator = ",";
    tolk::FixedLocaleProvider provider(comma);
    tolk::ScopedLocaleProvider installed(provider);
    // Installing the locale alone changes nothing; the constructor below picks it up. Creating a
    // variable before this check would break it.
    EXPECT_EQ(HalvorXmlVariable::DecimalChar(), '.');
    PlainVariable first;
    EXPECT_EQ(HalvorXmlVariable::DecimalChar(), ',');
}

TEST_F(XmlVariableTest, AssociationIsKeptWithTheControl) {
    FakeDialog dialog;
    // Indexing creates the control's entry. Control 1002 is left out so that the second Associate
    // finds nothing.
    dialog.controls[1001];
    PlainVariable variable(&m_document, "Pump", "Flow");
    variable.Associate(&dialog, 1001);
    variable.Associate(&dialog, 1002);  // no such control: nothing is kept
    variable.Associate(nullptr, 1001);
    EXPECT_EQ(HalvorXmlVariable::GetAssociation(dialog.Control(1001)), &variable);
    EXPECT_EQ(HalvorXmlVariable::GetAssociation(dialog.Control(1002)), nullptr);
    // Still one entry: asking for control 1002 must not have created it.
    EXPECT_EQ(dialog.controls.size(), 1u);
}

}  // namespace
