// The proxies and stubs of IInstrument, IInstrument2 and IInstrumentData.
// Method numbers are the vtable slots after IUnknown (Identify 1 to
// ReleaseExclusive 26; GetChannels 1 to SetDataFormat 4). IInstrument2 has
// the slots of IInstrument, so both share one stub table.
#include "TolkCommon/instrument/HostWire.h"

namespace {

using namespace tolk::host_wire;

// Client side of the instrument interface: each override packs its own arguments and passes them
// to Forward of HostProxy, with the interface method as template argument and its number as the
// first function argument. The number is the method's place in kInstrumentStubs counted from 1, so
// method n is answered by entry n - 1. The class is a template so that the same 26 bodies serve
// both IInstrument and IInstrument2. Because the base then depends on I, the calls have to be
// written as this->template Forward.
template <class I>
class InstrumentProxy final : public HostProxy<I> {
public:
    using HostProxy<I>::HostProxy;

    // The method pointer and the number are two separate arguments that must name the same method.
    // When an override is added or moved, both change together with the stub table.
    HRESULT Identify(BSTR name, LONG options) override {
        return this->template Forward<&IInstrument::Identify>(1, name, options);
    }
    HRESULT RetrieveMethod(BSTR* method) override {
        return this->template Forward<&IInstrument::RetrieveMethod>(2, method);
    }
    HRESULT PrintMethod(BSTR xml, LONG reserved, _InstrPrintType type, BSTR* text) override {
        return this->template Forward<&IInstrument::PrintMethod>(3, xml, reserved, type, text);
    }
    HRESULT SetupMethod(BSTR xml, bool goToInitial, bool flag, LONG value) override {
        return this->template Forward<&IInstrument::SetupMethod>(4, xml, goToInitial, flag, value);
    }
    HRESULT SupplyMethodParameters(LONG value) override {
        return this->template Forward<&IInstrument::SupplyMethodParameters>(5, value);
    }
    HRESULT PrintMethodParameters(LONG value1, LONG value2, BSTR* text) override {
        return this->template Forward<&IInstrument::PrintMethodParameters>(6, value1, value2, text);
    }
    HRESULT AtMethodConditions(bool* atConditions) override {
        return this->template Forward<&IInstrument::AtMethodConditions>(7, atConditions);
    }
    HRESULT PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) override {
        return this->template Forward<&IInstrument::PrintFunction>(8, value1, value2, value3, text);
    }
    HRESULT RunFunctions(BSTR xml) override {
        return this->template Forward<&IInstrument::RunFunctions>(9, xml);
    }
    HRESULT EnableRun(bool waitForWireTrigger, float runTime) override {
        return this->template Forward<&IInstrument::EnableRun>(10, waitForWireTrigger, runTime);
    }
    // A method without arguments still goes through Forward, with the pointer and number 11 alone.
    HRESULT TriggerMethod() override {
        return this->template Forward<&IInstrument::TriggerMethod>(11);
    }
    HRESULT Stop(LONG reserved) override {
        return this->template Forward<&IInstrument::Stop>(12, reserved);
    }
    // The count is a SHORT here, while GetErrorInfo, GetFunctions and GetInstrumentImages use a
    // LONG. The pointer type has to stay as the interface declares it, since the stub is built
    // from the same declaration.
    HRESULT Describe(_InstrDescription* description, SHORT* count, IID** interfaces) override {
        return this->template Forward<&IInstrument::Describe>(13, description, count, interfaces);
    }
    HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* detail) override {
        return this->template Forward<&IInstrument::GetStatusDetail>(14, state, hasErrors, detail);
    }
    // Shares its first two arguments with GetStatusDetail but has its own number, 15 after 14, so
    // the two entries must not be swapped in the table.
    HRESULT GetStatus(_InstrStatus* state, bool* hasErrors) override {
        return this->template Forward<&IInstrument::GetStatus>(15, state, hasErrors);
    }
    HRESULT GetErrorInfo(LONG* count, _InstrErrorInfo** entries) override {
        return this->template Forward<&IInstrument::GetErrorInfo>(16, count, entries);
    }
    HRESULT ShowControlPanel(LONG reserved) override {
        return this->template Forward<&IInstrument::ShowControlPanel>(17, reserved);
    }
    HRESULT GetPostRunReport(BSTR* report) override {
        return this->template Forward<&IInstrument::GetPostRunReport>(18, report);
    }
    HRESULT PrintPostRunReport(LONG reserved1, LONG reserved2, BSTR* text) override {
        return this->template Forward<&IInstrument::PrintPostRunReport>(19, reserved1, reserved2,
                                                                        text);
    }
    HRESULT GetConfiguration(LONG reserved) override {
        return this->template Forward<&IInstrument::GetConfiguration>(20, reserved);
    }
    HRESULT PrintConfiguration(LONG reserved, BSTR* text) override {
        return this->template Forward<&IInstrument::PrintConfiguration>(21, reserved, text);
    }
    HRESULT GetFunctions(LONG* count, _InstrFunction** functions) override {
        return this->template Forward<&IInstrument::GetFunctions>(22, count, functions);
    }
    HRESULT GetInstrumentImages(LONG reserved, LONG* count, BSTR** images) override {
        return this->template Forward<&IInstrument::GetInstrumentImages>(23, reserved, count,
                                                                         images);
    }
    // Traced through the table: number 24 belongs to kInstrumentStubs[23], which is the stub of
    // Terminate.
    HRESULT Terminate() override { return this->template Forward<&IInstrument::Terminate>(24); }
    // The result pointer stands between two input values, so the arguments are passed in the
    // interface's order and not grouped by direction.
    HRESULT RequestExclusive(LONG value1, bool* granted, LONG value2) override {
        return this->template Forward<&IInstrument::RequestExclusive>(25, value1, granted, value2);
    }
    HRESULT ReleaseExclusive() override {
        return this->template Forward<&IInstrument::ReleaseExclusive>(26);
    }
};

