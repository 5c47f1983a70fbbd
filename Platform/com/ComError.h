// The COM error exception: a failing HRESULT with an optional description,
// thrown where a wrapped COM call fails and caught at the COM boundary.
#pragma once

#include <exception>
#include <string>

#include "Platform/com/HResult.h"

class ComError : public std::exception {
public:
    explicit ComError(HRESULT hr, std::string description = {});

    HRESULT Error() const noexcept { return m_hr; }
    // The description given at the throw; empty when none was given.
    const std::string& Description() const noexcept { return m_description; }
    // The description, or "COM error 0x%08X" when there is none.
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    HRESULT m_hr;
    std::string m_description;
    std::string m_what;
};

namespace tolk {

// Throws ComError(hr) when hr is a failure; returns hr otherwise.
inline HRESULT ThrowIfFailed(HRESULT hr) {
    if (FAILED(hr)) throw ComError(hr);
    return hr;
}

}  // namespace tolk
