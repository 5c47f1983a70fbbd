// HalvorXmlVariable: the base of every value read from or written into a
// schema-driven document (HalvorXmlDocument). A variable stands for one
// element, addressed by an XPath built from a module name and an element
// name, or for one cell of a table column. It keeps the binding, the texts
// the schema gives for its type (type name, pattern, label, tool tip) and the
// link to a dialog control; the typed forms (float, integer, choice, boolean,
// string), the module and table classes and the string list derive from it
// and hold the value itself.
//
// Ownership: a variable does not own its document, schema or table. Binding
// appends a pointer to it to the document's variable list, or to its table's
// column list, and it never removes itself: a bound variable must live as
// long as the document (or table) may walk that list.
//
// A variable, its document and its table are used by one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/Variant.h"
#include "Platform/xml/XmlDom.h"

class HalvorXmlDocument;
class HalvorXmlSchema;
class HalvorXmlTable;

namespace tolk {
class DialogControl;
class DialogControls;
}  // namespace tolk

class HalvorXmlVariable {
public:
    // Unit conversion of the next value access (see the number variables).
    enum LocalizationMode : int32_t {
        // The caller works in local units: writes convert local to native,
        // reads native to local.
        LocalizeToCaller = 0,
        // The reverse of the default.
        LocalizeReverse = 1,
        // Any other value: no conversion.
        LocalizeNone = 2,
    };

    // When true, the typed forms may skip writing a value equal to the one
    // they hold (each form says when). Set at start, read afterwards.
    static bool OptimizeAssignments;

    HalvorXmlVariable(const HalvorXmlVariable& other);
    HalvorXmlVariable& operator=(const HalvorXmlVariable& other);

    // Binds a default-constructed variable: stores document, module and
    // element name, builds the XPath, binds it to the schema at once, then
    // registers it (with its table when it has one, else with the document).
    // Binding twice registers twice.
    void Initialize(HalvorXmlDocument* document, const char* module, const char* name);
    // The same, also storing the value type and the table, and clearing the
    // schema, print precision, parsed flag and localization mode first.
    void Initialize(HalvorXmlDocument* document, const char* module, const char* name,
                    VARTYPE valueType, HalvorXmlTable* table);

    // Re-types the variable; the base takes no type and answers false.
    virtual bool ChangeTypeName(const char* typeName, bool force, bool resetValue);
    // Binds the variable to its document's schema: type name, pattern,
    // label and tool tip; the typed forms add limits, choices or lengths.
    virtual bool InitializeFromSchema();
    // Re-reads state after the document was (re)loaded.
    virtual void Reset();
    // -1, 0 or 1 as the value is less than, equal to or greater than the
    // argument; -2 when it cannot be compared with that kind of argument.
    virtual int Compare(const OLECHAR* text);
    virtual int Compare(float value);
    virtual int Compare(int value);
    // The label, or "label\n(tool tip)" when there is a tool tip. `caption`
    // stands for the label in the forms that use it.
    virtual std::string& GetToolTipText(std::string& out, const char* caption);
    // Appends the description line (module:element and type) to `out`.
    virtual void Describe(std::string& out);
    // Tests a text, an integer or a float; on failure fills `message`.
    virtual bool IsValid(const char* text, std::string* message);
    virtual bool IsValid(int value, std::string* message);
    virtual bool IsValid(float value, std::string* message);
    virtual void ChangeVersion(int version);
    // Sets the value to its default (the typed forms: to "not set").
    virtual void ResetValue();

    const std::string& ModuleName() const { return m_strModuleName; }
    std::string& VariableName() { return m_strVariableName; }
    const std::string& TypeName() const { return m_strTypeName; }
    std::string& Label() { return m_strLabel; }
    std::string& Units() { return m_strUnits; }
    std::string& ToolTip() { return m_strToolTip; }
    std::string& Regex() { return m_strRegex; }
    VARTYPE Type() const { return m_vtValue; }
    bool WasParsed() const { return m_bParsed; }
    CComBSTR& XPath() { return m_bstrXPath; }
    HalvorXmlSchema* GetSchema() const { return m_pSchema; }
    bool& AppError() { return m_bAppError; }
    void OverrideLocalization(LocalizationMode mode) { m_eLocalization = mode; }

    // Whether the XPath selects a node of the document. A document without a
    // DOM raises its error to the caller.
    bool IsPresent();
    // Empties `text`, then reads the element's text into it; true when that
    // is not empty.
    bool GetInnerText(CComBSTR& text);
    // The user-language text of a stored choice: the document's language
    // resources' text for (type name, text), or `text` itself.
    std::string GetLocalLanguageString(const std::string& text);
    // `out` becomes the variable's field definition:
    // <Field name="label" type="Int|Float|String"[ precision="n"]></Field>
    void Print(std::string& out);

    // Keeps this variable with the dialog's control of that identifier; an
    // identifier that names no control keeps nothing.
    void Associate(tolk::DialogControls* dialog, unsigned int controlId);
    // The variable kept with the control, or null.
    static HalvorXmlVariable* GetAssociation(tolk::DialogControl* control);

