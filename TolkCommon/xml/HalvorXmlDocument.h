// HalvorXmlDocument: the base of every schema-driven XML document of the
// suite. It holds the DOM, the text last loaded or saved, a companion schema
// document (HalvorXmlSchema) read as plain XML, and the typed variables that
// read and write its elements by XPath.
//
// Loading (Initialize) takes a file, a text in one of three forms (bytes,
// UTF-16, empty for the type's default file) or the compressed form; it
// merges in the elements the default document has and the text lacks, checks
// the document's type and binds the schema its root names. Failures inside
// the class are integer codes (see below); only Save throws one out.
//
// Ownership: the document owns its text, its companion schema and its DOM
// reference; it owns neither its registered variables nor its resources.
// It takes no lock: one thread at a time uses a document and its variables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/xml/XmlDom.h"

class HalvorXmlResources;
class HalvorXmlSchema;
class HalvorXmlVariable;

// Integer codes thrown inside the document framework.
inline constexpr int kXmlCodeBadDocument = 109;    // does not parse, wrong type, property refused
inline constexpr int kXmlCodeNoDom = 110;          // no DOM document could be made
inline constexpr int kXmlCodeSaveFailed = 112;     // Save failed; thrown to the caller
inline constexpr int kXmlCodeNoDefaultFile = 113;  // the default file cannot be named

class HalvorXmlDocument {
public:
    virtual ~HalvorXmlDocument();

    // Loads a file: found as named or else in the XML folder under its last
    // path component; a UTF-16 file starts with FF FE, any other is UTF-8.
    // With no model identifier set yet, the name sets it ("Zolan-..." gives
    // "Zolan"). The text goes through the text Initialize.
    virtual bool Initialize(const char* fileName);
    // Loads text: bytes (8-bit text carried two characters per unit), UTF-16
    // text, or nothing (null or empty) for the type's default file. The
    // caller's string is never changed. False when the text does not load;
    // the document then holds neither DOM nor text.
    virtual bool Initialize(BSTR text);
    // Loads the compressed form of GetCompressedXml; null or empty loads the
    // default file.
    virtual bool InitializeFromCompressed(BSTR compressed);
    // A new BSTR (the caller's previous one is not freed) with the root
    // element's XML; false without DOM or root.
    virtual bool GenerateXML(BSTR* xml);
    // Replaces the caller's string with the compressed form; false without DOM.
    virtual bool GenerateCompressedXML(BSTR* compressed);

    tolk::XmlDocument DomPtr() const { return m_pDom; }
    const char* GetDocumentType() const { return m_pszDocumentType; }
    const std::string& GetSchemaFileName() const { return m_strSchemaFileName; }
    HalvorXmlSchema* GetSchema() const { return m_pSchema.get(); }
    HalvorXmlResources* Resources() const { return m_pResources; }
    HalvorXmlResources* NativeResources() const { return m_pNativeResources; }
    void SetResources(HalvorXmlResources* resources) { m_pResources = resources; }
    void SetNativeResources(HalvorXmlResources* resources) { m_pNativeResources = resources; }
    bool InitializedFromDefaults() const { return m_bInitializedFromDefaults; }
    bool IsLanguageIndependent() const { return m_bLanguageIndependent; }

    // Loads a file without checking its type or binding its schema.
    bool InitializeNoValidate(const char* fileName);
    // Loads the schema file into the companion schema and binds every
    // registered variable to it; false for a schema document or when the
    // schema does not load.
    bool SetSchema(const char* schemaFileName);
    // Appends to `dom`'s root a deep copy of every child of the default
    // document's root that it lacks (matched by name; comments skipped).
    // 1 when the merge ran, 0 when the default file does not load, either
    // document has no root or the root names differ.
    int AddMissingElementsFromDomDocument(const std::string& defaultFileName,
                                          const tolk::XmlDocument& dom);
    // The same for a text; when the merge ran the text is replaced by the
    // merged document's text (the old one freed).
    int AddMissingElementsFromString(const std::string& defaultFileName, BSTR& text);
    // Drops the DOM; the text stays.
    void Release();

    // Calls every registered variable: Reset (false when one throws),
    // ResetValue, clears its application-error flag, appends its description.
    bool Reset();
    void ResetValues();
    void ClearAppErrors();
    void GetVariableInfo(std::string& info);

    // The root's "version" attribute as an integer; 0 when there is none.
    int GetDocumentVersion();

