/*
 * Decides whether one of this computer's connections shares the first two address bytes with the
 * instrument DHCP server. Run first reads the stored state, which may end the check early, then
 * lists the connections, reads the server address, compares them and stores the current local time
 * for the next call. The stored text links the runs: LocalTimeText writes the format that
 * CheckedRecently parses, so the two must change together. CInstrument::CheckForLANConflict is a
 * thin entry that makes both outputs optional.
 */
#include "TolkCommon/network/LanConflictCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "Platform/clock/Clock.h"
#include "Platform/com/ComError.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/IpAddress.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/network/DHCPServerInfo.h"
#include "TolkCommon/network/NetworkAdapters.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

const char kStateKey[] = "Software\\Halvor\\Instruments\\Scanned Instruments";
const char kStateValue[] = "CheckServerAddress";
constexpr unsigned int kLastRepresentableYear = 3000;

std::time_t Now() {
    return std::chrono::system_clock::to_time_t(tolk::GetClock().WallNow());
}

std::string LocalTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The stored local time as calendar time; days past the month's end carry
// into the next month. Throws for a time that cannot be represented.
std::time_t StoredTime(unsigned int year, unsigned int month, unsigned int day, unsigned int hour,
                       unsigned int minute) {
    // The parser admits four-digit years, so 3001 to 9999 reach this test and throw here.
    if (year > kLastRepresentableYear)
        throw ComError(E_INVALIDARG, "stored check time out of range");
    std::tm local{};
    // std::tm counts years from 1900 and months from 0. For example, 2024-02-31 becomes year 124,
    // month 1, day 31, which mktime turns into 2 March 2024.
    local.tm_year = static_cast<int>(year) - 1900;
    local.tm_mon = static_cast<int>(month) - 1;
    local.tm_mday = static_cast<int>(day);
    local.tm_hour = static_cast<int>(hour);
    local.tm_min = static_cast<int>(minute);
    // A negative value lets mktime work out whether daylight saving time applies, since the stored
    // text does not say.
    local.tm_isdst = -1;
    std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1))
        throw ComError(E_INVALIDARG, "stored check time out of range");
    return time;
}

// Whether the state holds the time of a check less than two hours ago.
bool CheckedRecently(const std::string& state) {
    unsigned int year, month, day, hour, minute;
    // All five numbers must be read. The default "1" yields only one, so it counts as no earlier
    // run and the check goes ahead.
    if (std::sscanf(state.c_str(), "%4u-%02u-%02u %02u:%02u", &year, &month, &day, &hour,
                    &minute) != 5)
        return false;
    // Values outside these ranges also count as no earlier run, so they never reach StoredTime.
    if (year <= 2007 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
        return false;
    // With 10:00 stored, 11:59 gives 7140 seconds and is recent; 12:00 gives 7200 and is not. A
    // future time gives a negative difference, which is below the limit too.
    return Now() - StoredTime(year, month, day, hour, minute) < LanConflictCheck::kPeriodSeconds;
}

}  // namespace

std::vector<LanConnection> ListLanConnections() {
    std::vector<LanConnection> connections;
    NetworkAdapterConfigurations configurations;
    for (int i = 0; i < configurations.Count(); ++i)
        connections.push_back({configurations[i].m_strSettingID, configurations[i].m_strIPAddress});
    return connections;
}

LanConflictCheck::LanConflictCheck(LanConnectionLister connections)
    : m_connections(std::move(connections)) {}

bool LanConflictCheck::Run(std::string& serverAddress, std::string& connectionName) const {
    serverAddress.clear();
    connectionName.clear();
    std::string state = GetRegistryString(kStateKey, kStateValue, "1", 1);
    if (state == "0" || CheckedRecently(state)) return false;

    std::vector<LanConnection> connections = m_connections();
    if (connections.size() > kMostConnections) connections.resize(kMostConnections);
    serverAddress = HDHCPServerInfo().m_strServerAddress;

    unsigned int first = 0, second = 0;
    bool conflict = false;
    if (!connections.empty() && IsValidIPAddress(serverAddress, &first, &second)) {
        std::string prefix = tolk::Format("%u.%u.", first, second);
        auto found =
            std::find_if(connections.begin(), connections.end(), [&](const LanConnection& c) {
                return c.address != serverAddress && c.address.starts_with(prefix);
            });
        if (found != connections.end()) {
            connectionName = found->name;
            conflict = true;
        }
    }
    // Stored whether or not a conflict was found, so a run without a result also starts the
    // waiting period.
    SetRegistryString(kStateKey, kStateValue, LocalTimeText(Now()));
    return conflict;
}

bool CInstrument::CheckForLANConflict(std::string* serverAddress, std::string* connectionName) {
    std::string server;
    std::string name;
    // A null output is pointed at a local string, because Run takes references and writes to both.
    if (!serverAddress) serverAddress = &server;
    if (!connectionName) connectionName = &name;
    return LanConflictCheck().Run(*serverAddress, *connectionName);
}
