/*
 * Turns a parsed command into calls on the instrument object, prints what comes back and reduces
 * it to an Outcome. Execute picks the branch by the command's name, and the HRESULT of a call goes
 * through Report, whose bool decides between Done and Failed. Commands that take a file load it
 * with ReadText first and fail before calling the instrument when that does not work. Two members
 * outlast a command: m_identified shapes later error messages, and m_errorEntries tells the caller
 * that entries were handed out.
 */
#include "Host/HostSession.h"

#include "Host/HostInterrupt.h"
#include "Platform/clock/Clock.h"
#include "Platform/com/HResultText.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/files/Files.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

namespace tolk::host {

// The comparison uses the declaration order of Outcome, so moving an enumerator changes which
// result wins. Worse(Failed, Done) compares 1 with 0 and gives Failed.
Outcome Worse(Outcome a, Outcome b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

HostSession::HostSession(CComPtr<IUnknown> object, std::FILE* out, std::FILE* err)
    : m_object(std::move(object)), m_out(out), m_err(err) {
    // The result is not tested here: a failed query leaves m_instrument null, which Execute checks
    // before the commands that use it.
    m_object->QueryInterface(IID_IInstrument, reinterpret_cast<void**>(&m_instrument));
}

bool HostSession::Report(const char* name, HRESULT hr, const std::string& what) {
    std::fprintf(m_out, "%s: 0x%08X%s%s\n", name, static_cast<unsigned>(hr),
                 what.empty() ? "" : " ", what.c_str());
    // Flushed at once so that the answer appears before a following wait or error line, even when
    // the output is a pipe or a file.
    std::fflush(m_out);
    if (SUCCEEDED(hr)) return true;
    // The server fails every operation of an object that no Identify has
    // given a system, and has nothing more to say about it.
    const bool unidentified = hr == E_FAIL && !m_identified;
    std::fprintf(m_err, "tolk-host: %s failed: %s\n", name,
                 unidentified ? "0x80004005 E_FAIL: no system is identified; call Identify first"
                              : DescribeHResult(hr).c_str());
    return false;
}

bool HostSession::ReadText(const std::string& path, CComBSTR& text) {
    std::string bytes;
    std::string why;
    if (!ReadWholeFile(path, bytes, &why)) {
        std::fprintf(m_err, "tolk-host: cannot read %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    text = bytes;
    return true;
}

std::string HostSession::StatusText(_InstrStatus state, bool hasErrors) {
    return Format("%s errors %s", InstrumentObjectCommon::StrInstrStatus(state),
                  hasErrors ? "yes" : "no");
}

// Null and empty texts print nothing. A line end is added only when the text lacks one, so the
// next answer starts on a line of its own.
void HostSession::PrintText(BSTR text) {
    if (!text) return;
    std::string utf8 = BstrToUtf8(text);
    if (!utf8.empty() && utf8.back() != '\n') utf8 += '\n';
    std::fputs(utf8.c_str(), m_out);
    std::fflush(m_out);
}

// The names are compared exactly, which works because a parsed command carries the spelling of the
// command table. The arguments are indexed without a size test, since parsing has already checked
// their number.
Outcome HostSession::Execute(const HostCommand& command) {
    const auto& args = command.args;
    auto done = [](bool ok) { return ok ? Outcome::Done : Outcome::Failed; };
    const std::string& name = command.name;
    // "script" and "sleep" come before the interface test because they do not need IInstrument: an
    // object without it can still be called through IDispatch.
    if (name == "script") return Script(command);
    if (name == "sleep") {
        // Going through double seconds keeps fractions: an argument of 0.5 waits half a second.
        GetClock().SleepFor(std::chrono::duration_cast<Clock::Duration>(
            std::chrono::duration<double>(NumberArg(command, 0, 0))));
        return Outcome::Done;
    }
    if (!m_instrument) return done(Report(name.c_str(), E_NOINTERFACE));
    if (name == "Identify") return Identify(args[0], IntegerArg(command, 1, 0));
    if (name == "RetrieveMethod") {
        CComBSTR method;
        const HRESULT hr = m_instrument->RetrieveMethod(&method);
        // "no method" marks a null or empty text, for which PrintText below adds nothing.
        const bool ok = Report("RetrieveMethod", hr, method.Length() == 0 ? "no method" : "");
        PrintText(method);
        return done(ok);
    }
    if (name == "PrintMethod") return PrintMethod(args[0], IntegerArg(command, 1, 0));
    if (name == "SetupMethod") return SetupMethod(args[0]);
    if (name == "AtMethodConditions") {
        bool at = false;
        return done(
            Report("AtMethodConditions", m_instrument->AtMethodConditions(&at), at ? "yes" : "no"));
    }
    if (name == "RunFunctions") {
        CComBSTR functions;
        if (!ReadText(args[0], functions)) return Outcome::Failed;
        return done(Report("RunFunctions", m_instrument->RunFunctions(functions)));
    }
    // Only the number 1 asks for the wire trigger. With no arguments this is EnableRun(false,
    // 1.0), a run of one minute; with 1 and 20 it is EnableRun(true, 20.0).
    if (name == "EnableRun")
        return EnableRun(IntegerArg(command, 0, 0) == 1, NumberArg(command, 1, 1.0f));
    if (name == "TriggerMethod") return done(Report(name.c_str(), m_instrument->TriggerMethod()));
    if (name == "Stop") return done(Report(name.c_str(), m_instrument->Stop(0)));
    if (name == "Terminate") return done(Report(name.c_str(), m_instrument->Terminate()));
    if (name == "ReleaseExclusive")
        return done(Report(name.c_str(), m_instrument->ReleaseExclusive()));
    if (name == "RequestExclusive") {
        bool granted = false;
        return done(Report(name.c_str(), m_instrument->RequestExclusive(0, &granted, 0),
                           granted ? "granted" : "not granted"));
    }
    if (name == "Describe") return Describe();
    if (name == "GetStatusDetail") return GetStatusDetail(nullptr);
    if (name == "GetStatus") return GetStatus(nullptr, nullptr);
    if (name == "GetErrorInfo") return GetErrorInfo();
    if (name == "GetPostRunReport") {
        CComBSTR report;
        const bool ok = Report(name.c_str(), m_instrument->GetPostRunReport(&report));
        PrintText(report);
        return done(ok);
    }
    if (name == "GetFunctions") return GetFunctions();
    if (name == "GetChannels") return GetChannels(args[0]);
    if (name == "run") return Run(args[0], NumberArg(command, 1, 0.0f));
    // The state is dereferenced without a test, relying on parsing to have refused any word that
    // names no state. Without a second argument the wait is limited to 60 seconds.
    if (name == "await") return Await(*ParseState(args[0]), NumberArg(command, 1, 60.0f));
    // Reached when a name has no branch above; a command added to the table needs one here too.
    return Outcome::BadArgument;
}

Outcome HostSession::Identify(const std::string& name, LONG options) {
    CComBSTR text(name);
    const HRESULT hr = m_instrument->Identify(text, options);
    // Never set back, so a later Identify that fails does not bring back the "no system is
    // identified" explanation.
    if (SUCCEEDED(hr)) m_identified = true;
    return Report("Identify", hr) ? Outcome::Done : Outcome::Failed;
}

Outcome HostSession::SetupMethod(const std::string& path, std::string* sent) {
    CComBSTR method;
    if (!ReadText(path, method)) return Outcome::Failed;
    // Filled before the call, so the caller has the text even when the instrument refuses it; an
    // unreadable file leaves *sent untouched. Run takes its run time from this text.
    if (sent) *sent = BstrToUtf8(method);
    return Report("SetupMethod", m_instrument->SetupMethod(method, true, false, 0))
               ? Outcome::Done
               : Outcome::Failed;
}

Outcome HostSession::EnableRun(bool wireTrigger, float minutes) {
    return Report("EnableRun", m_instrument->EnableRun(wireTrigger, minutes)) ? Outcome::Done
                                                                              : Outcome::Failed;
}

Outcome HostSession::PrintMethod(const std::string& path, LONG printType) {
    CComBSTR method;
    if (!ReadText(path, method)) return Outcome::Failed;
    CComBSTR printed;
    const bool ok = Report(
        "PrintMethod",
        m_instrument->PrintMethod(method, 0, static_cast<_InstrPrintType>(printType), &printed));
    PrintText(printed);
    return ok ? Outcome::Done : Outcome::Failed;
}

// The results are passed on even when the call fails. If the object wrote nothing, the caller sees
// INSTR_UNKNOWN without errors, so the Outcome must be looked at as well.
Outcome HostSession::GetStatus(_InstrStatus* state, bool* hasErrors) {
    _InstrStatus got = INSTR_UNKNOWN;
    bool errors = false;
    const HRESULT hr = m_instrument->GetStatus(&got, &errors);
    if (state) *state = got;
    if (hasErrors) *hasErrors = errors;
    return Report("GetStatus", hr, StatusText(got, errors)) ? Outcome::Done : Outcome::Failed;
}

// *detail serves as the memory of the last text between calls. With texts A, A, B in three polls,
// the first and third are printed and the second is not; the status line appears each time. A null
// `detail` prints the text every time.
Outcome HostSession::GetStatusDetail(std::string* detail) {
    _InstrStatus state = INSTR_UNKNOWN;
    bool errors = false;
    CComBSTR xml;
    const HRESULT hr = m_instrument->GetStatusDetail(&state, &errors, &xml);
    const bool ok = Report("GetStatusDetail", hr, StatusText(state, errors));
    const std::string text = xml ? BstrToUtf8(xml) : std::string();
    if (!detail || *detail != text) PrintText(xml);
    if (detail) *detail = text;
    return ok ? Outcome::Done : Outcome::Failed;
}

// Prints one line for each entry, with the code in brackets when it is not 0. The texts and the
// array are owned here once the call returns, so *texts receives copies made before the originals
// are freed.
Outcome HostSession::GetErrorInfo(std::vector<std::string>* texts) {
    LONG count = 0;
    _InstrErrorInfo* entries = nullptr;
    const HRESULT hr = m_instrument->GetErrorInfo(&count, &entries);
    const bool ok = Report("GetErrorInfo", hr, Format("%d entries", static_cast<int>(count)));
    for (LONG i = 0; entries && i < count; ++i) {
        // The suite's own entries all have code 0, which says nothing.
        const std::string code =
            entries[i].code == 0 ? "" : Format(" (code %d)", static_cast<int>(entries[i].code));
        std::fprintf(m_out, "  %s%s: %s\n",
                     InstrumentObjectCommon::AlarmLevelText(entries[i].level), code.c_str(),
                     BstrToUtf8(entries[i].text).c_str());
        if (texts) texts->push_back(BstrToUtf8(entries[i].text));
        SysFreeString(entries[i].text);
    }
    std::fflush(m_out);
    CoTaskMemFree(entries);
    // An entry fetched again is counted again, which does no harm because only a total above 0
    // matters. The test keeps a negative count from lowering it.
    if (count > 0) m_errorEntries += count;
    return ok ? Outcome::Done : Outcome::Failed;
}

Outcome HostSession::Describe() {
    // Zeroed so that texts the call leaves unwritten stay null: the loop below skips printing
    // them, and SysFreeString accepts null.
    _InstrDescription description{};
    SHORT count = 0;
    IID* interfaces = nullptr;
    const HRESULT hr = m_instrument->Describe(&description, &count, &interfaces);
    const bool ok = Report("Describe", hr, Format("%d interfaces", count));
    const std::pair<const char*, BSTR> texts[] = {
        {"fullName", description.fullName},
        {"shortName", description.shortName},
        {"serialNumber", description.serialNumber},
        {"version1", description.version1},
        {"version2", description.version2},
        {"text1", description.text1},
        {"text2", description.text2},
        {"text3", description.text3},
    };
    for (const auto& [label, text] : texts) {
        if (text) std::fprintf(m_out, "  %s: %s\n", label, BstrToUtf8(text).c_str());
        SysFreeString(text);
    }
    for (SHORT i = 0; interfaces && i < count; ++i)
        std::fprintf(m_out, "  interface %s\n", GuidToString(interfaces[i]).c_str());
    std::fflush(m_out);
    // Only the array is freed: the interface IDs lie in it by value, unlike the texts above, which
    // are separate allocations.
    CoTaskMemFree(interfaces);
    return ok ? Outcome::Done : Outcome::Failed;
}

Outcome HostSession::GetFunctions() {
    LONG count = 0;
    _InstrFunction* functions = nullptr;
    const HRESULT hr = m_instrument->GetFunctions(&count, &functions);
    const bool ok = Report("GetFunctions", hr, Format("%d functions", static_cast<int>(count)));
    for (LONG i = 0; functions && i < count; ++i) {
        std::fprintf(m_out, "  %d %s\n", static_cast<int>(functions[i].id),
                     BstrToUtf8(functions[i].name).c_str());
        SysFreeString(functions[i].name);
        // The XML is not printed, but it came with the entry and would leak if it were not freed
        // here.
        SysFreeString(functions[i].functionXml);
    }
    std::fflush(m_out);
    CoTaskMemFree(functions);
    return ok ? Outcome::Done : Outcome::Failed;
}

Outcome HostSession::GetChannels(const std::string& path) {
    CComBSTR method;
    if (!ReadText(path, method)) return Outcome::Failed;
    CComPtr<IInstrumentData> data;
    // The channel list belongs to a second interface, asked for on each call and released on
    // return. An object without it fails under the command's own name, as if GetChannels itself
    // had failed.
    HRESULT hr = m_instrument->QueryInterface(IID_IInstrumentData, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) return Report("GetChannels", hr) ? Outcome::Done : Outcome::Failed;
    LONG count = 0;
    _InstrChannelInfo* channels = nullptr;
    hr = data->GetChannels(method, &count, &channels);
    const bool ok = Report("GetChannels", hr, Format("%d channels", static_cast<int>(count)));
    for (LONG i = 0; channels && i < count; ++i) {
        std::string words;
        // Each word brings its own leading space, so 3, 0 and 7 print as "  3 0 7", indented by
        // two like the other lists.
        for (uint32_t word : channels[i].words) words += Format(" %u", word);
        std::fprintf(m_out, " %s\n", words.c_str());
    }
    std::fflush(m_out);
    CoTaskMemFree(channels);
    return ok ? Outcome::Done : Outcome::Failed;
}

}  // namespace tolk::host
