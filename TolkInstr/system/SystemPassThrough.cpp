// The host's method, print and data-channel calls that the generic pumps
// answer themselves, and the one channel list the host sees: the channels
// of the generic pumps whose slot the last method served, one pump after
// the other. Channel offset k is where the k-th such pump's channels begin;
// a pump without channels still takes its entry.
#include <cstring>

#include "Platform/com/ComError.h"
#include "Platform/com/TaskMemory.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/system/ZolanSystem.h"

// Relays the host's calls to the modules whose adapter is proxied, in list order. ForEachGeneric
// hands a call to each of them whether or not the method has a part for it, while GetChannels and
// GetData also require GenericMethodFor. GetChannels has to run first: it joins the pumps' channel
// arrays into one and fills m_channelOffsets, which GetData reads to turn a channel of the joined
// list back into a pump and that pump's own channel number.
void CZolanSystem::ForEachGeneric(const char* operation,
                                  const std::function<void(CModuleInstrObjectCommon&)>& call) {
    Walk(operation, [&] {
        for (Module& module : m_modules) {
            if (module.adapter->proxied) call(*module.adapter);
        }
    });
}

void CZolanSystem::RetrieveMethod(BSTR* methodXml) {
    ForEachGeneric("RetrieveMethod", [&](auto& adapter) { adapter.RetrieveMethod(methodXml); });
}

void CZolanSystem::SupplyMethodParameters(LONG value) {
    ForEachGeneric("SupplyMethodParameters",
                   [&](auto& adapter) { adapter.SupplyMethodParameters(value); });
}

void CZolanSystem::PrintMethodParameters(LONG value1, LONG value2, BSTR* text) {
    ForEachGeneric("PrintMethodParameters",
                   [&](auto& adapter) { adapter.PrintMethodParameters(value1, value2, text); });
}

void CZolanSystem::PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) {
    ForEachGeneric("PrintFunction",
                   [&](auto& adapter) { adapter.PrintFunction(value1, value2, value3, text); });
}

void CZolanSystem::SpecifyChannels(LONG value1, LONG value2) {
    ForEachGeneric("SpecifyChannels",
                   [&](auto& adapter) { adapter.SpecifyChannels(value1, value2); });
}

void CZolanSystem::SetDataFormat(_InstrDataFormat format) {
    ForEachGeneric("SetDataFormat", [&](auto& adapter) { adapter.SetDataFormat(format); });
}

void CZolanSystem::GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) {
    // Both outputs are read as well as written: a list already in *channels is appended to, so a
    // caller that starts a new list passes null and 0.
    if (!count || !channels) return;
    Walk("GetChannels", [&] {
        m_channelOffsets[0] = 0;
        int pump = 0;
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            if (!adapter.proxied || !GenericMethodFor(adapter)) continue;
            LONG added = 0;
            _InstrChannelInfo* records = nullptr;
            adapter.GetChannels(methodXml, &added, &records);
            if (added < 0 || !records) added = 0;
            DiagnosticLog(DiagDebug, "GetChannels", "Adding %d channels; total is now %d",
                          static_cast<int>(added), static_cast<int>(*count + added));
            if (added > 0 && *channels) {
                // The result goes into a separate pointer because a failed CoTaskMemRealloc leaves
                // the old block allocated. On the throw *channels and *count still describe the
                // pumps joined so far, and only this pump's records are freed.
                void* grown = CoTaskMemRealloc(
                    *channels, static_cast<size_t>(*count + added) * sizeof(_InstrChannelInfo));
                if (!grown) {
                    CoTaskMemFree(records);
                    throw ComError(E_OUTOFMEMORY);
                }
                *channels = static_cast<_InstrChannelInfo*>(grown);
                std::memcpy(*channels + *count, records,
                            static_cast<size_t>(added) * sizeof(_InstrChannelInfo));
                *count += added;
                CoTaskMemFree(records);
            } else if (added > 0) {
                *channels = records;
                *count = added;
            } else {
                CoTaskMemFree(records);
            }
            // Pumps with 2, 0 and 3 channels give the offsets 0, 2, 2, 5. Channel 3 then lies in
            // the third pump's range from 2 to 5 and is that pump's channel 1; the second pump's
            // range from 2 to 2 matches nothing.
            if (pump + 1 < kChannelOffsets) m_channelOffsets[pump + 1] = static_cast<int>(*count);
            ++pump;
        }
    });
}

void CZolanSystem::GetData(LONG channel, VARIANT* data, bool* more) {
    Walk("GetData", [&] {
        int pump = 0;
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            // The pumps counted as GetChannels counts them.
            if (!adapter.proxied || !GenericMethodFor(adapter)) continue;
            // Without an end offset a pump's range is unknown, so the search ends here and data
            // and more stay as the caller set them.
            if (pump + 1 >= kChannelOffsets) return;
            // As an unsigned number a negative channel becomes very large, -1 being 4294967295,
            // and so falls outside the pumps' ranges.
            const auto index = static_cast<uint32_t>(channel);
            const auto begin = static_cast<uint32_t>(m_channelOffsets[pump]);
            const auto end = static_cast<uint32_t>(m_channelOffsets[pump + 1]);
            if (begin <= index && index < end) {
                adapter.GetData(static_cast<LONG>(index - begin), data, more);
                return;
            }
            ++pump;
        }
    });
}
