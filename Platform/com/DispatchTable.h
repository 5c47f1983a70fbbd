// A table-driven IDispatch for the suite's dual interfaces. The table lists
// each dispatchable member once: its dispatch identifier, its name, whether
// it is a method, a property get or a property put, and the interface's own
// vtable method, which Invoke calls after converting the arguments.
//
//     template <>
//     const tolk::DispatchTable<IVordelServer>& tolk::DispatchTableOf<IVordelServer>() {
//         static const DispatchTable<IVordelServer> table{
//             DispatchEntry<&IVordelServer::get_statusDetail>(1, u"statusDetail",
//                                                            DISPATCH_PROPERTYGET),
//             DispatchEntry<&IVordelServer::identify>(5, u"identify")};
//         return table;
//     }
//
// An object then derives from tolk::TableDispatch<IVordelServer> (listed in
// tolk::ComObject as the interface itself) and implements only the
// interface's own methods. The table is declared beside the interface
// (`template <> const DispatchTable<I>& DispatchTableOf<I>();`) and defined
// once, in the library that owns the interface.
//
// Argument rules (the parameter types of the vtable method decide):
// - in: BSTR (VT_BSTR), 32-bit integer (VT_I4), float (VT_R4), VARIANT_BOOL
//   or bool (VT_BOOL). The argument is converted with VariantChangeType, so
//   a script may pass any convertible value, also by reference; what cannot
//   be converted answers that conversion's error (DISP_E_TYPEMISMATCH) and
//   names the argument in `argumentError`.
// - out (a pointer to one of those types): the argument must be a VT_BYREF
//   variant of that type or of VT_VARIANT; the value is stored there after
//   a successful call (a BSTR variable's old string is freed, a referenced
//   VARIANT is cleared first). The last out-argument may be left away; its
//   value is then the call's result (a property get's value).
// - any other type (a record, an array): the member cannot be called
//   through Invoke and answers DISP_E_TYPEMISMATCH whatever the arguments;
//   clients call it through the vtable.
// A property's get and put may share one identifier: the call's flags pick
// the entry. Named arguments are not accepted (DISP_E_NONAMEDARGS), except
// the one DISPID_PROPERTYPUT of a property put's value. A member whose
// method fails makes Invoke answer DISP_E_EXCEPTION with the failure in the
// exception record's scode; nothing is stored in its out-arguments.
#pragma once

#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/com/CComVariant.h"
#include "Platform/com/Dispatch.h"

namespace tolk {

// One Invoke call as the members' converters see it.
class DispatchCall {
public:
    DispatchCall(DISPPARAMS& params, VARIANT* result, UINT* argumentError)
        : m_params(params), m_result(result), m_argumentError(argumentError) {}

    UINT Count() const { return m_params.cArgs; }
    // The argument at `position` in the method's order (not rgvarg's).
    VARIANTARG& Argument(UINT position) { return m_params.rgvarg[m_params.cArgs - 1 - position]; }
    VARIANT* Result() { return m_result; }
    // Names the argument at `position` as the failing one, when it was given.
    void Blame(UINT position) {
        if (m_argumentError && position < m_params.cArgs) *m_argumentError = Count() - 1 - position;
    }

private:
    DISPPARAMS& m_params;
    VARIANT* m_result;
    UINT* m_argumentError;
};

namespace dispatch {

// The VARIANT field that carries a dispatchable type.
template <VARTYPE type>
auto& Field(VARIANT& value) {
    if constexpr (type == VT_BSTR)
        return value.bstrVal;
    else if constexpr (type == VT_I4)
        return value.lVal;
    else if constexpr (type == VT_R4)
        return value.fltVal;
    else
        return value.boolVal;
}
template <VARTYPE type>
using FieldType = std::remove_reference_t<decltype(Field<type>(std::declval<VARIANT&>()))>;

// How a parameter of C++ type T is taken from its argument. Types without a
// specialisation (records, arrays) cannot be dispatched.
template <class T>
struct Argument {
    static constexpr bool kDispatchable = false;
    static constexpr bool kOut = false;
};

// An in-argument of C++ type T, carried as `type`.
template <class T, VARTYPE type>
struct InArgument {
    static constexpr bool kDispatchable = true;
    static constexpr bool kOut = false;

    HRESULT Bind(VARIANTARG* argument) { return converted.ChangeType(type, argument); }
    T Get() {
        if constexpr (std::is_same_v<T, bool>)
            return Field<type>(converted) != VARIANT_FALSE;
        else
            return Field<type>(converted);
    }
    void Store(VARIANT*) {}

