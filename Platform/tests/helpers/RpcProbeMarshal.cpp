// Proxies and stubs of the probe interfaces, in the form the suite's own
// interfaces take them.
#include "Platform/com/TaskMemory.h"
#include "Platform/rpc/Marshallers.h"
#include "Platform/tests/helpers/RpcProbe.h"

using tolk::rpc::Present;
using tolk::rpc::WireReader;
using tolk::rpc::WireWriter;

namespace {

// These numbers travel in each request: ProbeProxy sends one and CallProbe switches on it, so both
// processes must be built with the same values.
enum ProbeMethod : uint32_t { kEcho = 1, kDescribe = 2, kRevoke = 3 };

// The fields go out in the order in which ReadRecord takes them back. A field added or moved here
// has to be added or moved there too, and counted in kRecordBytes, now 4 + 1 + 4.
void WriteRecord(WireWriter& out, const ProbeRecord& record) {
    out.Int32(record.id);
    out.Bstr(record.name);
    out.Float(record.value);
}

void ReadRecord(WireReader& in, ProbeRecord& record) {
    record.id = in.Int32();
    record.name = in.Bstr();
    record.value = in.Float();
}

// Frees only the name, not the record's own storage, and clears it so that a second release does
// no harm.
void ReleaseRecord(ProbeRecord& record) {
    SysFreeString(record.name);
    record.name = nullptr;
}

// A record takes at least its id, the name's presence byte and its value.
constexpr size_t kRecordBytes = 9;

class ProbeProxy final : public tolk::rpc::Proxy<IRpcProbe> {
public:
    using Proxy::Proxy;

    HRESULT Echo(BSTR text, INT number, bool flag, FLOAT value, ULONG count,
                 const ProbeRecord* records, BSTR* textOut, INT* numberOut, bool* flagOut,
                 FLOAT* valueOut, ULONG* countOut, ProbeRecord** recordsOut) override {
        WireWriter in;
        in.Bstr(text);
        in.Int32(number);
        in.Bool(flag);
        in.Float(value);
        tolk::rpc::WriteArray(in, records, count, WriteRecord);
        // Pointers mean nothing in the other process, so only whether each one is null is sent.
        // The place in this list is the number that the stub tests: with only numberOut and
        // valueOut given, 1 and 3 are present.
        in.Presence({textOut, numberOut, flagOut, valueOut, countOut, recordsOut});
        // The lambda must read exactly the values that CallProbe writes for the same presence
        // flags, in the same order.
        return Invoke(kEcho, in, [&](WireReader& out) {
            if (textOut) *textOut = out.Bstr();
            if (numberOut) *numberOut = out.Int32();
            if (flagOut) *flagOut = out.Bool();
            if (valueOut) *valueOut = out.Float();
            ProbeRecord* copies = nullptr;
            uint32_t copied = 0;
            // One array serves both pointers, so it is in the reply when either was given; this
            // condition has to match the one in the stub.
            if (countOut || recordsOut) {
                tolk::rpc::ReadTaskArray(out, kRecordBytes, &copies, &copied, ReadRecord,
                                         ReleaseRecord);
            }
            if (countOut) *countOut = copied;
            if (recordsOut) {
                *recordsOut = copies;
            } else {
                // The caller did not ask for the array, so the copies and their names are freed
                // here.
                FreeProbeRecords(copies, copied);
            }
        });
    }

    // Null pointers are not refused here; they reach the probe as nulls, and the probe itself
    // answers E_POINTER.
    HRESULT Describe(INT* processId, INT* liveProbes, bool* endedOnMainThread) override {
        WireWriter in;
        in.Presence({processId, liveProbes, endedOnMainThread});
        return Invoke(kDescribe, in, [&](WireReader& out) {
            if (processId) *processId = out.Int32();
            if (liveProbes) *liveProbes = out.Int32();
            if (endedOnMainThread) *endedOnMainThread = out.Bool();
        });
    }

