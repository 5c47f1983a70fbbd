// How the local server passes a host call on to the pump-system object of
// an instance: the call is made when there is a pointer, and an exception
// it raises is caught and written to the performance log under "EXCEPTION"
// with the call timer's label.
#pragma once

#include <exception>

#include "Platform/com/CComPtr.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/MethodTimer.h"

// The answer of `call(pointer)`; S_OK when there is no pointer or the call
// raised an exception.
template <typename Interface, typename Call>
HRESULT ForwardCall(const CComPtr<Interface>& pointer, const MethodTimer& timer, Call call) {
    if (!pointer) return S_OK;
    try {
        return call(pointer.p);
    } catch (const std::exception& error) {
        PerformanceLog("EXCEPTION", "in %s: %s", timer.Label().c_str(), error.what());
    } catch (...) {
        PerformanceLog("EXCEPTION", "in %s", timer.Label().c_str());
    }
    return S_OK;
}
