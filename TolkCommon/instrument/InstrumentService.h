// What the service operations of an instrument share (not exported).
#pragma once

#include <exception>
#include <stdexcept>

#include "TolkCommon/services/DiagnosticLog.h"

// Runs one service operation: an exception ends it with false, its reason
// and the line "Exception in <name>" in the log.
template <typename Operation>
bool RunServiceOperation(const char* name, Operation operation) {
    try {
        return operation();
    } catch (const std::exception& e) {
        DiagnosticLog(DiagError, "Error", "%s", e.what());
    } catch (...) {
    }
    DiagnosticLog(DiagError, "Exception", "Exception in %s", name);
    return false;
}

// A null argument that must not be null fails the operation.
template <typename... Pointees>
void ThrowIfNull(const Pointees*... arguments) {
    if (((arguments == nullptr) || ...)) throw std::invalid_argument("Invalid Parameters");
}
