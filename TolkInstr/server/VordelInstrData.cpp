// IInstrumentData: the data channels of the pumps served by outside
// instrument servers, which the system object gathers and serves (the
// suite's own modules have none). Without a system object every operation
// only checks its pointers.
#include "Platform/com/ComError.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/system/ZolanSystem.h"

HRESULT CVordelInstr::GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) {
    Call("GetChannels", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!count || !channels) throw ComError(E_POINTER);
        *count = 0;
        *channels = nullptr;
        if (m_system) m_system->GetChannels(methodXml, count, channels);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::SpecifyChannels(LONG value1, LONG value2) {
    Call("SpecifyChannels", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (m_system) m_system->SpecifyChannels(value1, value2);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::GetData(LONG channel, VARIANT* data, bool* more) {
    Call("GetData", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!more) throw ComError(E_POINTER);
        *more = false;
        if (!data) throw ComError(E_POINTER);
        if (m_system) m_system->GetData(channel, data, more);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::SetDataFormat(_InstrDataFormat format) {
    Call("SetDataFormat", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (m_system) m_system->SetDataFormat(format);
        return S_OK;
    });
    return S_OK;
}
