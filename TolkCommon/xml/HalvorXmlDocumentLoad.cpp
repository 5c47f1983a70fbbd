// Loading a document: from a file, from text in its three forms, from the
// compressed form; merging in what the default document has; binding the
// schema that the document's root names.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/PackedXml.h"
#include "TolkCommon/services/XmlFunctions.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"

using tolk::XmlDocument;
using tolk::XmlNode;

namespace {

// The most characters after the last '>' that a UTF-16 text may carry.
constexpr size_t kMaxTrailingJunk = 49;

std::string LastPathComponent(const std::string& name) {
    return name.substr(name.find_last_of("\\/") + 1);
}

bool FileHasContent(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) > 0 && !error;
}

// Sets the model identifier from a document file name: "Zolan-Method-..."
// gives "Zolan", "Tessan<part>-..." gives "TSN-<part>" named "Tessan<part>".
bool SetModelFromFileName(const std::string& fileName) {
    std::string name = LastPathComponent(fileName);
    const std::string tessan = "Tessan";
    if (name.rfind(tessan, 0) == 0) {
        std::string rest = name.substr(tessan.size());
        std::string part = rest.substr(0, rest.find('-'));
        SetInstrumentModelID("TSN-" + part, tessan + part);
        return true;
    }
    std::string modelId = name.substr(0, name.find('-'));
    if (modelId.empty()) return false;
    SetInstrumentModelID(modelId);
    return true;
}

// A file's text: UTF-16 after the byte-order mark FF FE, else UTF-8.
std::u16string FileText(const std::string& bytes) {
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFF ||
        static_cast<uint8_t>(bytes[1]) != 0xFE) {
        return tolk::Utf8ToUtf16(bytes);
    }
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                             (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return text;
}

// Byte text carries 8-bit characters two to a unit: its first unit is no
// byte-order mark and none of its first four bytes (the end mark included)
// is zero.
bool IsByteText(BSTR text) {
    uint8_t head[4] = {0, 0, 0, 0};
    UINT length = SysStringByteLen(text) + sizeof(OLECHAR);  // with the terminating zero
    std::memcpy(head, text, length < sizeof(head) ? length : sizeof(head));
    return text[0] != u'\xFEFF' && head[0] != 0 && head[1] != 0 && head[2] != 0 && head[3] != 0;
}

// The UTF-16 text without what follows its last '>' among its last characters.
std::u16string_view WithoutTrailingJunk(std::u16string_view text) {
    size_t keep = text.size();
    size_t limit = text.size() > kMaxTrailingJunk ? text.size() - kMaxTrailingJunk : 0;
    while (keep > limit && text[keep - 1] != u'>') --keep;
    return text.substr(0, keep);
}

// Appends to `dom`'s root a deep copy of every child of the default
// document's root that it lacks; the default document is parsed from the
// bytes read from its file `path`.
int MergeDefaults(const std::string& path, const std::string& bytes, const XmlDocument& dom) {
    try {
        XmlDocument defaults = XmlDocument::Create();
        if (!defaults.LoadFileBytes(bytes, path)) return 0;
        XmlNode root = dom.DocumentElement();
        XmlNode defaultRoot = defaults.DocumentElement();
        if (!root || !defaultRoot || root.Name() != defaultRoot.Name()) return 0;
        for (const XmlNode& child : defaultRoot.Children()) {
            if (child.Name() == "#comment") continue;
            if (!root.SelectSingleNode(child.Name())) root.AppendChild(child.Clone(true));
        }
        return 1;
    } catch (...) {
        // What was appended so far stays.
        return 0;
    }
}

// The last text merged with each default file on this thread, by the file's
// path: a status document merges the same text with the same file at every
// poll. An entry answers only for the same text and the same bytes in the
// file, read anew at every merge, so it gives what the merge would.
struct RememberedMerge {
    std::string defaults;
    std::u16string text;
    std::u16string merged;
};
constexpr size_t kMaxRememberedMerges = 16;
thread_local std::unordered_map<std::string, RememberedMerge> t_merges;

