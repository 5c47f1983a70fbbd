/*
 * Describes the controller's reads as ordered tables, each entry pairing a query with a handler
 * that takes a value from a fixed position in the reply and stores it in the record. Handlers for
 * numbered solvents and outputs share a template whose argument is the array index. Entries of the
 * status table build on earlier ones, so its order is part of its meaning.
 */
#include "Tamber/TamberReplies.h"

#include <climits>

#include "TolkRemote/gpib/ReplyFields.h"

namespace {

// Where the value starts: after "PU,R,", "DA,R,", "TM,R,", "SP,R," and "ID,".
constexpr int kValueAt = 6;
constexpr int kClockAt = 4;
constexpr int kStatusTypeAt = 11;
// The positions fit counting from 1: "ID," has three characters and its value is at 4, "PU,R," has
// five and its value is at 6.
constexpr int kIdentificationAt = 4;
// A ready controller whose clock passed this many minutes is running.
constexpr float kRunningClock = 0.01f;

// An empty value means the reply did not parse; the field then keeps what the previous read left
// there.
template <typename Value, typename Field>
void Store(std::optional<Value> value, Field& field) {
    if (value) field = static_cast<Field>(*value);
}

// The index is one less than the number in the query: "PU,R,1" fills element 0.
template <int Solvent>
void ReadPercent(std::string_view reply, CTamberStatus& status) {
    Store(ascii_reply::Int(reply, kValueAt), status.m_nPercent[Solvent]);
}

template <int Output>
void ReadOutput(std::string_view reply, CTamberStatus& status) {
    // A parsed value other than 1 stores false, while a reply that does not parse changes nothing.
    if (auto value = ascii_reply::Int(reply, kValueAt)) status.m_bOutput[Output] = *value == 1;
}

const ControllerQuery<CTamberStatus> kStatusQueries[] = {
    {"ST,G",
     [](std::string_view reply, CTamberStatus& status) {
         // This also replaces a 1 derived from the clock on the previous pass; without it a
         // stopped controller would go on looking as if it were running.
         Store(ascii_reply::Hex4(reply, kStatusTypeAt), status.m_nStatusType);
     }},
    {"PU,R,0",
     [](std::string_view reply, CTamberStatus& status) {
         // The reply is in hundredths: 150 becomes 1.5 mL/min.
         if (auto value = ascii_reply::Int(reply, kValueAt)) status.m_fFlow = *value / 100.0f;
     }},
    {"CL,A,1", nullptr},
    {"CL,R",
     [](std::string_view reply, CTamberStatus& status) {
         // Falls back to 0 instead of keeping the old time, because a stale clock would make a
         // ready controller look as if it were running.
         status.m_fRunClock = ascii_reply::Float(reply, kClockAt).value_or(0.0f);
         // Only type 0 is raised to 1, so an alarm type survives a moving clock. A clock of 0.02
         // counts as running, 0.00 does not.
         if (status.m_nStatusType == 0 && status.m_fRunClock > kRunningClock) {
             status.m_nStatusType = 1;
         }
     }},
    {"PU,R,1", ReadPercent<0>},
    {"PU,R,2", ReadPercent<1>},
    {"PU,R,3", ReadPercent<2>},
    {"PU,R,4", ReadPercent<3>},
    {"DA,R,2",
     [](std::string_view reply, CTamberStatus& status) {
         Store(ascii_reply::Float(reply, kValueAt), status.m_fPressure);
     }},
    {"TM,R",
     [](std::string_view reply, CTamberStatus& status) {
         Store(ascii_reply::Float(reply, kValueAt), status.m_fColumnTemperature);
     }},
    {"SP,R",
     [](std::string_view reply, CTamberStatus& status) {
         auto sparge = ascii_reply::IntAndFourFlags(reply, kValueAt);
         // Rate and flags come from one reply, so they are updated together or not at all. The
         // limits below are tested before multiplying because signed overflow is undefined: 2
         // gives 120, while 35791395 gives INT_MAX.
         if (!sparge) return;
         // The status holds the reply times 60; no reply overflows it.
         status.m_nSpargeRate = sparge->value > INT_MAX / 60   ? INT_MAX
                                : sparge->value < INT_MIN / 60 ? INT_MIN
                                                               : sparge->value * 60;
         for (int i = 0; i < 4; ++i) status.m_bSparge[i] = sparge->flags[i] == 'Y';
     }},
    {"PU,R,11", ReadOutput<0>},
    {"PU,R,12", ReadOutput<1>},
    {"PU,R,13", ReadOutput<2>},
    {"PU,R,14", ReadOutput<3>},
};

const ControllerQuery<CTamberConfig> kConfigQueries[] = {
    {"ID",
     [](std::string_view reply, CTamberConfig& config) {
         // The array's size goes along as the bound for the copied word.
         ascii_reply::WordInto(reply, kIdentificationAt, config.m_szIdentification,
                               sizeof config.m_szIdentification);
     }},
    {"PU,R,10",
     [](std::string_view reply, CTamberConfig& config) {
         Store(ascii_reply::Int(reply, kValueAt), config.m_nParameter10);
     }},
    {"TM,R",
     [](std::string_view reply, CTamberConfig& config) {
         // The status table sends the same query for the temperature; here only the sign counts:
         // 25 means a heater, -1 means none.
         if (auto value = ascii_reply::Float(reply, kValueAt)) {
             config.m_bHeaterPresent = *value >= 0;
         }
     }},
    {"PU,R,7",
     [](std::string_view reply, CTamberConfig& config) {
         Store(ascii_reply::Float(reply, kValueAt), config.m_fHighPressureLimit);
     }},
    {"PU,R,8",
     [](std::string_view reply, CTamberConfig& config) {
         Store(ascii_reply::Float(reply, kValueAt), config.m_fLowPressureLimit);
     }},
    {"PU,R,5",
     [](std::string_view reply, CTamberConfig& config) {
         Store(ascii_reply::Float(reply, kValueAt), config.m_fColumnTemperatureLimit);
     }},
    {"PU,R,6",
     [](std::string_view reply, CTamberConfig& config) {
         Store(ascii_reply::Float(reply, kValueAt), config.m_fColumnTemperatureSetPoint);
     }},
    {"PU,R,9",
     [](std::string_view reply, CTamberConfig& config) {
         Store(ascii_reply::Int(reply, kValueAt), config.m_nParameter9);
     }},
};

}  // namespace

// The span views a constant array of static lifetime, so callers may keep it, and its length
// follows the table when entries are added.
std::span<const ControllerQuery<CTamberStatus>> TamberStatusQueries() {
    return kStatusQueries;
}

std::span<const ControllerQuery<CTamberConfig>> TamberConfigQueries() {
    return kConfigQueries;
}
