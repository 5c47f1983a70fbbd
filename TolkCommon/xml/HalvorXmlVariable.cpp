/*
 * Binds a variable to one element of a document and to that element's declaration in the XSD
 * schema, and supplies conversions and comparisons for the typed forms. The stored names give an
 * XPath into the document and a query into the schema; the query's answer is the type name under
 * which pattern, label and tool tip are looked up. Names and table must therefore be stored before
 * the schema is consulted. The XPath is shared state: selecting a table cell rewrites it, and
 * later presence tests and text reads follow it. Schema binding turns exceptions into false, while
 * the presence test lets them through.
 */
#include "TolkCommon/xml/HalvorXmlVariable.h"

#include "Platform/text/Format.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlResources.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/HalvorXmlTable.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/SchemaQuery.h"
#include "TolkCommon/xml/XmlNumbers.h"

using tolk::SchemaValue;
using tolk::XPathLiteral;

bool HalvorXmlVariable::OptimizeAssignments = true;

HalvorXmlVariable::HalvorXmlVariable() {
    tolk::SetUpUserNumberFormat();
}

// Registers without consulting the schema: a virtual call from a base constructor would run the
// base binding, not that of the typed form being built.
HalvorXmlVariable::HalvorXmlVariable(HalvorXmlDocument* document, const char* module,
                                     const char* name, VARTYPE valueType, HalvorXmlTable* table)
    : m_pDocument(document),
      m_strModuleName(module ? module : ""),
      m_strVariableName(name ? name : ""),
      m_pTable(table),
      m_vtValue(valueType) {
    tolk::SetUpUserNumberFormat();
    BuildQuery();
    Register();
}

// A copy takes over the binding, including the raw document, schema and table pointers, but is not
// registered: the lists still hold only the original. Assignment likewise leaves the target in
// whatever list it was already in.
HalvorXmlVariable::HalvorXmlVariable(const HalvorXmlVariable& other) = default;
HalvorXmlVariable& HalvorXmlVariable::operator=(const HalvorXmlVariable& other) = default;
HalvorXmlVariable::~HalvorXmlVariable() = default;

void HalvorXmlVariable::Initialize(HalvorXmlDocument* document, const char* module,
                                   const char* name) {
    m_pDocument = document;
    m_strModuleName = module ? module : "";
    m_strVariableName = name ? name : "";
    BuildQuery();
    // Virtual, so a typed form runs its own binding here. The result is dropped: the variable is
    // registered even when the schema knows nothing of it.
    InitializeFromSchema();
    Register();
}

void HalvorXmlVariable::Initialize(HalvorXmlDocument* document, const char* module,
                                   const char* name, VARTYPE valueType, HalvorXmlTable* table) {
    // The table has to be in place before the shared part runs, because both the schema query and
    // the registration choose their path by it. The three-argument form leaves the table as it
    // was.
    m_pTable = table;
    m_vtValue = valueType;
    // Without a document the schema pointer is not refreshed, so one left from an earlier binding
    // would otherwise still be used.
    m_pSchema = nullptr;
    m_nPrintPrecision = 0;
    m_bParsed = false;
    m_eLocalization = LocalizeToCaller;
    Initialize(document, module, name);
}

// Module M and element C give //M/C, C alone gives //C and M alone gives //M. For a table column
// this path names neither table nor row; selecting a cell replaces it.
void HalvorXmlVariable::BuildQuery() {
    if (m_strModuleName.empty()) {
        m_bstrXPath = "//" + m_strVariableName;
    } else if (m_strVariableName.empty()) {
        m_bstrXPath = "//" + m_strModuleName;
    } else {
        m_bstrXPath = "//" + m_strModuleName + "/" + m_strVariableName;
    }
}

// A column goes into its table's list and not into the document's, even when it has both. There is
// no test for duplicates.
void HalvorXmlVariable::Register() {
    if (m_pTable) {
        m_pTable->AddColumn(this);
    } else if (m_pDocument) {
        m_pDocument->m_VariableList.push_back(this);
    }
}

bool HalvorXmlVariable::ChangeTypeName(const char*, bool, bool) {
    return false;
}

