/*
 * Pairs each query text with a function that parses its reply into one record field, in two static
 * tables handed out as spans. The field is a template argument, so one parser per record serves
 * its temperatures and a table row only names the target.
 */
#include "Corrin/CorrinReplies.h"

#include "TolkRemote/gpib/ReplyFields.h"

namespace {

// Positions count from one: "PA,Q,Z1M" takes eight characters, so the value of "PA,Q,Z1M452"
// starts at 9.
constexpr int kValueAt = 9;
constexpr int kIdentificationAt = 4;

// A status value: "%d" tenths.
template <float CCorrinStatus::*Field>
void ReadStatus(std::string_view reply, CCorrinStatus& status) {
    // The float divisor keeps the fraction; dividing by an integer would make 452 into 45.
    if (auto tenths = ascii_reply::Int(reply, kValueAt)) status.*Field = *tenths / 10.0f;
}

// A configuration value: "%f" tenths.
template <float CCorrinConfig::*Field>
void ReadConfig(std::string_view reply, CCorrinConfig& config) {
    if (auto tenths = ascii_reply::Float(reply, kValueAt)) config.*Field = *tenths / 10.0f;
}

const ControllerQuery<CCorrinStatus> kStatusQueries[] = {
    {"PA,Q,Z1M", ReadStatus<&CCorrinStatus::m_fMeasured>},
    {"PA,Q,Z1S", ReadStatus<&CCorrinStatus::m_fSetPoint>},
    {"PA,Q,Z1U", ReadStatus<&CCorrinStatus::m_fLowerLimit>},
    {"PA,Q,Z1O", ReadStatus<&CCorrinStatus::m_fUpperLimit>},
};

const ControllerQuery<CCorrinConfig> kConfigQueries[] = {
    {"ID",
     [](std::string_view reply, CCorrinConfig& config) {
         ascii_reply::WordInto(reply, kIdentificationAt, config.m_szIdentification,
                               sizeof config.m_szIdentification);
     }},
    {"PA,Q,Z1U", ReadConfig<&CCorrinConfig::m_fLowerLimit>},
    {"PA,Q,Z1O", ReadConfig<&CCorrinConfig::m_fUpperLimit>},
    {"PA,Q,Z1S", ReadConfig<&CCorrinConfig::m_fSetPoint>},
};

}  // namespace

std::span<const ControllerQuery<CCorrinStatus>> CorrinStatusQueries() {
    return kStatusQueries;
}

std::span<const ControllerQuery<CCorrinConfig>> CorrinConfigQueries() {
    return kConfigQueries;
}
