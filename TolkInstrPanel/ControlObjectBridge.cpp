/*
 * Lets page script call a COM object's member by name. invoke asks the object for IDispatch on
 * each call, looks up the member's identifier, converts the arguments, makes the call and converts
 * the result back. A failure at one of these steps ends the call with an invalid QVariant, so
 * script cannot tell a failed call from a member that returns nothing.
 */
#include "TolkInstrPanel/ControlObjectBridge.h"

#include <vector>

#include "Platform/com/CComPtr.h"
#include "Platform/com/CComVariant.h"
#include "Platform/com/Dispatch.h"

namespace tolk {

namespace {

CComVariant ToVariant(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return CComVariant(value.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // A whole number within 32 bits crosses as an int and a larger one as a double: 5
            // stays 5, while 3000000000 arrives as 3000000000.0.
            if (value.toLongLong() >= INT32_MIN && value.toLongLong() <= INT32_MAX) {
                return CComVariant(static_cast<int>(value.toLongLong()));
            }
            return CComVariant(value.toDouble());
        case QMetaType::Double:
        case QMetaType::Float:
            return CComVariant(value.toDouble());
        case QMetaType::QString:
            return CComVariant(value.toString().toStdString());
        default:
            return CComVariant();
    }
}

QVariant FromVariant(const VARIANT& value) {
    switch (value.vt) {
        case VT_BOOL:
            return QVariant(value.boolVal != VARIANT_FALSE);
        case VT_I2:
            return QVariant(static_cast<int>(value.iVal));
        case VT_I4:
            return QVariant(static_cast<int>(value.lVal));
        case VT_R4:
            return QVariant(static_cast<double>(value.fltVal));
        case VT_R8:
            return QVariant(value.dblVal);
        case VT_BSTR:
            return QVariant(QString::fromStdString(tolk::BstrToUtf8(value.bstrVal)));
        default:
            return QVariant();
    }
}

}  // namespace

QVariant ControlObjectBridge::invoke(const QString& name, const QVariantList& arguments) {
    if (m_object == nullptr) return {};
    CComPtr<IDispatch> dispatch;
    if (FAILED(m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return {};
    }
    // names points into this string's buffer, so it must stay alive until GetIDsOfNames returns.
    std::u16string wideName = name.toStdU16String();
    LPOLESTR names[] = {wideName.data()};
    DISPID member = 0;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &member))) return {};

    // Dispatch arguments lie in reverse order, as plain VARIANTs.
    static_assert(sizeof(CComVariant) == sizeof(VARIANT));
    // Owns the converted values, texts included, while params points at them; it must outlive
    // Invoke.
    std::vector<CComVariant> packed;
    packed.reserve(arguments.size());
    // Script arguments ("a", 5) give rgvarg[0] = 5 and rgvarg[1] = "a".
    for (auto it = arguments.crbegin(); it != arguments.crend(); ++it) {
        packed.push_back(ToVariant(*it));
    }
    DISPPARAMS params{};
    params.rgvarg = packed.empty() ? nullptr : packed.data();
    params.cArgs = static_cast<UINT>(packed.size());
    CComVariant result;
    if (FAILED(dispatch->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                                nullptr))) {
        return {};
    }
    return FromVariant(result);
}

}  // namespace tolk