    CComVariant converted;  // owns a converted BSTR for the call's length
};

// An out-argument: the method writes `value`; Store hands it to the
// client's variable, or to the call's result when the client left the
// argument away.
template <class T, VARTYPE type>
struct OutArgument {
    static constexpr bool kDispatchable = true;
    static constexpr bool kOut = true;

    OutArgument() = default;
    OutArgument(const OutArgument&) = delete;
    OutArgument& operator=(const OutArgument&) = delete;
    ~OutArgument() {
        if constexpr (type == VT_BSTR) SysFreeString(value);
    }

    HRESULT Bind(VARIANTARG* argument) {
        m_target = argument;
        if (!argument) return S_OK;
        bool fits = argument->vt == (VT_BYREF | type) || argument->vt == (VT_BYREF | VT_VARIANT);
        return fits && argument->byref ? S_OK : DISP_E_TYPEMISMATCH;
    }
    T* Get() { return &value; }
    void Store(VARIANT* result) {
        VARIANT answer;
        VariantInit(&answer);
        answer.vt = type;
        if constexpr (std::is_same_v<T, bool>)
            Field<type>(answer) = value ? VARIANT_TRUE : VARIANT_FALSE;
        else
            Field<type>(answer) = std::exchange(value, T{});
        if (!m_target) {
            if (result)
                *result = answer;  // emptied when the call began
            else
                VariantClear(&answer);
        } else if (m_target->vt == (VT_BYREF | VT_VARIANT)) {
            VariantClear(m_target->pvarVal);
            *m_target->pvarVal = answer;
        } else {
            auto& variable = *static_cast<FieldType<type>*>(m_target->byref);
            if constexpr (type == VT_BSTR) SysFreeString(variable);
            variable = Field<type>(answer);
        }
    }

    T value{};

private:
    VARIANTARG* m_target = nullptr;
};

template <>
struct Argument<BSTR> : InArgument<BSTR, VT_BSTR> {};
template <>
struct Argument<LONG> : InArgument<LONG, VT_I4> {};
template <>
struct Argument<FLOAT> : InArgument<FLOAT, VT_R4> {};
// VARIANT_BOOL is the 16-bit integer type: a 16-bit parameter is a boolean.
template <>
struct Argument<VARIANT_BOOL> : InArgument<VARIANT_BOOL, VT_BOOL> {};
template <>
struct Argument<bool> : InArgument<bool, VT_BOOL> {};
template <>
struct Argument<BSTR*> : OutArgument<BSTR, VT_BSTR> {};
template <>
struct Argument<LONG*> : OutArgument<LONG, VT_I4> {};
template <>
struct Argument<FLOAT*> : OutArgument<FLOAT, VT_R4> {};
template <>
struct Argument<VARIANT_BOOL*> : OutArgument<VARIANT_BOOL, VT_BOOL> {};
template <>
struct Argument<bool*> : OutArgument<bool, VT_BOOL> {};

template <class Method>
struct MethodTraits;
template <class Interface, class... Params>
struct MethodTraits<HRESULT (Interface::*)(Params...)> {
    using Object = Interface;
    using Arguments = std::tuple<Argument<std::decay_t<Params>>...>;
    static constexpr UINT kCount = sizeof...(Params);
    // Bounds spelt out: clang reads no element of an array of deduced bound here.
    static constexpr bool kDispatchable[sizeof...(Params) + 1] = {
        Argument<std::decay_t<Params>>::kDispatchable..., true};
    static constexpr bool kOut[sizeof...(Params) + 1] = {Argument<std::decay_t<Params>>::kOut...,
                                                         false};

