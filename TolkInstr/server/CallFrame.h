// The handlers around the work of every host operation of the pump-system
// COM object. The work answers a result code (and, where the operation has
// one, a failure text) for the result mapping, or ends by throwing:
// - a Refusal (a state guard's text): logged at level 4 under the log name
//   as "Failed: %s", or dropped silently, or handled as any other
//   exception, as the operation decides;
// - a ComError: logged at level 4 under the category as
//   "%s failed with hr=0x%08x" with the log name and the code;
// - anything else: logged at level 4 under the category as "%s failed".
// None of the handlers changes the result code.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "Platform/com/HResult.h"

// A request refused by a state guard ("System was not created").
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const std::string& text) : std::runtime_error(text) {}
};

// Throws Refusal(text).
[[noreturn]] void Refuse(const char* text);

struct CallOutcome {
    HRESULT code = S_OK;
    // The failure text for the result mapping; empty when none.
    std::string text;
    // Whether the work ended with a Refusal.
    bool refused = false;
};

// What an operation does with a Refusal.
enum class Refusals { Logged, Dropped, Unhandled };

using CallWork = std::function<HRESULT(std::string& failureText)>;

// Runs `work` under the handlers; `category` is the object's log category.
CallOutcome RunInFrame(const std::string& logName, const std::string& category, Refusals refusals,
                       const CallWork& work);