    // Modules: elements below the root, filled from the schema.
    // True when "//name" selects a node. ComError(E_POINTER) without DOM.
    bool HasModule(const char* name);
    // Appends a module element named `name` holding one default element for
    // every element of the schema's complex type `typeName`; without a name,
    // the simple-typed elements of the root's type are added to the root.
    // True when there is no DOM or the module is already there.
    bool AddModule(const char* name, const char* typeName);
    bool RemoveModule(const char* name);
    bool RemoveAllModules();
    // Layout text: a line feed, or `count` tabs (at least one), appended to
    // the node; made by `dom`, or by this document's DOM when none is given.
    void AddCarriageReturn(const tolk::XmlNode& node, const tolk::XmlDocument& dom = {});
    void AddTabs(const tolk::XmlNode& node, int count, const tolk::XmlDocument& dom = {});

    // Values by XPath. The number forms read the selected node's text ('.'
    // as decimal point) and leave the output untouched when nothing is
    // selected; they raise ComError(E_POINTER) without DOM. The text form
    // gives a new BSTR (null first).
    bool Get(BSTR xpath, int& value);
    bool Get(BSTR xpath, float& value);
    bool Get(BSTR xpath, BSTR* value);
    bool Put(BSTR xpath, int value);
    bool Put(BSTR xpath, float value);
    bool Put(BSTR xpath, const CComBSTR& value);

    // Serialises the root behind an XML declaration naming the install
    // language's encoding into the document's text; false without DOM.
    // Throws kXmlCodeSaveFailed for any failure inside.
    bool Save();
    // Saves and returns the text; the document owns it until its next load
    // or save.
    operator BSTR();
    // The saved text's bytes packed two to a BSTR character (a zero byte
    // added when their number is odd); null for an empty text. The caller
    // frees it.
    BSTR GetCompressedXml();

protected:
    explicit HalvorXmlDocument(const char* documentType);
    HalvorXmlDocument(const char* documentType, bool isSchema);
    HalvorXmlDocument(const HalvorXmlDocument&) = delete;
    HalvorXmlDocument& operator=(const HalvorXmlDocument&) = delete;

    // The name a copied element gets when the document is rebuilt under a
    // namespace: the source's name unless a derived document renames it.
    virtual std::string& GetNewElementName(std::string& name, BSTR nodeName);

    void SetLanguageIndependent(bool languageIndependent) {
        m_bLanguageIndependent = languageIndependent;
    }
    // Takes over the other document's text and DOM; it is left with neither.
    void ReplaceDOMDocument(HalvorXmlDocument* other);
    void EmptyVariableList() { m_VariableList.clear(); }
    // Binds every registered variable with an element name to the schema.
    bool InitializeFromSchema();
    void UpgradeVersionAttributes(int version, const char* schemaFileName);

    // Rebuilding the document with every element in a namespace.
    std::string AddNamespacePrefix(BSTR name);
    void SetNamespace(const char* namespaceUri);
    void CopyElementAndChildren(const tolk::XmlDocument& target, const char* namespaceUri,
                                const tolk::XmlNode& newParent, const tolk::XmlNode& source);

    std::string m_strCompositor;
    std::vector<HalvorXmlVariable*> m_VariableList;
    tolk::XmlDocument m_pDom;
    CComBSTR m_bstrXml;
    bool m_bIsSchema;
    std::string m_strSchemaFileName;
    std::unique_ptr<HalvorXmlSchema> m_pSchema;
    bool m_bInitializedFromDefaults;
    const char* m_pszDocumentType;
    HalvorXmlResources* m_pResources;
    HalvorXmlResources* m_pNativeResources;
    int m_nDepth;
    bool m_bLoadSchema;
    bool m_bLanguageIndependent;

private:
    friend class HalvorXmlVariable;

    void ClassifyAndTake(BSTR text);
    void LoadDefaultFile();
    void BindSchemaNamedByRoot(bool& result);
    void SelectSchemaNamespace();
    std::string DefaultFilePath() const;
    tolk::XmlNode AddElement(const tolk::XmlNode& parent, const tolk::XmlNode& declaration,
                             int depth);
    void AddDefaultChildren(const tolk::XmlNode& declaration, const tolk::XmlNode& element);
    tolk::XmlNode SelectNode(BSTR xpath) const;
    bool PutText(BSTR xpath, const std::string& text);
};
