// XSL transforms over libxslt, run with security settings that forbid
// writing files, creating folders and any network access. Parameters reach
// the style sheet as strings: a value is never evaluated as an expression.
// `document()` reads only regular files of at most kMaxXslDocumentBytes
// below the style sheet's own folder or a folder allowed with
// `AllowDocumentsBelow`; any other document it names fails the transform.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/xml/XmlDom.h"

struct _xsltStylesheet;

namespace tolk {

// The largest file that `document()` reads.
inline constexpr size_t kMaxXslDocumentBytes = 16 * 1024 * 1024;

struct XslParameter {
    std::string name;
    std::string value;
};

class XslStylesheet {
public:
    XslStylesheet() = default;
    ~XslStylesheet();
    XslStylesheet(const XslStylesheet&) = delete;
    XslStylesheet& operator=(const XslStylesheet&) = delete;

    // Loads and compiles a style sheet file (a local file; its includes and
    // imports likewise). False when it does not load; Error tells why.
    bool Load(const std::string& path);
    bool IsLoaded() const { return m_style != nullptr; }
    // Lets `document()` read files below `folder` too.
    void AllowDocumentsBelow(const std::string& folder) { m_documentFolders.push_back(folder); }

    // Transforms the document and gives the result as the style sheet's
    // output method writes it, in UTF-8. The document is not changed. False
    // when the transform fails or is stopped; Error tells why.
    bool Transform(const XmlDocument& source, const std::vector<XslParameter>& parameters,
                   std::string& output);

    const std::string& Error() const { return m_error; }

private:
    _xsltStylesheet* m_style = nullptr;
    std::string m_folder;  // of the loaded style sheet
    std::vector<std::string> m_documentFolders;
    std::string m_error;
};

}  // namespace tolk