    static constexpr bool AllDispatchable() {
        for (UINT i = 0; i < kCount; ++i)
            if (!kDispatchable[i]) return false;
        return true;
    }
    static constexpr UINT FirstUndispatchable() {
        UINT position = 0;
        while (kDispatchable[position]) ++position;
        return position;
    }
    static constexpr bool LastIsOut() { return kCount > 0 && kOut[kCount - 1]; }
};

// Binds the arguments, calls the method (its result in `methodResult`) and
// stores the outs after a success; answers the arguments' dispatch error.
template <auto Method, size_t... I>
HRESULT CallWith(typename MethodTraits<decltype(Method)>::Object& object, DispatchCall& call,
                 HRESULT& methodResult, std::index_sequence<I...>) {
    typename MethodTraits<decltype(Method)>::Arguments arguments;
    HRESULT hr = S_OK;
    [[maybe_unused]] auto bind = [&](auto& argument, UINT position) {
        if (FAILED(hr)) return;
        hr = argument.Bind(position < call.Count() ? &call.Argument(position) : nullptr);
        if (FAILED(hr)) call.Blame(position);
    };
    (bind(std::get<I>(arguments), I), ...);
    if (FAILED(hr)) return hr;
    methodResult = (object.*Method)(std::get<I>(arguments).Get()...);
    if (SUCCEEDED(methodResult)) (std::get<I>(arguments).Store(call.Result()), ...);
    return S_OK;
}

}  // namespace dispatch

template <class Interface>
struct DispatchMember {
    DISPID id;
    const char16_t* name;
    WORD kind;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    // Answers the dispatch error of the arguments, or S_OK with the
    // method's own result in `methodResult`.
    HRESULT (*invoke)(Interface& object, DispatchCall& call, HRESULT& methodResult);
};

// The table entry of the vtable method `Method`.
template <auto Method>
auto DispatchEntry(DISPID id, const char16_t* name, WORD kind = DISPATCH_METHOD) {
    using Traits = dispatch::MethodTraits<decltype(Method)>;
    using Object = typename Traits::Object;
    auto invoke = [](Object& object, DispatchCall& call, HRESULT& methodResult) -> HRESULT {
        if constexpr (!Traits::AllDispatchable()) {
            call.Blame(Traits::FirstUndispatchable());
            return DISP_E_TYPEMISMATCH;
        } else {
            bool resultLeftAway = Traits::LastIsOut() && call.Count() + 1 == Traits::kCount;
            if (call.Count() != Traits::kCount && !resultLeftAway) return DISP_E_BADPARAMCOUNT;
            return dispatch::CallWith<Method>(object, call, methodResult,
                                              std::make_index_sequence<Traits::kCount>{});
        }
    };
    return DispatchMember<Object>{id, name, kind, invoke};
}

// Member names compare case-insensitively (ASCII letters), as scripts
// spell them.
bool DispatchNamesEqual(const char16_t* a, const char16_t* b);

template <class Interface>
class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember<Interface>> members) : m_members(members) {}

    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (count > 0 && (!names || !ids)) return E_POINTER;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (count == 0) return S_OK;
        const DispatchMember<Interface>* member = nullptr;
        for (const auto& candidate : m_members)
            if (names[0] && DispatchNamesEqual(candidate.name, names[0])) member = &candidate;
        if (member) ids[0] = member->id;
        // Parameters have no names here: only a member name alone is answered.
        return member && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(Interface& object, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) const {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!params || (params->cArgs > 0 && !params->rgvarg)) return E_POINTER;
        const DispatchMember<Interface>* member = nullptr;
        for (const auto& candidate : m_members)
            if (candidate.id == id && (flags & candidate.kind) != 0) member = &candidate;
        if (!member) return DISP_E_MEMBERNOTFOUND;
        // A property put names its one argument DISPID_PROPERTYPUT.
        const bool put = member->kind == DISPATCH_PROPERTYPUT && params->cNamedArgs == 1 &&
                         params->rgdispidNamedArgs &&
                         params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        if (params->cNamedArgs > 0 && !put) return DISP_E_NONAMEDARGS;
        if (result) VariantInit(result);
        DispatchCall call(*params, result, argumentError);
        HRESULT methodResult = S_OK;
        HRESULT hr = member->invoke(object, call, methodResult);
        if (FAILED(hr)) return hr;
        if (SUCCEEDED(methodResult)) return S_OK;
        if (exception) {
            *exception = EXCEPINFO{};
            exception->scode = methodResult;
        }
        return DISP_E_EXCEPTION;
    }

private:
    std::vector<DispatchMember<Interface>> m_members;
};

// The table of a dual interface; defined once by the interface's owner.
template <class Interface>
const DispatchTable<Interface>& DispatchTableOf();

// The IDispatch side of the dual interface `Interface`, answered from its
// table; an object derives from it in place of the interface.
template <class Interface>
class TableDispatch : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return DispatchTableOf<Interface>().GetIDsOfNames(iid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override {
        return DispatchTableOf<Interface>().Invoke(*this, id, iid, flags, params, result, exception,
                                                   argumentError);
    }
};

template <class Interface>
struct InterfaceId<TableDispatch<Interface>> : InterfaceId<Interface> {};

}  // namespace tolk