const RememberedMerge* FindMerge(const std::string& path, const std::string& defaults,
                                 std::u16string_view text) {
    auto found = t_merges.find(path);
    if (found == t_merges.end()) return nullptr;
    const RememberedMerge& merge = found->second;
    return merge.defaults == defaults && merge.text == text ? &merge : nullptr;
}

void RememberMerge(const std::string& path, RememberedMerge merge) {
    if (t_merges.size() >= kMaxRememberedMerges && !t_merges.contains(path)) t_merges.clear();
    t_merges[path] = std::move(merge);
}

}  // namespace

bool HalvorXmlDocument::Initialize(const char* fileName) {
    if (fileName == nullptr) return false;
    std::string name = fileName;
    if (GetInstrumentModelID().empty() && !SetModelFromFileName(name)) return false;
    if (!FileHasContent(name)) {
        std::string folder;
        GetXMLPath(folder);
        name = tolk::JoinPath(folder, LastPathComponent(name));
    }
    std::string bytes;
    if (!tolk::ReadWholeFile(name, bytes) || bytes.size() <= 1) return false;
    CComBSTR text(FileText(bytes));
    return Initialize(static_cast<BSTR>(text));
}

bool HalvorXmlDocument::InitializeNoValidate(const char* fileName) {
    m_bLoadSchema = false;
    bool result = Initialize(fileName);
    m_bLoadSchema = true;
    return result;
}

bool HalvorXmlDocument::InitializeFromCompressed(BSTR compressed) {
    if (SysStringByteLen(compressed) == 0) return Initialize(static_cast<BSTR>(nullptr));
    std::u16string text = tolk::Utf8ToUtf16(UnpackXmlText(compressed));
    if (text.empty()) return false;
    CComBSTR wide(text);
    return Initialize(static_cast<BSTR>(wide));
}

bool HalvorXmlDocument::Initialize(BSTR text) {
    if (m_pDom) {
        Reset();
        m_bstrXml.Empty();
    }
    bool result = true;
    try {
        ClassifyAndTake(text);
        if (!m_pDom) m_pDom = XmlDocument::Create();
        if (!m_pDom) throw kXmlCodeNoDom;
        // A schema is only read, and its variables ask it the same
        // questions at every load of their document.
        if (m_bIsSchema) m_pDom.RememberQueries();
        if (m_bstrXml.m_str != nullptr) {
            if (!m_pDom.LoadXml(m_bstrXml.View())) throw kXmlCodeBadDocument;
        } else {
            m_bstrXml = m_pDom.Xml();
        }
        if (!m_pDom.SetProperty("SelectionLanguage", "XPath")) throw kXmlCodeBadDocument;
        if (!m_bIsSchema && m_bLoadSchema && !IsInstrumentDoc(m_pDom, m_pszDocumentType)) {
            throw kXmlCodeBadDocument;
        }
    } catch (...) {
        result = false;
        m_bstrXml.Empty();
        m_pDom = {};
    }
    if (result && !m_bIsSchema && m_bLoadSchema) BindSchemaNamedByRoot(result);
    if (result && m_bIsSchema) SelectSchemaNamespace();
    if (!Reset()) result = false;
    return result;
}

void HalvorXmlDocument::ClassifyAndTake(BSTR text) {
    if (SysStringLen(text) == 0) {
        LoadDefaultFile();
        return;
    }
    if (IsByteText(text)) {
        // Only text that starts like XML is loaded; anything else keeps the DOM.
        if (reinterpret_cast<const char*>(text)[0] != '<') return;
        std::string bytes(reinterpret_cast<const char*>(text), SysStringByteLen(text));
        ReadXMLDocumentFromString(m_pDom, bytes.substr(0, bytes.find('\0')).c_str());
        if (m_pDom) AddMissingElementsFromDomDocument(DefaultFilePath(), m_pDom);
        return;
    }
    std::u16string_view wide = WithoutTrailingJunk(tolk::BstrView(text));
    if (!wide.empty() && wide.front() == u'\xFEFF') {
        m_bstrXml = CComBSTR(wide.substr(1));
    } else if (wide.empty() || (wide.front() & 0xFF) < 128) {
        m_bstrXml = CComBSTR(wide);
    }
    if (!m_bIsSchema && m_bstrXml.m_str != nullptr) {
        AddMissingElementsFromString(DefaultFilePath(), m_bstrXml.m_str);
    }
}

