// How the host interfaces' arguments cross to a local server: one codec per
// parameter type, from which both sides of every method are made, so that a
// proxy's method is one line and a stub is a table of its methods.
//
// A call's request holds the in-arguments in order, then (when the method
// has out-pointers) one word of presence bits, bit k for the k-th
// out-pointer. The reply holds a value for each present out-pointer, in
// order. On the wire (little-endian, see Platform/rpc/Wire.h):
// - BSTR: presence byte, length, UTF-16 units (null and empty apart);
// - 32-bit integers and enumerations: Int32; bool: one byte; float: its bits;
// - `_InstrDescription`: its five texts, hostClass, five flag bytes, value,
//   three texts;
// - an array out (`T**`, always right after its count out): the count and
//   the records; the receiving side allocates it with the task allocator
//   and the caller owns it and the BSTRs in it. A reply whose records are
//   neither as many as its count out nor none does not decode, since the
//   caller walks the array by the count. `_InstrErrorInfo`: level,
//   code, text; `_InstrFunction`: id, name, XML, two flags;
//   `_InstrChannelInfo`: fourteen UInt32; IID: 16 bytes; images: BSTRs;
// - VARIANT out: as Wire.h has it.
// A stub reads the request whole before it calls the object: arguments that
// do not decode (or leave bytes over) are not passed on, the object is not
// called and the connection ends (Platform/rpc/Marshallers.h).
#pragma once

#include <array>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/rpc/Marshallers.h"
#include "TolkCommon/instrument/HostInterfaces.h"

namespace tolk::host_wire {

using rpc::WireReader;
using rpc::WireWriter;

// The description on the wire.
void WriteValue(WireWriter& out, const _InstrDescription& description);
void ReadValue(WireReader& in, _InstrDescription& description);
void FreeValue(_InstrDescription& description);

void WriteRecord(WireWriter& out, const _InstrErrorInfo& entry);
void ReadRecord(WireReader& in, _InstrErrorInfo& entry);
void FreeRecord(_InstrErrorInfo& entry);
void WriteRecord(WireWriter& out, const _InstrFunction& function);
void ReadRecord(WireReader& in, _InstrFunction& function);
void FreeRecord(_InstrFunction& function);
void WriteRecord(WireWriter& out, const _InstrChannelInfo& channel);
void ReadRecord(WireReader& in, _InstrChannelInfo& channel);
void FreeRecord(_InstrChannelInfo&);
void WriteRecord(WireWriter& out, const IID& iid);
void ReadRecord(WireReader& in, IID& iid);
void FreeRecord(IID&);
void WriteRecord(WireWriter& out, const BSTR& text);
void ReadRecord(WireReader& in, BSTR& text);
void FreeRecord(BSTR& text);
// The least a record takes on the wire.
template <class T>
constexpr size_t kRecordBytes = 0;
template <>
inline constexpr size_t kRecordBytes<_InstrErrorInfo> = 9;
template <>
inline constexpr size_t kRecordBytes<_InstrFunction> = 8;
template <>
inline constexpr size_t kRecordBytes<_InstrChannelInfo> = 56;
template <>
inline constexpr size_t kRecordBytes<IID> = 16;
template <>
inline constexpr size_t kRecordBytes<BSTR> = 1;

// Frees `count` records of a task-memory array and the array.
template <class T>
void FreeArray(T* items, uint32_t count) {
    if (!items) return;
    for (uint32_t i = 0; i < count; ++i) FreeRecord(items[i]);
    CoTaskMemFree(items);
}

// ---- the codecs: In, Out, ArrayOut ----

enum class Kind { In, Out, ArrayOut };

// An in-argument carried as Int32, bool or float (enumerations as Int32).
template <class T>
struct ScalarIn {
    static constexpr Kind kind = Kind::In;
    static void Write(WireWriter& out, T value) {
        if constexpr (std::is_same_v<T, bool>)
            out.Bool(value);
        else if constexpr (std::is_same_v<T, float>)
            out.Float(value);
        else
            out.Int32(static_cast<int32_t>(value));
    }
    void Read(WireReader& in) {
        if constexpr (std::is_same_v<T, bool>)
            value = in.Bool();
        else if constexpr (std::is_same_v<T, float>)
            value = in.Float();
        else
            value = static_cast<T>(in.Int32());
    }
    T Arg() { return value; }

