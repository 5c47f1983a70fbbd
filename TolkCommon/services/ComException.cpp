/*
 * Translates a caught exception into COM's error reporting. DetailsOf sorts the exception by its
 * dynamic type into a result code and texts; DualHandleException fills the gaps from the running
 * program's path, publishes the details for the calling thread and returns the code.
 */
#include "TolkCommon/services/ComException.h"

#include <filesystem>

#include "Platform/com/CComPtr.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/process/ProcessList.h"
#include "Platform/text/Utf.h"

namespace {

// The first code of the dispatch exceptions' range in the interface facility.
constexpr uint32_t kDispatchCodeBase = 0x200;
const char* const kInternalFailureText = "Internal application error.";

struct ErrorDetails {
    HRESULT result = E_UNEXPECTED;
    std::string description;
    DWORD helpContext = 0;
    std::string helpFile;
    std::string source;
};

ErrorDetails DetailsOf(const CException* exception) {
    ErrorDetails details;
    if (auto dispatch = dynamic_cast<const COleDispatchException*>(exception)) {
        // Code 5, for example, gives 0x80040205.
        details.result =
            MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, kDispatchCodeBase + dispatch->m_wCode);
        details.description = dispatch->m_strDescription;
        details.helpContext = dispatch->m_dwHelpContext;
        details.helpFile = dispatch->m_strHelpFile;
        details.source = dispatch->m_strSource;
    } else if (auto memory = dynamic_cast<const CMemoryException*>(exception)) {
        details.result = E_OUTOFMEMORY;
        memory->GetErrorMessage(details.description);
    } else {
        // A null exception also ends here, as both casts then give null; the result keeps its
        // initial E_UNEXPECTED.
        details.description = kInternalFailureText;
    }
    return details;
}

}  // namespace

HRESULT DualHandleException(REFIID iid, const CException* exception) {
    CComPtr<ICreateErrorInfo> create;
    HRESULT hr = CreateErrorInfo(&create);
    // Without an error object the caller gets this failure code instead of the exception's own.
    if (FAILED(hr)) return hr;
    ErrorDetails details = DetailsOf(exception);
    const std::filesystem::path program = tolk::CurrentProgramPath();
    // A help context is of use only with a file, so a missing name is taken from the program:
    // Tool.exe gives Tool.chm beside it, and Tool as the source below. With context 0 the file
    // stays empty.
    if (details.helpFile.empty() && details.helpContext != 0) {
        details.helpFile = std::filesystem::path(program).replace_extension(".chm").string();
    }
    if (details.source.empty()) details.source = program.stem().string();
    create->SetGUID(iid);
    create->SetDescription(tolk::Utf8ToUtf16(details.description).c_str());
    create->SetHelpContext(details.helpContext);
    create->SetHelpFile(tolk::Utf8ToUtf16(details.helpFile).c_str());
    create->SetSource(tolk::Utf8ToUtf16(details.source).c_str());
    CComPtr<IErrorInfo> info;
    // Publishing is best effort: if the query fails, the thread's error information is not set
    // here, but the result is still returned.
    if (SUCCEEDED(create.QueryInterface(&info))) SetErrorInfo(0, info);
    return details.result;
}