    HRESULT Revoke() override {
        return Invoke(kRevoke, WireWriter(), [](WireReader&) {});
    }
};

HRESULT CallProbe(IUnknown* object, uint32_t method, WireReader& in, WireWriter& out) {
    // The cast checks nothing: object has to be the IRpcProbe pointer, which is why the
    // registration below ties this function to IID_IRpcProbe.
    auto* probe = static_cast<IRpcProbe*>(object);
    switch (method) {
        case kEcho: {
            BSTR text = in.Bstr();
            const INT number = in.Int32();
            const bool flag = in.Bool();
            const FLOAT value = in.Float();
            ProbeRecord* records = nullptr;
            uint32_t count = 0;
            tolk::rpc::ReadTaskArray(in, kRecordBytes, &records, &count, ReadRecord, ReleaseRecord);
            const uint32_t present = in.Presence();
            HRESULT hr = E_INVALIDARG;
            BSTR textOut = nullptr;
            INT numberOut = 0;
            bool flagOut = false;
            FLOAT valueOut = 0;
            ULONG countOut = 0;
            ProbeRecord* recordsOut = nullptr;
            // The probe is called only when the request was read to its end; leftover bytes give
            // E_INVALIDARG, and the outputs keep their zero values.
            if (in.AtEnd()) {
                hr = probe->Echo(text, number, flag, value, count, records,
                                 Present(present, 0) ? &textOut : nullptr,
                                 Present(present, 1) ? &numberOut : nullptr,
                                 Present(present, 2) ? &flagOut : nullptr,
                                 Present(present, 3) ? &valueOut : nullptr,
                                 Present(present, 4) ? &countOut : nullptr,
                                 Present(present, 5) ? &recordsOut : nullptr);
            }
            if (Present(present, 0)) out.Bstr(textOut);
            if (Present(present, 1)) out.Int32(numberOut);
            if (Present(present, 2)) out.Bool(flagOut);
            if (Present(present, 3)) out.Float(valueOut);
            if (Present(present, 4) || Present(present, 5))
                tolk::rpc::WriteArray(out, recordsOut, countOut, WriteRecord);
            // The stub owns both the arguments it read and the results the probe made, so it frees
            // them all, but only after the results were written to the reply.
            SysFreeString(text);
            SysFreeString(textOut);
            FreeProbeRecords(records, count);
            FreeProbeRecords(recordsOut, countOut);
            return hr;
        }
        case kDescribe: {
            const uint32_t present = in.Presence();
            INT processId = 0;
            INT liveProbes = 0;
            bool ended = false;
            HRESULT hr = E_INVALIDARG;
            if (in.AtEnd()) {
                hr = probe->Describe(Present(present, 0) ? &processId : nullptr,
                                     Present(present, 1) ? &liveProbes : nullptr,
                                     Present(present, 2) ? &ended : nullptr);
            }
            if (Present(present, 0)) out.Int32(processId);
            if (Present(present, 1)) out.Int32(liveProbes);
            if (Present(present, 2)) out.Bool(ended);
            return hr;
        }
        case kRevoke:
            return in.AtEnd() ? probe->Revoke() : E_INVALIDARG;
        default:
            in.Fail();
            return E_NOTIMPL;
    }
}

class AbsentProxy final : public tolk::rpc::Proxy<IRpcAbsent> {
public:
    using Proxy::Proxy;
    HRESULT Nothing() override {
        return Invoke(1, WireWriter(), [](WireReader&) {});
    }
};

HRESULT CallAbsent(IUnknown* object, uint32_t method, WireReader& in, WireWriter&) {
    // The one valid request is method 1 without argument bytes; for anything else the object is
    // not called.
    if (method != 1 || !in.AtEnd()) {
        in.Fail();
        return E_NOTIMPL;
    }
    return static_cast<IRpcAbsent*>(object)->Nothing();
}

// Built during static initialization, so a program that links this object file needs no call of
// its own to tie the interface to its proxy maker and stub.
const tolk::rpc::MarshallerRegistration g_probe({IID_IRpcProbe,
                                                 tolk::rpc::MakeProxy<IRpcProbe, ProbeProxy>,
                                                 CallProbe});
const tolk::rpc::MarshallerRegistration g_absent({IID_IRpcAbsent,
                                                  tolk::rpc::MakeProxy<IRpcAbsent, AbsentProxy>,
                                                  CallAbsent});

}  // namespace

// The names go first, because the array that holds their pointers is freed last. A null array is
// accepted with any count.
void FreeProbeRecords(ProbeRecord* records, ULONG count) {
    if (!records) return;
    for (ULONG i = 0; i < count; ++i) SysFreeString(records[i].name);
    CoTaskMemFree(records);
}