    T value{};
};

struct BstrIn {
    static constexpr Kind kind = Kind::In;
    static void Write(WireWriter& out, BSTR value) { out.Bstr(value); }
    BstrIn() = default;
    BstrIn(const BstrIn&) = delete;
    BstrIn& operator=(const BstrIn&) = delete;
    ~BstrIn() { SysFreeString(value); }
    void Read(WireReader& in) { value = in.Bstr(); }
    BSTR Arg() { return value; }

    BSTR value = nullptr;
};

// A single out-value of type T.
template <class T>
struct ValueOut {
    static constexpr Kind kind = Kind::Out;
    static void Put(WireWriter& out, const T& value) {
        if constexpr (std::is_same_v<T, BSTR>)
            out.Bstr(value);
        else if constexpr (std::is_same_v<T, VARIANT>)
            out.Variant(value);
        else if constexpr (std::is_same_v<T, _InstrDescription>)
            WriteValue(out, value);
        else
            ScalarIn<T>::Write(out, value);
    }
    // The proxy's side: reads the answer into the caller's variable.
    static void Take(WireReader& in, T* target) {
        if constexpr (std::is_same_v<T, BSTR>) {
            *target = in.Bstr();
        } else if constexpr (std::is_same_v<T, VARIANT>) {
            *target = in.Variant();
        } else if constexpr (std::is_same_v<T, _InstrDescription>) {
            ReadValue(in, *target);
        } else {
            ScalarIn<T> read;
            read.Read(in);
            *target = read.value;
        }
    }

    ValueOut() {
        if constexpr (std::is_same_v<T, VARIANT>) VariantInit(&value);
    }
    ValueOut(const ValueOut&) = delete;
    ValueOut& operator=(const ValueOut&) = delete;
    ~ValueOut() {
        if constexpr (std::is_same_v<T, BSTR>)
            SysFreeString(value);
        else if constexpr (std::is_same_v<T, VARIANT>)
            VariantClear(&value);
        else if constexpr (std::is_same_v<T, _InstrDescription>)
            FreeValue(value);
    }
    T* Arg(bool present) { return present ? &value : nullptr; }
    void Answer(WireWriter& out) { Put(out, value); }

    T value{};
};

// An array out whose length is the count out just before it.
template <class T, class Count>
struct ArrayOut {
    static constexpr Kind kind = Kind::ArrayOut;
    // `count` is the count out just read, when the caller asked for it: the
    // records must be as many, or none (an object that gave no array), for
    // the caller walks the array by that count. Other records fail `in`.
    static void Take(WireReader& in, T** target, std::optional<long> count) {
        uint32_t records = 0;
        rpc::ReadTaskArray(
            in, kRecordBytes<T>, target, &records,
            [](WireReader& r, T& item) { ReadRecord(r, item); }, [](T& item) { FreeRecord(item); });
        if (count && records != 0 && static_cast<long>(records) != *count) {
            FreeArray(*target, records);
            *target = nullptr;
            in.Fail();
        }
    }

    ArrayOut() = default;
    ArrayOut(const ArrayOut&) = delete;
    ArrayOut& operator=(const ArrayOut&) = delete;
    ~ArrayOut() { FreeArray(value, Length()); }
    T** Arg(bool present) { return present ? &value : nullptr; }
    void Answer(WireWriter& out) {
        rpc::WriteArray(out, value, Length(),
                        [](WireWriter& w, const T& item) { WriteRecord(w, item); });
    }
    uint32_t Length() const {
        return value && count && *count > 0 ? static_cast<uint32_t>(*count) : 0;
    }

