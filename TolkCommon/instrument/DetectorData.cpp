// A detector's channels: their files and handing them to the host.
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "Platform/com/Exceptions.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/channels/ChannelTransfer.h"
#include "TolkCommon/instrument/DetectorInstrument.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"

namespace {

bool AllDigits(std::string_view text) {
    // The search finds no other character in an empty text either, so emptiness is checked
    // separately; a name without a channel number must not match.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<prefix><channel>-<HHMMSS>.dat", the name SetupDataFiles gives a file.
bool IsDataFileOf(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kSuffix = ".dat";
    constexpr size_t kTimeDigits = 6;
    // The prefix ends in a dash, which ".dat" does not contain, so the two matches cannot overlap
    // and both removals below stay within the name.
    if (!name.starts_with(prefix) || !name.ends_with(kSuffix)) return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(kSuffix.size());
    // With the prefix "Det-", "Det-12-093015.dat" leaves "12-093015" and matches.
    // "Det-B-0-093015.dat" leaves "B-0-093015", and "B" is not a number, so a file of another
    // configuration is not taken for one of this.
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view time = name.substr(dash + 1);
    return AllDigits(name.substr(0, dash)) && time.size() == kTimeDigits && AllDigits(time);
}

// The file names of a configuration begin with its name, cut free of
// anything that would leave the folder.
std::string DataFilePrefix(const std::string& configuration) {
    // Making and removing files both use this prefix, so they agree on the names. The dash keeps
    // "Det" from matching files of "Det2".
    return tolk::SanitizeName(configuration) + "-";
}

}  // namespace

void CDetectorInstrument::SetNumberOfChannels(int count) {
    // A negative count becomes 0. The vector is kept at the same length because SetupDataFiles
    // indexes it by the count. Added slots stay null until that method fills them.
    m_nChannelCount = std::max(count, 0);
    m_Channels.resize(static_cast<size_t>(m_nChannelCount));
}

CInstrumentChannelData* CDetectorInstrument::Channel(int index) {
    // Null is also the answer for a valid index whose slot is still empty, so callers check the
    // result in both cases.
    if (index < 0 || static_cast<size_t>(index) >= m_Channels.size()) return nullptr;
    return m_Channels[static_cast<size_t>(index)].get();
}

int CDetectorInstrument::DataStartDelay(int ms) {
    // Zero is a value to store; a negative argument only asks for the current one.
    if (ms >= 0) m_nStartDelay = ms;
    return m_nStartDelay;
}

int CDetectorInstrument::Connect(const std::string& configuration, CommType type, int flags,
                                 CConnection* /*custom*/) {
    DiagnosticLog(DiagDebug, "DEBUG", "Connect( %.30s )", configuration.c_str());
    const int result = CInstrument::Connect(configuration, type, flags, nullptr);
    // Files are touched only after a successful connection. Leftovers are removed by name pattern
    // before the channels get their new paths.
    if (result == 0) {
        RemoveTemporaryDataFiles(configuration);
        SetupDataFiles(configuration);
    }
    return result;
}

void CDetectorInstrument::SetupDataFiles(const std::string& configuration) {
    std::string folder;
    if (!GetHalvorTempPath(folder)) return;
    // Taken once, so that all channels of one connection carry the same time in their names.
    const std::string time = ChannelFileTime();
    const std::string prefix = DataFilePrefix(configuration);
    for (int i = 0; i < m_nChannelCount; ++i) {
        auto channel = std::make_unique<CInstrumentChannelData>();
        channel->FilePath() =
            tolk::JoinPath(folder, tolk::Format("%s%d-%s.dat", prefix.c_str(), i, time.c_str()));
        DiagnosticLog(DiagDebug, "DEBUG", "File %d: %s", i + 1, channel->FilePath().c_str());
        // Replaces and destroys the channel object of an earlier connection.
        m_Channels[static_cast<size_t>(i)] = std::move(channel);
    }
}

void CDetectorInstrument::RemoveTemporaryDataFiles(const std::string& configuration) {
    std::string folder;
    if (!GetHalvorTempPath(folder)) return;
    const std::string prefix = DataFilePrefix(configuration);
    namespace fs = std::filesystem;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range, and a file that
    // cannot be removed is left in place.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && IsDataFileOf(entry.path().filename().string(), prefix))
            fs::remove(entry.path(), error);
    }
}

int CDetectorInstrument::GetData(int channel, unsigned int size, unsigned char* buffer) {
    DiagnosticLog(DiagDebug, "DEBUG", "CDetectorInstrument::GetData( chan %d )", channel);
    // The result is -1 for a channel out of range or without an active description, and 0 for an
    // empty slot or after an exception. Otherwise it is what the header or the read gave.
    if (channel < 0 || channel >= static_cast<int>(m_Channels.size())) return -1;
    CInstrumentChannelData* file = Channel(channel);
    if (!file) {
        DiagnosticLog(DiagError, "Error", "NULL channel data pointer!");
        return 0;
    }
    int result = -1;
    try {
        PeriodicData* data = CurrentData();
        if (PeriodicDataChannel* description = data ? data->ActiveChannel(channel) : nullptr) {
            // The header and the data go out in separate calls: until the header is marked as
            // sent, no bytes of the file are read.
            if (!description->HeaderWasSent()) {
                result = SendChannelHeader(*description, size, buffer);
            } else {
                result = ReadChannelBytes(*file, size, buffer);
                if (result > 0) {
                    // Bytes become points by way of 4-byte floats: 48 bytes at 2 floats per point
                    // are 48 / 4 / 2 = 6 points. A count of 0 floats is taken as 1 to avoid
                    // dividing by zero.
                    description->PointsReturned() +=
                        result / 4 / std::max(description->FloatsPerPoint(), 1);
                }
                if (result >= 0) {
                    DiagnosticLog(DiagDebug, "DEBUG", "GETDATA: %d bytes read on ch %d", result,
                                  channel);
                }
            }
        }
    } catch (const CFileException& e) {
        DiagnosticLog(DiagError, "Exception", "File exception: %d", e.m_cause);
        result = 0;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in GetData");
        result = 0;
    }
    DiagnosticLog(DiagDebug, "DEBUG", "CDetectorInstrument::GetData returns %d (total %d of %d)",
                  result, file->BytesReturned(), file->GetByteLimit());
    return result;
}
