// The host's IInstrument and IInstrumentData operations of CVordelServer
// (Identify is in VordelServerIdentify.cpp). Not served yet: each answers
// E_NOTIMPL.
#include "TolkInstrument/VordelServer.h"

HRESULT CVordelServer::RetrieveMethod(BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::PrintMethod(BSTR, LONG, _InstrPrintType, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::SetupMethod(BSTR, bool, bool, LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::SupplyMethodParameters(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::PrintMethodParameters(LONG, LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::AtMethodConditions(bool*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::PrintFunction(LONG, LONG, LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::RunFunctions(BSTR) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::EnableRun(bool, float) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::TriggerMethod() {
    return E_NOTIMPL;
}

HRESULT CVordelServer::Stop(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::Describe(_InstrDescription*, SHORT*, IID**) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetStatusDetail(_InstrStatus*, bool*, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetStatus(_InstrStatus*, bool*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetErrorInfo(LONG*, _InstrErrorInfo**) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::ShowControlPanel(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetPostRunReport(BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::PrintPostRunReport(LONG, LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetConfiguration(LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::PrintConfiguration(LONG, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetFunctions(LONG*, _InstrFunction**) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetInstrumentImages(LONG, LONG*, BSTR**) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::Terminate() {
    return E_NOTIMPL;
}

HRESULT CVordelServer::RequestExclusive(LONG, bool*, LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::ReleaseExclusive() {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetChannels(BSTR, LONG*, _InstrChannelInfo**) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::SpecifyChannels(LONG, LONG) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::GetData(LONG, VARIANT*, bool*) {
    return E_NOTIMPL;
}

HRESULT CVordelServer::SetDataFormat(_InstrDataFormat) {
    return E_NOTIMPL;
}