    // The first character of the user's decimal separator; '.' until the
    // first variable was made (or a number was parsed in the user's format).
    static char DecimalChar();
    // Parses a number (see ParseDecimalText): '.' is the separator with
    // `invariant`, else the user's; an empty text gives FLT_MIN.
    static float ToFloat(const char* text, bool invariant);
    // Whether the text is a sign, digits and the user's decimal separator
    // (see tolk::IsDecimalNumber).
    static bool IsNumeric(const char* text, bool* hasSeparator = nullptr);
    // Compares without regard to the case of ASCII letters: 0 when equal,
    // -1 when `a` sorts first, 1 otherwise. Null equals empty.
    static int CompareNoCase(const CComBSTR& a, const CComBSTR& b);
    static int CompareNoCase(const CComBSTR& a, const char* b);

protected:
    // An unbound variable.
    HalvorXmlVariable();
    // A variable bound to an element (or, with `table`, to a column of that
    // table) and registered; the schema is consulted later by the document's
    // schema binding. Null names count as empty.
    HalvorXmlVariable(HalvorXmlDocument* document, const char* module, const char* name,
                      VARTYPE valueType, HalvorXmlTable* table);
    virtual ~HalvorXmlVariable();

    // `compositor` becomes the document's compositor. With a module name,
    // looks up the module element's type in the schema; true when found
    // (stored in `moduleType`, which is left alone otherwise).
    bool GetModuleTypeName(std::string& moduleType, std::string& compositor);
    // Takes `typeName` as the type and reads its pattern, label and tool tip
    // from the schema and the language resources. False without a schema.
    bool _ChangeTypeName(const char* typeName);

    // The type of the element `name` in the sequence of the module's schema
    // type, or of any complex type when the module's type is not known.
    std::optional<std::string> ModuleChildType(const tolk::XmlDocument& schema,
                                               const std::string& name);

    // The value at the relative XPath `path` below the schema node `node`,
    // or -1.0, -1 and "" when nothing is found. DOM errors reach the caller.
    float GetAttributeFloat(const tolk::XmlNode& node, const char* path);
    int GetAttributeInt(const tolk::XmlNode& node, const char* path);
    std::string GetAttributeString(const tolk::XmlNode& node, const char* path);
    // A variant as a float or an integer: I4, R4 and R8 converted (truncated
    // towards zero for the integer), text parsed with '.' as its decimal
    // point (and the variant cleared), any other type -1. Never depends on
    // the user's locale.
    static float VariantToFloat(VARIANT& value);
    static int VariantToInt(VARIANT& value);

    // The localization mode for this access; the mode returns to the default.
    LocalizationMode TakeLocalizationMode();
    // Converts a value for this access and uses the mode up: `convert` by
    // default, `reverse` in the reverse mode, unchanged in any other mode.
    // Reads convert to the caller's units, writes to the document's.
    template <class T, class Convert, class Reverse>
    T Localized(T value, Convert convert, Reverse reverse) {
        switch (TakeLocalizationMode()) {
            case LocalizeToCaller:
                return convert(value);
            case LocalizeReverse:
                return reverse(value);
            default:
                return value;
        }
    }
    // Points a table column at the cell of `row`, then reads through `read`;
    // a failing read changes nothing (the cell handles read again).
    template <class Read>
    void PointAtRow(int row, Read read) {
        if (m_pTable) SelectTableCell(row);
        try {
            read();
        } catch (...) {
        }
    }
    // The base binding, then the simple type of the variable's type name;
    // false (and `type` null) when either fails.
    bool BindSimpleType(tolk::XmlDocument& schema, tolk::XmlNode& type);
    // The schema's DOM, after taking the schema from the document; null when
    // there is no document, no schema or no loaded schema.
    tolk::XmlDocument SchemaDom();
    // The document's DOM; null without a document.
    tolk::XmlDocument DocumentDom() const;
    // The XPath of the variable's cell in `row`; an empty query when the
    // variable is no table column or the row is not valid.
    CComBSTR CellQuery(int row);
    // Whether the variable is a column of a table.
    bool IsTableColumn() const { return m_pTable != nullptr; }

    HalvorXmlDocument* m_pDocument = nullptr;
    HalvorXmlSchema* m_pSchema = nullptr;
    std::string m_strModuleName;
    std::string m_strVariableName;
    std::string m_strTypeName;
    std::string m_strLabel;
    std::string m_strUnits;
    std::string m_strToolTip;
    std::string m_strRegex;
    int m_nPrintPrecision = 0;
    bool m_bParsed = false;
    HalvorXmlTable* m_pTable = nullptr;
    CComBSTR m_bstrXPath;
    VARTYPE m_vtValue = VT_BSTR;
    LocalizationMode m_eLocalization = LocalizeToCaller;
    // Behind the 8-bit texts the typed forms return: valid until the next
    // conversion on the same variable.
    std::string m_strBuffer;
    bool m_bAppError = false;

private:
    void SelectTableCell(int row);
    void BuildQuery();
    void Register();
    // The type query of the schema binding for this variable; empty when
    // none can be made.
    std::string TypeQuery(const std::string& moduleType);
};
