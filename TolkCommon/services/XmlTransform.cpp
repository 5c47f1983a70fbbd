/*
 * Turns an XML document into text with an XSL style sheet and hands the text back as a BSTR. The
 * overload that takes a print type picks the style sheet parameters and calls the overload that
 * takes name and value pairs, which loads the sheet, then the XML, and runs the transform. For two
 * print types that output becomes the input of FieldDefToText, which runs the same transform with
 * a fixed sheet. Ownership of the text between the passes moves too: the second pass frees it on
 * success, its caller on failure.
 */
#include "TolkCommon/services/XmlTransform.h"

#include <exception>
#include <vector>

#include "Platform/paths/Paths.h"
#include "Platform/xml/XslStylesheet.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"

namespace {

const char* PrintTypeText(_InstrPrintType type) {
    switch (type) {
        case PrintBrief:
            return "Brief";
        case PrintSummary:
            return "Summary";
        case PrintPlainText:
            return "Plain Text";
        case PrintGradient:
            return "Gradient";
        case PrintStandalone:
            return "Standalone";
        default:
            return "Full";
    }
}

// The XML from its first '<' that does not open a declaration or other
// processing instruction; empty when there is none.
std::u16string_view WithoutDeclaration(std::u16string_view xml) {
    // In "<?xml?><a/>" the '<' at 0 is followed by '?', so the search goes on and stops at 7,
    // returning "<a/>".
    for (size_t pos = xml.find(u'<'); pos != std::u16string_view::npos;
         pos = xml.find(u'<', pos + 1)) {
        // A '<' that ends the text counts as a match; the size test keeps the look at the next
        // character inside the view.
        if (pos + 1 >= xml.size() || xml[pos + 1] != u'?') return xml.substr(pos);
    }
    return {};
}

// The second pair is looked at only after the first proved complete, so a null name1 or value1
// drops both pairs.
std::vector<tolk::XslParameter> Parameters(const char* name1, const char* value1, const char* name2,
                                           const char* value2) {
    std::vector<tolk::XslParameter> parameters;
    if (name1 == nullptr || value1 == nullptr) return parameters;
    parameters.push_back({name1, value1});
    if (name2 != nullptr && value2 != nullptr) parameters.push_back({name2, value2});
    return parameters;
}

}  // namespace

HRESULT TransformDoc(BSTR xml, const std::string& styleSheetPath, BSTR* result, const char* name1,
                     const char* value1, const char* name2, const char* value2) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    try {
        tolk::XslStylesheet style;
        if (!style.Load(styleSheetPath)) return E_FAIL;
        // document() reads below the style sheet's folder and the suite's
        // installed data in the XML folder.
        std::string dataFolder;
        // Failing to find the XML folder is not fatal; the transform then runs without that extra
        // permission.
        if (GetXMLPath(dataFolder)) style.AllowDocumentsBelow(dataFolder);
        tolk::XmlDocument source = tolk::XmlDocument::Create();
        if (!source.LoadXml(WithoutDeclaration(tolk::BstrView(xml)))) return E_FAIL;
        std::string output;
        if (!style.Transform(source, Parameters(name1, value1, name2, value2), output)) {
            DiagnosticLog(DiagDebug, "Transform", "failed, hr=0x%08x",
                          static_cast<unsigned>(E_FAIL));
            return E_FAIL;
        }
        *result = tolk::BstrFromUtf8(output);
        return *result != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        DiagnosticLog(DiagDebug, "TransformDoc", "Exception thrown (%s)", error.what());
    } catch (...) {
        DiagnosticLog(DiagDebug, "TransformDoc", "Generic exception thrown");
    }
    return E_FAIL;
}

HRESULT TransformDoc(BSTR xml, const std::string& styleSheetPath, BSTR* result,
                     _InstrPrintType printType, const char* configName) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    // Leaves before any style sheet is loaded, so PrintNone succeeds even with a bad path or bad
    // XML.
    if (printType == PrintNone) return S_OK;
    const char* printText = PrintTypeText(printType);
    const char* configParameter = configName != nullptr ? "configname" : nullptr;
    HRESULT hr = TransformDoc(xml, styleSheetPath, result, "printtype", printText, configParameter,
                              configName);
    if (SUCCEEDED(hr) && (printType == PrintPlainText || printType == PrintStandalone)) {
        // Kept in a local because FieldDefToText overwrites *result, with the new text or with
        // null, and the first text must still be reachable for freeing.
        BSTR firstPass = *result;
        hr = FieldDefToText(firstPass, result, "printtype", printText, configParameter, configName);
        // A failed second pass leaves the first pass's text to us.
        if (FAILED(hr)) SysFreeString(firstPass);
    }
    return hr;
}

HRESULT FieldDefToText(BSTR xml, BSTR* result, const char* name1, const char* value1,
                       const char* name2, const char* value2) {
    if (result == nullptr) return E_POINTER;
    std::string folder;
    GetXMLPath(folder);
    std::string styleSheet = tolk::JoinPath(folder, "FieldDefToTextNoTabs.xsl");
    BSTR text = nullptr;
    HRESULT hr = TransformDoc(xml, styleSheet, &text, name1, value1, name2, value2);
    if (SUCCEEDED(hr) && text != nullptr) {
        // The input is freed only once its replacement exists, so a failed transform leaves the
        // caller's text intact.
        SysFreeString(xml);
        *result = text;
        return hr;
    }
    // The precision of 80 cuts a longer style sheet path in the log entry.
    DiagnosticLog(DiagError, "Error", "FieldDefToText Transform failed using '%.*s'", 80,
                  styleSheet.c_str());
    *result = nullptr;
    return hr;
}