// Server side of the same numbering. An entry is tied to its method by position alone, so the
// order must follow the numbers in InstrumentProxy: Identify at index 0, ReleaseExclusive at index
// 25. The size is written out: an entry too many does not compile, but one too few leaves a
// value-initialised last element without any error.
const std::array<StubEntry<IInstrument>, 26> kInstrumentStubs = {
    Stub<&IInstrument::Identify>,
    Stub<&IInstrument::RetrieveMethod>,
    Stub<&IInstrument::PrintMethod>,
    Stub<&IInstrument::SetupMethod>,
    Stub<&IInstrument::SupplyMethodParameters>,
    Stub<&IInstrument::PrintMethodParameters>,
    Stub<&IInstrument::AtMethodConditions>,
    Stub<&IInstrument::PrintFunction>,
    Stub<&IInstrument::RunFunctions>,
    Stub<&IInstrument::EnableRun>,
    Stub<&IInstrument::TriggerMethod>,
    Stub<&IInstrument::Stop>,
    Stub<&IInstrument::Describe>,
    Stub<&IInstrument::GetStatusDetail>,
    Stub<&IInstrument::GetStatus>,
    Stub<&IInstrument::GetErrorInfo>,
    Stub<&IInstrument::ShowControlPanel>,
    Stub<&IInstrument::GetPostRunReport>,
    Stub<&IInstrument::PrintPostRunReport>,
    Stub<&IInstrument::GetConfiguration>,
    Stub<&IInstrument::PrintConfiguration>,
    Stub<&IInstrument::GetFunctions>,
    Stub<&IInstrument::GetInstrumentImages>,
    Stub<&IInstrument::Terminate>,
    Stub<&IInstrument::RequestExclusive>,
    Stub<&IInstrument::ReleaseExclusive>,
};

template <class I>
HRESULT CallInstrument(IUnknown* object, uint32_t method, WireReader& in, WireWriter& out) {
    // Naming IInstrument as the template argument lets an IInstrument2 pointer convert to its
    // base, the type the shared table is built on.
    return Dispatch<IInstrument>(kInstrumentStubs, static_cast<I*>(object), method, in, out);
}

// This interface has numbers of its own, starting again at 1: number 1 is GetChannels here and
// Identify in InstrumentProxy. A number therefore has a meaning only together with the interface
// it was sent for. The base is not a dependent type, so Forward can be called directly.
class InstrumentDataProxy final : public HostProxy<IInstrumentData> {
public:
    using HostProxy::HostProxy;

    HRESULT GetChannels(BSTR xml, LONG* count, _InstrChannelInfo** channels) override {
        return Forward<&IInstrumentData::GetChannels>(1, xml, count, channels);
    }
    HRESULT SpecifyChannels(LONG value1, LONG value2) override {
        return Forward<&IInstrumentData::SpecifyChannels>(2, value1, value2);
    }
    HRESULT GetData(LONG channel, VARIANT* data, bool* more) override {
        return Forward<&IInstrumentData::GetData>(3, channel, data, more);
    }
    HRESULT SetDataFormat(_InstrDataFormat format) override {
        return Forward<&IInstrumentData::SetDataFormat>(4, format);
    }
};

// Same rule of position as in kInstrumentStubs: GetChannels, number 1, is at index 0 and
// SetDataFormat, number 4, at index 3.
const std::array<StubEntry<IInstrumentData>, 4> kInstrumentDataStubs = {
    Stub<&IInstrumentData::GetChannels>,
    Stub<&IInstrumentData::SpecifyChannels>,
    Stub<&IInstrumentData::GetData>,
    Stub<&IInstrumentData::SetDataFormat>,
};

// The cast has the same precondition as in CallInstrument. Table and pointer name the same
// interface here, so Dispatch needs no explicit template argument.
HRESULT CallInstrumentData(IUnknown* object, uint32_t method, WireReader& in, WireWriter& out) {
    return Dispatch(kInstrumentDataStubs, static_cast<IInstrumentData*>(object), method, in, out);
}

// Registers by being constructed, during static initialisation; no function here has to be called
// for it. Each registration ties an interface ID to the maker of its proxy and to the function
// that unpacks its calls, and those two must agree on the method numbers.
const tolk::rpc::MarshallerRegistration g_instrument(
    {IID_IInstrument, tolk::rpc::MakeProxy<IInstrument, InstrumentProxy<IInstrument>>,
     CallInstrument<IInstrument>});
// IInstrument2 needs an entry under its own ID although its calls end in the same table of 26
// stubs. Methods added to IInstrument2 alone would need a table of their own.
const tolk::rpc::MarshallerRegistration g_instrument2(
    {IID_IInstrument2, tolk::rpc::MakeProxy<IInstrument2, InstrumentProxy<IInstrument2>>,
     CallInstrument<IInstrument2>});
const tolk::rpc::MarshallerRegistration g_instrumentData(
    {IID_IInstrumentData, tolk::rpc::MakeProxy<IInstrumentData, InstrumentDataProxy>,
     CallInstrumentData});

}  // namespace
