// Turning a document into printable text with XSL style sheets.
//
// Every function sets *result to null first. On success it holds a new BSTR
// that the caller frees; when the style sheet or the XML does not load or the
// transform fails, the result is E_FAIL and *result stays null. Nothing is
// thrown. Style sheet parameters arrive in the style sheet as strings.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/com/Bstr.h"
#include "Platform/com/HResult.h"

// The host's print layout of a method.
enum _InstrPrintType : int32_t {
    PrintBrief = 1,
    PrintSummary = 2,
    PrintNone = 3,  // no text is produced
    PrintPlainText = 4,
    PrintGradient = 5,
    PrintStandalone = 6,
    // any other value prints the full layout
};

// Transforms the XML (an XML declaration at its head is skipped) with the
// style sheet, passing the first name and value pair when both are given and
// then the second when both of it are given too.
HRESULT TransformDoc(BSTR xml, const std::string& styleSheetPath, BSTR* result,
                     const char* name1 = nullptr, const char* value1 = nullptr,
                     const char* name2 = nullptr, const char* value2 = nullptr);

// Prints a method: the style sheet gets "printtype" (the layout's name) and,
// when given, "configname"; the plain-text and standalone layouts then pass
// through FieldDefToText. PrintNone gives S_OK and no text.
HRESULT TransformDoc(BSTR xml, const std::string& styleSheetPath, BSTR* result,
                     _InstrPrintType printType, const char* configName = nullptr);

// The second pass of the plain-text layouts, with "FieldDefToTextNoTabs.xsl"
// of the XML folder. On success the input text, which the caller handed
// over, is freed; on failure it is left to the caller.
HRESULT FieldDefToText(BSTR xml, BSTR* result, const char* name1 = nullptr,
                       const char* value1 = nullptr, const char* name2 = nullptr,
                       const char* value2 = nullptr);