// The order of the cases matters: an empty module name wins over a table, and a table over the
// module's type. In both table cases the table's variable name is the row element. The result is
// empty when there is a module but neither a table nor a known module type.
std::string HalvorXmlVariable::TypeQuery(const std::string& moduleType) {
    const std::string element = XPathLiteral(m_strVariableName);
    if (m_strModuleName.empty()) {
        return "//xsd:complexType//xsd:element[@name=" + element + "]/@type";
    }
    if (m_pTable && m_pTable->Form() == HalvorXmlTable::NamedTableType) {
        return "//xsd:complexType[@name=" + XPathLiteral(m_pTable->TypeName()) +
               "]/xsd:sequence/xsd:element[@name=" + XPathLiteral(m_pTable->VariableName()) +
               "]/xsd:complexType/xsd:sequence/xsd:element[@name=" + element + "]/@type";
    }
    if (m_pTable) {
        return "//xsd:element[@name=" + XPathLiteral(m_pTable->TableName()) +
               "]//xsd:element[@name=" + XPathLiteral(m_pTable->VariableName()) +
               "]/xsd:complexType/xsd:sequence/xsd:element[@name=" + element + "]/@type";
    }
    if (!moduleType.empty()) {
        return "//xsd:complexType[@name=" + XPathLiteral(moduleType) +
               "]/xsd:sequence/xsd:element[@name=" + element + "]/@type";
    }
    return {};
}

bool HalvorXmlVariable::InitializeFromSchema() {
    try {
        tolk::XmlDocument schema = SchemaDom();
        if (!schema) return false;
        std::string moduleType;
        std::string compositor;
        // The result can be ignored: on failure the module type stays empty, which the query
        // builder handles, and columns do not need it.
        GetModuleTypeName(moduleType, compositor);
        std::string query = TypeQuery(moduleType);
        bool result = false;
        if (!query.empty()) {
            if (tolk::XmlNode type = schema.SelectSingleNode(query)) {
                m_strTypeName = type.Text();
                result = true;
            }
        }
        // A type name kept from an earlier binding is used again when the query found nothing, so
        // the answer can still be true. This call's result replaces the one above.
        if (!m_strTypeName.empty()) result = _ChangeTypeName(m_strTypeName.c_str());
        return result;
    } catch (...) {
        return false;
    }
}

