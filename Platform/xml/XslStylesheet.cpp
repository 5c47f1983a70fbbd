#include "Platform/xml/XslStylesheet.h"

#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <mutex>

#include "Platform/files/Files.h"
#include "Platform/xml/XmlLibrary.h"

namespace tolk {

using detail::ParseRequest;
using detail::XmlLibraryScope;

namespace {

// Style sheets, their includes and the documents that document() reads are
// local files, parsed as every outside document is: no network, no DTD
// loading, no external entities. Whitespace stays: XSLT strips it itself.
xmlDocPtr LoadForTransform(const xmlChar* uri, xmlDictPtr dict, int options, void* /*context*/,
                           xsltLoadType /*type*/) {
    std::string path = detail::LocalPathOfUri(reinterpret_cast<const char*>(uri));
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, bytes)) {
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

void InitializeTransforms() {
    xsltInit();
    xsltSetLoaderFunc(LoadForTransform);
    xsltSetGenericErrorFunc(nullptr, detail::CollectMessage);
}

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
    if (m_style != nullptr) xsltFreeStylesheet(m_style);
    m_style = xsltParseStylesheetFile(detail::ToXml(path));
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
        xsltSetTransformErrorFunc(context, nullptr, detail::CollectMessage);
        bool quoted = true;
        for (const XslParameter& parameter : parameters) {
            quoted = quoted && xsltQuoteOneUserParam(context, detail::ToXml(parameter.name),
                                                     detail::ToXml(parameter.value)) == 0;
        }
        xmlDocPtr result =
            quoted ? xsltApplyStylesheetUser(m_style, input, nullptr, nullptr, nullptr, context)
                   : nullptr;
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
