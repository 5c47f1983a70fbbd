// A serial line for tests: a pseudo-terminal pair whose near end is mapped
// as a COM port, while the test plays the instrument at the far end. The
// near end is held here as well, so the line stays up while the port under
// test is closed and opened again.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "Platform/io/UniqueFd.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace tolk::testing {

inline constexpr const char* kPortMapKey = "Software\\Halvor\\Instruments\\SerialPorts";

class PtyLine {
public:
    PtyLine() {
        int far = -1;
        int near = -1;
        if (::openpty(&far, &near, nullptr, nullptr, nullptr) != 0) return;
        m_far.Reset(far);
        m_near.Reset(near);
    }

    bool IsOpen() const { return m_far.IsValid() && m_near.IsValid(); }
    // Maps COM port `name` ("COM1") to the near end.
    void MapAs(const std::string& name) const {
        SetRegistryString(kPortMapKey, name, ::ttyname(m_near.Get()));
    }
    int Near() const { return m_near.Get(); }
    // Ends the far end: the line is gone and writes at the near end fail.
    void HangUp() { m_far.Reset(); }

    bool WriteAtFar(const std::string& bytes) const {
        return ::write(m_far.Get(), bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Up to `count` bytes that reach the far end within a generous guard time.
    std::string ReadAtFar(size_t count) const {
        std::string bytes;
        while (bytes.size() < count) {
            pollfd entry{m_far.Get(), POLLIN, 0};
            if (::poll(&entry, 1, 5000) != 1) break;
            char chunk[256];
            ssize_t n = ::read(m_far.Get(), chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n <= 0) break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
        return bytes;
    }

private:
    tolk::UniqueFd m_far;
    tolk::UniqueFd m_near;
};

}  // namespace tolk::testing