    T* value = nullptr;
    const Count* count = nullptr;  // the count's value, linked by the stub
};

template <class T>
struct Codec;
template <>
struct Codec<BSTR> : BstrIn {};
template <>
struct Codec<LONG> : ScalarIn<LONG> {};
template <>
struct Codec<bool> : ScalarIn<bool> {};
template <>
struct Codec<float> : ScalarIn<float> {};
template <>
struct Codec<_InstrPrintType> : ScalarIn<_InstrPrintType> {};
template <>
struct Codec<_InstrDataFormat> : ScalarIn<_InstrDataFormat> {};
template <>
struct Codec<BSTR*> : ValueOut<BSTR> {};
template <>
struct Codec<bool*> : ValueOut<bool> {};
template <>
struct Codec<LONG*> : ValueOut<LONG> {};
template <>
struct Codec<SHORT*> : ValueOut<SHORT> {};
template <>
struct Codec<_InstrStatus*> : ValueOut<_InstrStatus> {};
template <>
struct Codec<VARIANT*> : ValueOut<VARIANT> {};
template <>
struct Codec<_InstrDescription*> : ValueOut<_InstrDescription> {};
template <>
struct Codec<_InstrErrorInfo**> : ArrayOut<_InstrErrorInfo, LONG> {};
template <>
struct Codec<_InstrFunction**> : ArrayOut<_InstrFunction, LONG> {};
template <>
struct Codec<_InstrChannelInfo**> : ArrayOut<_InstrChannelInfo, LONG> {};
template <>
struct Codec<IID**> : ArrayOut<IID, SHORT> {};
template <>
struct Codec<BSTR**> : ArrayOut<BSTR, LONG> {};

// ---- one method, both sides ----

template <class Method>
struct Signature;
template <class Interface, class... Params>
struct Signature<HRESULT (Interface::*)(Params...)> {
    using Object = Interface;
    using Locals = std::tuple<Codec<Params>...>;
    static constexpr size_t kCount = sizeof...(Params);
    static constexpr std::array<Kind, sizeof...(Params)> kKinds{Codec<Params>::kind...};
    // The out-pointer number of each parameter (its presence bit).
    static constexpr std::array<unsigned, sizeof...(Params)> OutNumbers() {
        std::array<unsigned, sizeof...(Params)> numbers{};
        unsigned next = 0;
        for (size_t i = 0; i < sizeof...(Params); ++i)
            if (kKinds[i] != Kind::In) numbers[i] = next++;
        return numbers;
    }
    static constexpr bool HasOuts() {
        for (Kind kind : kKinds)
            if (kind != Kind::In) return true;
        return false;
    }
};

// The request of a call of `Method` with `args`.
template <auto Method, class... Args>
WireWriter Request(Args... args) {
    WireWriter in;
    uint32_t bits = 0;
    unsigned out = 0;
    [[maybe_unused]] auto put = [&]<class A>(A arg) {
        if constexpr (Codec<A>::kind == Kind::In) {
            Codec<A>::Write(in, arg);
        } else {
            if (arg) bits |= 1u << out;
            ++out;
        }
    };
    (put(args), ...);
    if constexpr (Signature<decltype(Method)>::HasOuts()) in.UInt32(bits);
    return in;
}

// Reads the reply of a call into the caller's out-pointers.
template <class... Args>
void TakeReply(WireReader& reply, Args... args) {
    // The value of the count out just read (an array out comes right after its count).
    [[maybe_unused]] std::optional<long> count;
    [[maybe_unused]] auto take = [&]<class A>(A arg) {
        if constexpr (Codec<A>::kind == Kind::ArrayOut) {
            if (arg) Codec<A>::Take(reply, arg, count);
        } else if constexpr (Codec<A>::kind == Kind::Out) {
            count.reset();
            if (!arg) return;
            Codec<A>::Take(reply, arg);
            if constexpr (std::is_same_v<A, LONG*> || std::is_same_v<A, SHORT*>) count = *arg;
        }
    };
    (take(args), ...);
}

// The stub of `Method`: reads the request, calls `object`, writes the reply.
template <auto Method, size_t... I>
HRESULT CallStub(typename Signature<decltype(Method)>::Object* object, WireReader& in,
                 WireWriter& out, std::index_sequence<I...>) {
    using Sig = Signature<decltype(Method)>;
    typename Sig::Locals locals;
    constexpr auto numbers = Sig::OutNumbers();
    [[maybe_unused]] auto read = [&](auto& local) {
        if constexpr (std::remove_reference_t<decltype(local)>::kind == Kind::In) local.Read(in);
    };
    (read(std::get<I>(locals)), ...);
    uint32_t present = Sig::HasOuts() ? in.Presence() : 0;
    [[maybe_unused]] auto link = [&]<size_t K>(std::integral_constant<size_t, K>) {
        if constexpr (K > 0 && Sig::kKinds[K] == Kind::ArrayOut)
            std::get<K>(locals).count = &std::get<K - 1>(locals).value;
    };
    (link(std::integral_constant<size_t, I>{}), ...);
    if (!in.AtEnd()) {
        in.Fail();
        return E_INVALIDARG;
    }
    [[maybe_unused]] auto arg = [&]<size_t K>(std::integral_constant<size_t, K>) -> decltype(auto) {
        if constexpr (Sig::kKinds[K] == Kind::In)
            return std::get<K>(locals).Arg();
        else
            return std::get<K>(locals).Arg(rpc::Present(present, numbers[K]));
    };
    HRESULT hr = (object->*Method)(arg(std::integral_constant<size_t, I>{})...);
    [[maybe_unused]] auto answer = [&]<size_t K>(std::integral_constant<size_t, K>) {
        if constexpr (Sig::kKinds[K] != Kind::In)
            if (rpc::Present(present, numbers[K])) std::get<K>(locals).Answer(out);
    };
    (answer(std::integral_constant<size_t, I>{}), ...);
    return hr;
}

// One entry of an interface's stub table.
template <class Interface>
using StubEntry = HRESULT (*)(Interface* object, WireReader& in, WireWriter& out);

// (`Interface` may derive from the interface that declares `Method`.)
template <auto Method, class Interface = typename Signature<decltype(Method)>::Object>
HRESULT Stub(Interface* object, WireReader& in, WireWriter& out) {
    return CallStub<Method>(object, in, out,
                            std::make_index_sequence<Signature<decltype(Method)>::kCount>{});
}

// Runs method number `method` (1 for the first entry of `table`) of an
// interface; a number outside the table fails the request.
template <class Interface, size_t N>
HRESULT Dispatch(const std::array<StubEntry<Interface>, N>& table, Interface* object,
                 uint32_t method, WireReader& in, WireWriter& out) {
    if (method == 0 || method > N) {
        in.Fail();
        return E_NOTIMPL;
    }
    return table[method - 1](object, in, out);
}

// The base of a host interface's proxy: Forward<&I::Method>(number, args...)
// is the whole of a proxied method. `Base` is rpc::Proxy<Interface> or, for
// a dual interface, rpc::DispatchProxy<Interface>.
template <class Interface, class Base = rpc::Proxy<Interface>>
class HostProxy : public Base {
public:
    using Base::Base;

protected:
    template <auto Method, class... Args>
    HRESULT Forward(uint32_t number, Args... args) {
        WireWriter request = Request<Method>(args...);
        return rpc::Proxy<Interface>::Invoke(number, request,
                                             [&](WireReader& reply) { TakeReply(reply, args...); });
    }
};

}  // namespace tolk::host_wire
