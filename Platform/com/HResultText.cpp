/*
 * Turns an HRESULT into one line of text for a user. DescribeHResult formats the number, then
 * looks it up row by row in a constant table and appends the name and text of the row that
 * matches. The table is fixed at compile time and nothing here changes shared state, so calls need
 * no lock and no set-up. A code without a row still yields its number.
 */
#include "Platform/com/HResultText.h"

#include "Platform/com/ConnectionPoints.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// One row of the table. Both pointers are appended as C strings, so neither may be null.
struct KnownResult {
    HRESULT code;
    const char* name;
    const char* text;
};

// Shared by REGDB_E_CLASSNOTREG and CO_E_CLASSSTRING, so that both tell the user the same thing.
// The rows for CLASS_E_CLASSNOTAVAILABLE and CO_E_DLLNOTFOUND spell out the script's path
// themselves and must change with it.
constexpr const char* kNotInstalled = "the class is not registered; run scripts/install.sh";

// The order of rows does not matter while each code appears once; with a duplicate, the first row
// would win. A code added to HResult.h needs a row here to be shown with a name.
constexpr KnownResult kKnownResults[] = {
    {S_OK, "S_OK", "success"},
    {S_FALSE, "S_FALSE", "success, but nothing was done or the answer is no"},
    {E_NOTIMPL, "E_NOTIMPL", "the operation is not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE", "the object does not offer the interface"},
    {E_POINTER, "E_POINTER", "a required pointer is null"},
    {E_ABORT, "E_ABORT", "the operation was aborted"},
    {E_FAIL, "E_FAIL", "the operation failed; the diagnostic log says why"},
    {CO_E_SERVER_STOPPING, "CO_E_SERVER_STOPPING", "the server is stopping; try again"},
    {E_UNEXPECTED, "E_UNEXPECTED", "an unexpected failure; the diagnostic log says more"},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "access denied"},
    {E_HANDLE, "E_HANDLE", "an invalid handle"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory"},
    {E_INVALIDARG, "E_INVALIDARG", "an argument is not valid"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE", "an unknown interface was asked for"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND", "the member cannot be called that way"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "an argument has the wrong type"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "the object has no member of that name"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS", "named arguments are not taken"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE", "an argument has a type that is not valid"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION", "the member raised an exception"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW", "a number does not fit its type"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX", "an index is out of range"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT", "the wrong number of arguments"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "the class cannot be aggregated"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE",
     "the library does not offer the class; run scripts/install.sh"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", kNotInstalled},
    {CONNECT_E_NOCONNECTION, "CONNECT_E_NOCONNECTION", "no such connection"},
    {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT", "the sink cannot be connected"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED", "COM is not initialised on this thread"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING", kNotInstalled},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND",
     "the library or program of the class was not found; run scripts/install.sh"},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL", "the library of the class has no usable entry"},
    {CO_E_OBJNOTREG, "CO_E_OBJNOTREG", "the object is not registered"},
    {CO_E_OBJISREG, "CO_E_OBJISREG", "the object is registered already"},
    {CO_E_SERVER_EXEC_FAILURE, "CO_E_SERVER_EXEC_FAILURE",
     "the local server did not start; its error output and the diagnostic log say why"},
    {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED", "the server of the object has gone"},
    {RPC_E_SERVERCALL_RETRYLATER, "RPC_E_SERVERCALL_RETRYLATER",
     "the server serves as many connections as it takes; try again later"},
    {RPC_E_INVALID_DATA, "RPC_E_INVALID_DATA", "the server's reply did not decode"},
    {RPC_E_INVALID_PARAMETER, "RPC_E_INVALID_PARAMETER",
     "a value is too large to pass between programs; the diagnostic log gives its size"},
};

}  // namespace

std::string DescribeHResult(HRESULT hr) {
    // The cast gives %X the unsigned value it expects: E_FAIL, held as -2147467259, prints as
    // 0x80004005.
    const std::string code = Format("0x%08X", static_cast<unsigned>(hr));
    for (const KnownResult& known : kKnownResults) {
        // `code` is a std::string, so each + appends text rather than adding pointers; S_FALSE
        // gives a line that starts "0x00000001 S_FALSE: success".
        if (known.code == hr) return code + " " + known.name + ": " + known.text;
    }
    // No row matched: the value 2, for example, comes back as just 0x00000002.
    return code;
}

}  // namespace tolk
