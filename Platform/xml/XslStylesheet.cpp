/*
 * Compiles XSL style sheets with libxslt and applies them to parsed documents, collecting the
 * output in a string. Load must succeed before Transform; it also records the style sheet's
 * folder, which Transform adds to the folders that document() may read. Files that libxslt reads,
 * style sheets and documents alike, come through LoadForTransform, a process-wide hook. Transform
 * passes the allowed folders to that hook through the context's _private pointer, so the check
 * sees the settings of the running transform. Both methods set m_error anew on each call.
 */
#include "Platform/xml/XslStylesheet.h"

#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "Platform/files/Files.h"
#include "Platform/xml/XmlLibrary.h"

namespace tolk {

using detail::ParseRequest;
using detail::XmlLibraryScope;

namespace {

// What document() of one transform may read: the folders it may read below.
struct DocumentAccess {
    std::vector<std::string> folders;
};

// Whether the file's real path lies below one of the folders' real paths.
bool LiesBelow(const std::string& path, const std::vector<std::string>& folders) {
    // Canonical paths have links and ".." resolved, so a link that points out of a folder is
    // judged by its target. A file that does not exist has no canonical path and is refused.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error) return false;
    for (const std::string& folder : folders) {
        const std::filesystem::path root = std::filesystem::canonical(folder, error);
        if (error) continue;
        // Compares whole path components, not characters: root /a/b accepts /a/b/x.xml but not
        // /a/bc/x.xml. The second condition rejects the folder itself.
        auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
        if (rootEnd == root.end() && fileAt != file.end()) return true;
    }
    return false;
}

// A document that document() names: a regular file of bounded size below
// the allowed folders. Anything else stops the transform, so that a style
// sheet cannot make the suite read another file or block on a device.
bool ReadDocumentFile(const std::string& path, void* context, std::string& bytes) {
    auto* transform = static_cast<xsltTransformContextPtr>(context);
    const auto* access =
        transform ? static_cast<const DocumentAccess*>(transform->_private) : nullptr;
    if (access != nullptr && LiesBelow(path, access->folders) &&
        ReadRegularFile(path, kMaxXslDocumentBytes, bytes)) {
        return true;
    }
    if (transform != nullptr) {
        xsltTransformError(transform, nullptr, nullptr,
                           "document() may not read '%s': only regular files of at most %zu "
                           "bytes below the style sheet's folder\n",
                           path.c_str(), kMaxXslDocumentBytes);
        // A null return alone would give document() an empty node set and let the transform go on;
        // the stopped state makes Transform report failure.
        transform->state = XSLT_STATE_STOPPED;
    }
    return false;
}

// Style sheets, their includes and the documents that document() reads are
// local files, parsed as every outside document is: no network, no DTD, no
// external entities. Whitespace stays: XSLT strips it itself.
xmlDocPtr LoadForTransform(const xmlChar* uri, xmlDictPtr dict, int options, void* context,
                           xsltLoadType type) {
    std::string path = detail::LocalPathOfUri(reinterpret_cast<const char*>(uri));
    std::string bytes;
    // Only for this load type is the context a transform context, as the cast in ReadDocumentFile
    // requires.
    if (type == XSLT_LOAD_DOCUMENT) {
        if (!ReadDocumentFile(path, context, bytes)) return nullptr;
    } else if (path.empty() || !ReadWholeFile(path, bytes)) {
        detail::CollectMessage(nullptr, "cannot read '%s'\n", reinterpret_cast<const char*>(uri));
        return nullptr;
    }
    XmlParseError error;
    ParseRequest request{.bytes = bytes,
                         .url = reinterpret_cast<const char*>(uri),
                         .extraOptions = options,
                         .dropWhitespaceText = false,
                         .dict = dict};
    xmlDocPtr doc = detail::ParseSafely(request, error);
    if (doc == nullptr) {
        detail::CollectMessage(nullptr, "%s, line %d: %s\n", path.c_str(), error.line,
                               error.reason.c_str());
    }
    return doc;
}

// The loader and the error function are global in libxslt, so Load runs this once for the process,
// before it parses the first style sheet.
void InitializeTransforms() {
    xsltInit();
    xsltSetLoaderFunc(LoadForTransform);
    xsltSetGenericErrorFunc(nullptr, detail::CollectMessage);
}

// Owns the preferences, since a context keeps only the pointer; Transform therefore frees the
// context before this goes out of scope. Reading files is not among the forbidden options:
// document() needs it, and ReadDocumentFile sets its limits.
struct SecurityPrefs {
    SecurityPrefs() : prefs(xsltNewSecurityPrefs()) {
        for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
            xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
        }
    }
    ~SecurityPrefs() { xsltFreeSecurityPrefs(prefs); }
    SecurityPrefs(const SecurityPrefs&) = delete;
    SecurityPrefs& operator=(const SecurityPrefs&) = delete;
    xsltSecurityPrefsPtr prefs;
};

// Zero bytes written is success, as for a style sheet that outputs nothing; only a negative count
// fails. The bytes are copied out before the close, which frees the buffer.
bool SaveResult(xmlDocPtr result, xsltStylesheetPtr style, std::string& output) {
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (out == nullptr) return false;
    int written = xsltSaveResultTo(out, result, style);
    xmlOutputBufferFlush(out);
    output.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                  xmlOutputBufferGetSize(out));
    xmlOutputBufferClose(out);
    return written >= 0;
}

}  // namespace

