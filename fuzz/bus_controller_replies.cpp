// The ASCII replies of the Tamber controller and the Corrin heater as their
// status and configuration reads take them: one query's reply read into its
// record, field by field from a fixed character.
//
// Input: one byte that picks the read (Tamber status, Tamber configuration,
// Corrin status, Corrin configuration), one byte that picks its query, then
// the reply as received (at most the 600 characters a read takes).
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "Corrin/CorrinReplies.h"
#include "Tamber/TamberReplies.h"
#include "TolkRemote/gpib/AsciiBusController.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

template <typename Record>
void ReadReply(std::span<const ControllerQuery<Record>> queries, size_t step,
               const std::string& reply, Record& record) {
    const ControllerQuery<Record>& query = queries[step % queries.size()];
    if (query.read) query.read(reply, record);
}

template <size_t N>
void CheckText(const char (&text)[N]) {
    Check(std::memchr(text, '\0', N) != nullptr, "the identification ends in its field");
}

void CheckFinite(std::initializer_list<float> values) {
    for (float value : values) Check(std::isfinite(value), "a value read is a number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t read = input.Choice(4);
    const size_t step = input.Byte();
    const std::span<const uint8_t> bytes = input.Take(AsciiBusController::kReplyLength);
    const std::string reply(bytes.begin(), bytes.end());
    switch (read) {
        case 0: {
            CTamberStatus status;
            ReadReply(TamberStatusQueries(), step, reply, status);
            Check(status.m_nStatusType >= 0 && status.m_nStatusType <= 0xFFFF,
                  "the status type is four hexadecimal digits");
            CheckFinite({status.m_fRunClock, status.m_fFlow, status.m_fPressure,
                         status.m_fColumnTemperature});
            break;
        }
        case 1: {
            CTamberConfig config;
            ReadReply(TamberConfigQueries(), step, reply, config);
            CheckText(config.m_szIdentification);
            CheckFinite({config.m_fHighPressureLimit, config.m_fLowPressureLimit,
                         config.m_fColumnTemperatureLimit, config.m_fColumnTemperatureSetPoint});
            break;
        }
        case 2: {
            CCorrinStatus status;
            ReadReply(CorrinStatusQueries(), step, reply, status);
            CheckFinite({status.m_fMeasured, status.m_fSetPoint, status.m_fLowerLimit,
                         status.m_fUpperLimit});
            break;
        }
        default: {
            CCorrinConfig config;
            ReadReply(CorrinConfigQueries(), step, reply, config);
            CheckText(config.m_szIdentification);
            CheckFinite({config.m_fLowerLimit, config.m_fUpperLimit, config.m_fSetPoint});
            break;
        }
    }
    return 0;
}
