// A fake instrument server of a generic pump: it stands for an outside
// server that the suite drives through the host's interfaces, never for a
// class of the suite. It offers IInstrument, IInstrumentData and, when its
// script says so, IInstrument2 (the same object answers both instrument
// identifiers, so calls through either reach the same operations). Its
// answers come from a GenericPumpScript; every call is written to a
// CallRecord first, with its arguments as they arrived.
//
// Every operation answers S_OK, except E_POINTER when an out-pointer it
// must fill is null (the call is still recorded) and S_FALSE from EnableRun
// when the script refuses the run. Arrays and texts it
// answers are the caller's (task allocator, SysAllocString). The objects of
// one server share its script, its record, its poll count and its pending
// error entries; a lock of the server serialises their calls.
//
// One implementation, two forms: tests register it in their own process for
// local-server creation (FakeGenericPumpRegistration), and the program
// tolk-fake-generic-pump serves it to other processes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/com/ClassObjects.h"
#include "Simulators/genericpump/CallRecord.h"
#include "Simulators/genericpump/GenericPumpScript.h"

namespace tolk::sim {

// The class the program serves unless told another.
inline constexpr CLSID CLSID_FakeGenericPump = {
    0x091758DB, 0x519B, 0x45A2, {0xB5, 0x26, 0xF2, 0x25, 0xCD, 0x12, 0x6D, 0x73}};

// The state the objects of one server share.
class GenericPumpServer {
public:
    explicit GenericPumpServer(GenericPumpScript answers, std::string recordPath = {})
        : script(std::move(answers)), record(std::move(recordPath)), pendingErrors(script.errors) {}

    const GenericPumpScript script;
    CallRecord record;
    // Called with each operation's name once it is recorded and before it
    // is answered (the program's exit-on and hang-on); may be empty.
    std::function<void(const std::string& operation)> onCall;
    // Called when an object of the server is made and when it ends (the
    // program serves while objects live); may be empty.
    std::function<void()> onCreate;
    std::function<void()> onDestroy;

    std::mutex mutex;
    size_t polls = 0;
    std::vector<GenericPumpError> pendingErrors;
};

// A class factory that makes fake objects of `server`.
CComPtr<IClassFactory> MakeGenericPumpFactory(std::shared_ptr<GenericPumpServer> server);

// Registers a fake server as the class `clsid` for local-server creation in
// this process (CoCreateInstance with CLSCTX_LOCAL_SERVER finds it) until it
// is destroyed.
class FakeGenericPumpRegistration {
public:
    FakeGenericPumpRegistration(REFCLSID clsid, GenericPumpScript script,
                                std::string recordPath = {});
    ~FakeGenericPumpRegistration();
    FakeGenericPumpRegistration(const FakeGenericPumpRegistration&) = delete;
    FakeGenericPumpRegistration& operator=(const FakeGenericPumpRegistration&) = delete;

    HRESULT Result() const { return m_result; }
    std::vector<std::string> Calls() const { return m_server->record.Lines(); }

private:
    std::shared_ptr<GenericPumpServer> m_server;
    DWORD m_cookie = 0;
    HRESULT m_result;
};

}  // namespace tolk::sim