XslStylesheet::~XslStylesheet() {
    if (m_style != nullptr) xsltFreeStylesheet(m_style);
}

bool XslStylesheet::Load(const std::string& path) {
    XmlLibraryScope library;
    static std::once_flag once;
    std::call_once(once, InitializeTransforms);
    // The old style sheet goes first, so a failed reload leaves none loaded.
    if (m_style != nullptr) xsltFreeStylesheet(m_style);
    m_style = xsltParseStylesheetFile(detail::ToXml(path));
    std::error_code ignored;
    m_folder = std::filesystem::absolute(path, ignored).parent_path().string();
    m_error = m_style ? "" : "cannot load the style sheet '" + path + "': " + library.Messages();
    return m_style != nullptr;
}

bool XslStylesheet::Transform(const XmlDocument& source,
                              const std::vector<XslParameter>& parameters, std::string& output) {
    XmlLibraryScope library;
    output.clear();
    if (m_style == nullptr || !source) {
        m_error = "no style sheet or no document";
        return false;
    }
    // The processor may strip whitespace from its input: it works on a copy.
    xmlDocPtr input = xmlCopyDoc(source.m_state->tree->doc, 1);
    xsltTransformContextPtr context = input ? xsltNewTransformContext(m_style, input) : nullptr;
    bool done = false;
    if (context != nullptr) {
        SecurityPrefs security;
        xsltSetCtxtSecurityPrefs(security.prefs, context);
        // A copy for this run, so the style sheet's own folder never enters m_documentFolders. It
        // must outlive the context, which points at it.
        DocumentAccess access{m_documentFolders};
        access.folders.push_back(m_folder);
        context->_private = &access;
        xsltSetTransformErrorFunc(context, nullptr, detail::CollectMessage);
        // After the first parameter that fails, the rest are skipped and the transform does not
        // run. Quoted values arrive as text: 1+1 stays those three characters and does not become
        // 2.
        bool quoted = true;
        for (const XslParameter& parameter : parameters) {
            quoted = quoted && xsltQuoteOneUserParam(context, detail::ToXml(parameter.name),
                                                     detail::ToXml(parameter.value)) == 0;
        }
        xmlDocPtr result =
            quoted ? xsltApplyStylesheetUser(m_style, input, nullptr, nullptr, nullptr, context)
                   : nullptr;
        // A stopped transform can still return a tree, so the state is checked before the result
        // is written.
        done = result != nullptr && context->state == XSLT_STATE_OK &&
               SaveResult(result, m_style, output);
        if (result != nullptr) xmlFreeDoc(result);
        xsltFreeTransformContext(context);
    }
    if (input != nullptr) xmlFreeDoc(input);
    m_error = done ? "" : "the transform failed: " + library.Messages();
    if (!done) output.clear();
    return done;
}

}  // namespace tolk