std::string HalvorXmlDocument::DefaultFilePath() const {
    std::string folder;
    std::string name;
    if (!GetXMLPath(folder) || !GetDefaultXMLFileName(name, m_pszDocumentType, true, false)) {
        return "";
    }
    return tolk::JoinPath(folder, name);
}

void HalvorXmlDocument::LoadDefaultFile() {
    std::string path = DefaultFilePath();
    if (path.empty()) throw kXmlCodeNoDefaultFile;
    ReadXMLDocumentFromFile(m_pDom, path.c_str());
    m_bInitializedFromDefaults = true;
}

void HalvorXmlDocument::BindSchemaNamedByRoot(bool& result) {
    XmlNode root = m_pDom.DocumentElement();
    std::string location;
    if (!root || (!GetAttribute(root, "xsi:noNamespaceSchemaLocation", location) &&
                  !GetAttribute(root, "noNamespaceSchemaLocation", location))) {
        return;
    }
    m_strSchemaFileName = location;
    // The document names its schema; only a file name is taken from it, so
    // that outside text cannot make us read another folder.
    std::string schemaFile = location.substr(location.find_last_of("\\/") + 1);
    if (!tolk::IsSafeName(schemaFile) || !m_pSchema->Initialize(schemaFile.c_str())) return;
    m_pSchema->SetData(this);
    result = InitializeFromSchema();
    m_bLoadSchema = false;
}

void HalvorXmlDocument::SelectSchemaNamespace() {
    auto* schema = dynamic_cast<HalvorXmlSchema*>(this);
    std::string ns = schema ? schema->m_strNamespace : kXmlSchemaNamespace2001;
    XmlNode root = m_pDom.DocumentElement();
    std::string declared;
    if (root && GetAttribute(root, "xmlns:xsd", declared)) ns = declared;
    if (schema) schema->m_strNamespace = ns;
    if (!m_pDom.SetProperty("SelectionNamespaces", tolk::Format("xmlns:xsd='%s'", ns.c_str()))) {
        throw kXmlCodeBadDocument;
    }
}

bool HalvorXmlDocument::SetSchema(const char* schemaFileName) {
    if (m_bIsSchema || !m_pSchema) return false;
    try {
        if (!m_pSchema->Initialize(schemaFileName)) return false;
        m_pSchema->SetData(this);
        return InitializeFromSchema();
    } catch (...) {
        return false;
    }
}

int HalvorXmlDocument::AddMissingElementsFromDomDocument(const std::string& defaultFileName,
                                                         const XmlDocument& dom) {
    std::string defaults;
    if (!dom || !tolk::ReadWholeFile(defaultFileName, defaults)) return 0;
    return MergeDefaults(defaultFileName, defaults, dom);
}

int HalvorXmlDocument::AddMissingElementsFromString(const std::string& defaultFileName,
                                                    BSTR& text) {
    std::string defaults;
    const bool readable = tolk::ReadWholeFile(defaultFileName, defaults);
    const std::u16string_view before = tolk::BstrView(text);
    if (readable) {
        if (const RememberedMerge* merge = FindMerge(defaultFileName, defaults, before)) {
            BSTR mergedText =
                SysAllocStringLen(merge->merged.data(), static_cast<UINT>(merge->merged.size()));
            SysFreeString(text);
            text = mergedText;
            return 1;
        }
    }
    XmlDocument dom = XmlDocument::Create();
    dom.LoadXml(before);
    if (!readable || MergeDefaults(defaultFileName, defaults, dom) != 1) return 0;
    BSTR mergedText = tolk::BstrFromUtf8(dom.Xml());
    if (mergedText) {
        RememberMerge(defaultFileName, {std::move(defaults), std::u16string(before),
                                        std::u16string(tolk::BstrView(mergedText))});
    }
    SysFreeString(text);
    text = mergedText;
    return 1;
}
