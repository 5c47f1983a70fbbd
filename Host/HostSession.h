// The host stand-in's session with one instrument object: it carries out
// the commands of HostCommand.h on the object's host interfaces and prints
// every answer on its output (on the suite's clock for its waits), one line per call ("Name:
// 0xHRESULT" and what came back), followed by the texts that came back. A failing HRESULT is also
// said on the error output with its name and meaning ("tolk-host: Name
// failed: 0x80004005 E_FAIL: ...").
//
// The session owns the references it took; they are released with it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Host/HostCommand.h"
#include "Platform/clock/Clock.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "TolkCommon/instrument/HostInterfaces.h"

namespace tolk::host {

enum class Outcome {
    Done,         // every call succeeded
    Failed,       // a call answered a failing HRESULT, or a file was not read
    BadArgument,  // an argument is not what the command takes
    Interrupted,  // a signal stopped a run: no further command is carried out
};

class HostSession {
public:
    // `object` must not be null; the instrument commands answer
    // E_NOINTERFACE when it offers no IInstrument.
    HostSession(CComPtr<IUnknown> object, std::FILE* out, std::FILE* err);

    Outcome Execute(const HostCommand& command);
    // Whether any GetErrorInfo so far handed out an entry.
    bool SawErrorEntries() const { return m_errorEntries > 0; }

private:
    Outcome Identify(const std::string& name, LONG options);
    // The method text sent is also put into *sent when given.
    Outcome SetupMethod(const std::string& path, std::string* sent = nullptr);
    Outcome EnableRun(bool wireTrigger, float minutes);
    Outcome PrintMethod(const std::string& path, LONG printType);
    Outcome GetStatus(_InstrStatus* state, bool* hasErrors);
    Outcome GetStatusDetail(std::string* detail);
    // The entry texts are also added to *texts when given.
    Outcome GetErrorInfo(std::vector<std::string>* texts = nullptr);
    // After SetupMethod: a system that reports errors refused the method;
    // its entries are fetched and the reason said on the error output.
    Outcome CheckMethodTaken();
    Outcome Describe();
    Outcome GetFunctions();
    Outcome GetChannels(const std::string& path);
    Outcome Script(const HostCommand& command);
    // `minutes` 0: the run time is the method's own, as EnableRun takes it.
    Outcome Run(const std::string& path, float minutes);
    Outcome CheckRunTime(Clock::Duration ran, Clock::Duration runTime);
    Outcome Await(_InstrStatus wanted, float seconds);

    // Prints "Name: 0x........" with `what` after it; false (and the line on
    // the error output) when `hr` failed.
    bool Report(const char* name, HRESULT hr, const std::string& what = {});
    // The file's text as a BSTR in *text; false, said on the error output,
    // when it cannot be read.
    bool ReadText(const std::string& path, CComBSTR& text);
    void PrintText(BSTR text);
    // "IDLE errors no": a status as the status commands print it.
    static std::string StatusText(_InstrStatus state, bool hasErrors);

    CComPtr<IUnknown> m_object;
    CComPtr<IInstrument> m_instrument;
    std::FILE* m_out;
    std::FILE* m_err;
    int m_errorEntries = 0;
    bool m_identified = false;  // an Identify of this session succeeded
};

// Worse of two outcomes: an interruption over a bad argument over a failure
// over success.
Outcome Worse(Outcome a, Outcome b);

}  // namespace tolk::host