// The pattern is replaced on each call and becomes empty when the type has none. Label and tool
// tip behave differently: they keep their previous text when neither the schema nor the resources
// supply one.
bool HalvorXmlVariable::_ChangeTypeName(const char* typeName) {
    try {
        tolk::XmlDocument schema = SchemaDom();
        if (!schema) return false;
        m_strTypeName = typeName ? typeName : "";
        const std::string type = XPathLiteral(m_strTypeName);
        m_strRegex = SchemaValue(schema, "//xsd:simpleType[@name=" + type +
                                             "]/xsd:restriction/xsd:pattern/@value")
                         .value_or("");
        // Left open at the property name on purpose; each lookup below appends the quoted name and
        // the closing part.
        const std::string declaration = "//xsd:element[@name=" + XPathLiteral(m_strVariableName) +
                                        " and @type=" + type + "]//xsd:has-property[@name=";
        if (auto prompt = SchemaValue(schema, declaration + "'Prompt']/@value"))
            m_strLabel = *prompt;
        // Read after the schema so that a non-empty resource text overrides the schema's prompt;
        // the tool tip follows the same order.
        HalvorXmlResources* resources = m_pDocument ? m_pDocument->Resources() : nullptr;
        if (resources) {
            std::string prompt =
                resources->Prompt(m_strTypeName.c_str(), m_strVariableName.c_str());
            if (!prompt.empty()) m_strLabel = prompt;
        }
        if (auto tip = SchemaValue(schema, declaration + "'ToolTip']/@value")) m_strToolTip = *tip;
        if (resources) {
            std::string tip = resources->Tooltip(m_strTypeName.c_str());
            if (!tip.empty()) m_strToolTip = tip;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The compositor is filled in before the first exit, so a caller gets it even when the answer is
// false.
bool HalvorXmlVariable::GetModuleTypeName(std::string& moduleType, std::string& compositor) {
    if (m_pDocument) compositor = m_pDocument->m_strCompositor;
    if (m_strModuleName.empty()) return false;
    tolk::XmlDocument schema = SchemaDom();
    if (!schema) return false;
    auto type = SchemaValue(schema, "//xsd:complexType//xsd:element[@name=" +
                                        XPathLiteral(m_strModuleName) + "]/@type");
    if (!type) return false;
    moduleType = *type;
    return true;
}

// When the module's type is unknown the search widens to every named or unnamed complex type, so
// an element of the same name in another module's type can answer.
std::optional<std::string> HalvorXmlVariable::ModuleChildType(const tolk::XmlDocument& schema,
                                                              const std::string& name) {
    std::string moduleType;
    std::string compositor;
    std::string scope = GetModuleTypeName(moduleType, compositor)
                            ? "//xsd:complexType[@name=" + XPathLiteral(moduleType) + "]"
                            : "//xsd:complexType";
    return SchemaValue(schema,
                       scope + "/xsd:sequence/xsd:element[@name=" + XPathLiteral(name) + "]/@type");
}

void HalvorXmlVariable::Reset() {}

int HalvorXmlVariable::Compare(const OLECHAR*) {
    return -2;
}

int HalvorXmlVariable::Compare(float) {
    return -2;
}

int HalvorXmlVariable::Compare(int) {
    return -2;
}

std::string& HalvorXmlVariable::GetToolTipText(std::string& out, const char*) {
    out = m_strToolTip.empty() ? m_strLabel
                               : tolk::Format("%s\n(%s)", m_strLabel.c_str(), m_strToolTip.c_str());
    return out;
}

// Each description ends in a line break and a further one is put before the next, so consecutive
// descriptions are separated by a blank line. Module M, element C and type T give "M:C  (of Type
// T)".
void HalvorXmlVariable::Describe(std::string& out) {
    if (!out.empty()) out += "\r\n";
    if (!m_strModuleName.empty()) out += m_strModuleName + ":";
    out += m_strVariableName;
    if (!m_strTypeName.empty()) out += "  (of Type " + m_strTypeName + ")";
    out += "\r\n";
}

bool HalvorXmlVariable::IsValid(const char*, std::string*) {
    return true;
}

bool HalvorXmlVariable::IsValid(int, std::string*) {
    return true;
}

bool HalvorXmlVariable::IsValid(float, std::string*) {
    return true;
}

void HalvorXmlVariable::ChangeVersion(int) {}

void HalvorXmlVariable::ResetValue() {}

// Throws for a variable without a document too, since that also yields a null DOM; false therefore
// means that the element was looked for and not found.
bool HalvorXmlVariable::IsPresent() {
    tolk::XmlDocument dom = DocumentDom();
    if (!dom) throw tolk::XmlError("The variable's document holds no DOM");
    return static_cast<bool>(dom.SelectSingleNode(m_bstrXPath.ToUtf8()));
}

// False does not tell a missing element from one that exists with no text.
bool HalvorXmlVariable::GetInnerText(CComBSTR& text) {
    text.Empty();
    if (m_bstrXPath.Length() && m_pDocument) m_pDocument->Get(m_bstrXPath, &text);
    return text.Length() != 0;
}

std::string HalvorXmlVariable::GetLocalLanguageString(const std::string& text) {
    HalvorXmlResources* resources = m_pDocument ? m_pDocument->Resources() : nullptr;
    if (text.empty() || !resources) return text;
    std::string translated = resources->Enumeration(m_strTypeName.c_str(), text.c_str());
    return translated.empty() ? text : translated;
}

// Replaces `out`, unlike Describe, which appends. The last argument is the field's content, left
// empty because this is a definition. Label Speed, VT_R4 and precision 2 give name="Speed"
// type="Float" precision="2"; value types other than VT_I4 and VT_R4 count as String.
void HalvorXmlVariable::Print(std::string& out) {
    const char* type = m_vtValue == VT_I4 ? "Int" : m_vtValue == VT_R4 ? "Float" : "String";
    std::string precision =
        m_vtValue == VT_R4 ? tolk::Format(" precision=\"%d\"", m_nPrintPrecision) : "";
    out = tolk::Format("<Field name=\"%s\"%s%s>%s</Field>\n", m_strLabel.c_str(),
                       tolk::Format(" type=\"%s\"", type).c_str(), precision.c_str(), "");
}

void HalvorXmlVariable::Associate(tolk::DialogControls* dialog, unsigned int controlId) {
    if (!dialog) return;
    if (tolk::DialogControl* control = dialog->Control(controlId)) control->SetAssociation(this);
}

HalvorXmlVariable* HalvorXmlVariable::GetAssociation(tolk::DialogControl* control) {
    return control ? control->Association() : nullptr;
}

char HalvorXmlVariable::DecimalChar() {
    return tolk::UserDecimalChar();
}

float HalvorXmlVariable::ToFloat(const char* text, bool invariant) {
    char separator = invariant ? '.' : tolk::UserDecimalSeparator()[0];
    return ParseDecimalText(text ? text : "", separator);
}

bool HalvorXmlVariable::IsNumeric(const char* text, bool* hasSeparator) {
    return tolk::IsDecimalNumber(text, hasSeparator);
}

namespace {

std::u16string UpperAscii(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper) {
        // The arithmetic is done in int, hence the cast: 'd' is 100 - 97 + 65 = 68, 'D'. Letters
        // outside a to z stay as they are, so an accented letter differs from its capital.
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return upper;
}

}  // namespace

// Orders by UTF-16 code units after upper-casing, not by the user's language. Upper-casing affects
// the order of signs between the two alphabets: "b" becomes 66 and sorts before "_", which is 95.
int HalvorXmlVariable::CompareNoCase(const CComBSTR& a, const CComBSTR& b) {
    std::u16string left = UpperAscii(a.View());
    std::u16string right = UpperAscii(b.View());
    return left == right ? 0 : left < right ? -1 : 1;
}

int HalvorXmlVariable::CompareNoCase(const CComBSTR& a, const char* b) {
    return CompareNoCase(a, CComBSTR(b ? b : ""));
}

// Schema numbers are written with '.', so the user's separator must not be applied. A stored -1
// looks the same to the caller as no value.
float HalvorXmlVariable::GetAttributeFloat(const tolk::XmlNode& node, const char* path) {
    tolk::XmlNode found = node.SelectSingleNode(path);
    return found ? ToFloat(found.Text().c_str(), true) : -1.0f;
}

int HalvorXmlVariable::GetAttributeInt(const tolk::XmlNode& node, const char* path) {
    tolk::XmlNode found = node.SelectSingleNode(path);
    return found ? ParseLeadingInt(found.Text().c_str()) : -1;
}

std::string HalvorXmlVariable::GetAttributeString(const tolk::XmlNode& node, const char* path) {
    tolk::XmlNode found = node.SelectSingleNode(path);
    return found ? found.Text() : std::string();
}

// A text variant can be read only once: clearing leaves it VT_EMPTY, and a second call gives -1.
// Numeric variants are not changed. Integers beyond 2^24 may be rounded, as 16777217 becomes
// 16777216.
float HalvorXmlVariable::VariantToFloat(VARIANT& value) {
    switch (value.vt) {
        case VT_I4:
            return static_cast<float>(value.lVal);
        case VT_R4:
            return value.fltVal;
        case VT_R8:
            return static_cast<float>(value.dblVal);
        case VT_BSTR: {
            // The text has to be converted before the clear below, which frees the string.
            float result = ToFloat(tolk::BstrToUtf8(value.bstrVal).c_str(), true);
            VariantClear(&value);
            return result;
        }
        default:
            return -1.0f;
    }
}

int HalvorXmlVariable::VariantToInt(VARIANT& value) {
    switch (value.vt) {
        case VT_I4:
            return value.lVal;
        case VT_R4:
            // 2.9 gives 2 and -2.9 gives -2.
            return tolk::TruncateToInt(value.fltVal);
        case VT_R8:
            return tolk::TruncateToInt(value.dblVal);
        case VT_BSTR: {
            int result = ParseLeadingInt(tolk::BstrToUtf8(value.bstrVal).c_str());
            VariantClear(&value);
            return result;
        }
        default:
            return -1;
    }
}

HalvorXmlVariable::LocalizationMode HalvorXmlVariable::TakeLocalizationMode() {
    LocalizationMode mode = m_eLocalization;
    m_eLocalization = LocalizeToCaller;
    return mode;
}

// The caller must have checked that there is a table. The row is not tested here, and the stored
// XPath stays on this cell until it is next rewritten. Row 2 selects position 3, as XPath counts
// from 1.
void HalvorXmlVariable::SelectTableCell(int row) {
    m_pTable->BuildTableQuery(m_strVariableName.c_str(), row, m_bstrXPath);
}

bool HalvorXmlVariable::BindSimpleType(tolk::XmlDocument& schema, tolk::XmlNode& type) {
    type = tolk::XmlNode();
    // The qualified name calls the base binding directly. A plain call would be virtual and, from
    // a typed form's override that uses this helper, would recurse.
    if (!HalvorXmlVariable::InitializeFromSchema()) return false;
    schema = SchemaDom();
    if (schema) type = tolk::SchemaSimpleType(schema, m_strTypeName);
    return static_cast<bool>(type);
}

// Builds into a separate query, so the cell the variable currently points at is left alone.
CComBSTR HalvorXmlVariable::CellQuery(int row) {
    CComBSTR query;
    if (m_pTable && m_pTable->IsValidRow(row)) {
        m_pTable->BuildTableQuery(m_strVariableName.c_str(), row, query);
    }
    return query;
}

// Asks the document on every call, so a schema exchanged there is picked up and the stored pointer
// follows it.
tolk::XmlDocument HalvorXmlVariable::SchemaDom() {
    if (m_pDocument) m_pSchema = m_pDocument->GetSchema();
    return m_pSchema ? m_pSchema->DomPtr() : tolk::XmlDocument();
}

tolk::XmlDocument HalvorXmlVariable::DocumentDom() const {
    return m_pDocument ? m_pDocument->DomPtr() : tolk::XmlDocument();
}
