/*
 * Records status values in one file per channel and hands them to the host block by block. Two
 * numberings meet here: AppendStatusData works with channel numbers, while GetData takes a
 * position in the list that EnableChannel fills, and GetChannelType translates one to the other.
 * BeginDataCollection empties the files and clears the header marks, so the next GetData for a
 * position starts with the header again. The sampling rates and pressure flags are indexed by
 * channel number, never by position.
 */
#include "TolkCommon/instrument/StatusChannelInstrument.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/com/Exceptions.h"
#include "TolkCommon/channels/ChannelTransfer.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

constexpr unsigned int kValueBytes = sizeof(float);

}  // namespace

CStatusChannelInstrument::CStatusChannelInstrument(InstrumentCommands* commands,
                                                   const std::string& name, int channelCount)
    : CInstrument(commands, name), m_nChannelCount(std::max(channelCount, 0)) {
    // The count was clamped to 0 or more, so a negative argument gives empty arrays and InRange
    // then rejects every channel.
    const auto count = static_cast<size_t>(m_nChannelCount);
    m_pEnabledChannels = std::make_unique<int[]>(count);
    m_pSamplingRates = std::make_unique<unsigned int[]>(count);
    // make_unique zero-initializes the array, so no channel counts as a pressure channel until
    // SetPressureChannel marks it.
    m_pIsPressureChannel = std::make_unique<bool[]>(count);
    std::fill_n(m_pEnabledChannels.get(), count, -1);
    std::fill_n(m_pSamplingRates.get(), count, 1u);
    ReadPressureUnits();
}

CStatusChannelInstrument::~CStatusChannelInstrument() = default;

void CStatusChannelInstrument::ReadPressureUnits() {
    GetRegistryPressureUnits(m_strPressureUnit, &m_fPressureFactor, &m_nPressurePrecision);
}

void CStatusChannelInstrument::SetPressureChannel(int channel) {
    if (InRange(channel)) m_pIsPressureChannel[channel] = true;
}

void CStatusChannelInstrument::SetSamplingRate(int channel, unsigned int rate) {
    if (InRange(channel)) {
        m_pSamplingRates[channel] = rate;
    } else {
        std::fill_n(m_pSamplingRates.get(), m_nChannelCount, rate);
    }
}

int CStatusChannelInstrument::GetChannelType(int position) const {
    return InRange(position) ? m_pEnabledChannels[position] : -1;
}

int CStatusChannelInstrument::GetChannelIndex(int channel) const {
    // Enabled channels are packed at the front of the array, so the search ends at
    // m_nEnabledCount; the slots behind it hold -1.
    for (int position = 0; position < m_nEnabledCount; ++position) {
        if (m_pEnabledChannels[position] == channel) return position;
    }
    return -1;
}

void CStatusChannelInstrument::ClearEnabledChannels() {
    std::fill_n(m_pEnabledChannels.get(), m_nChannelCount, -1);
    m_nEnabledCount = 0;
}

void CStatusChannelInstrument::EnableChannel(int channel, bool enable, bool preInject) {
    try {
        // This part runs whatever enable says, so a call with enable false still empties the
        // channel's file. An exception here is only logged, and the channel can still join the
        // list below.
        if (auto file = GetStatusChannel(channel)) {
            file->AcquirePreInject(preInject);
            file->ResetFile();
        }
    } catch (const std::exception&) {
        DiagnosticLog(DiagError, "Exception", "Exception in EnableChannel");
    }
    // A channel number outside the arrays, or one listed twice, would make
    // the host read the wrong rate or split one channel's data.
    if (!enable || !InRange(channel) || IsChannelEnabled(channel)) return;
    // The order of calls sets the positions: with four channels, enabling 2 and then 0 gives 2, 0,
    // -1, -1, so the host reads channel 2 at position 0.
    if (m_nEnabledCount < m_nChannelCount) m_pEnabledChannels[m_nEnabledCount++] = channel;
}

std::shared_ptr<CInstrumentChannelData> CStatusChannelInstrument::GetStatusChannel(int channel) {
    CConnection* connection = GetConnection();
    if (!connection || channel < 0 || channel >= connection->StatusChannelCount()) return nullptr;
    try {
        return connection->StatusChannel(channel);
    } catch (const CInvalidArgException&) {
        return nullptr;  // the list shrank meanwhile
    }
}

bool CStatusChannelInstrument::BeginDataCollection() {
    try {
        ReadPressureUnits();
        if (CConnection* connection = GetConnection()) {
            for (int i = 0; i < connection->StatusChannelCount(); ++i) {
                connection->StatusChannel(i)->ResetFile();
            }
        }
        // Reached only when every file was reset; an exception before it leaves the header marks
        // as they were and returns false.
        if (PeriodicData* data = CurrentData()) data->HeaderSent(false, PeriodicData::kAllChannels);
        return true;
    } catch (const std::exception&) {
        DiagnosticLog(DiagError, "Exception", "Exception in BeginDataCollection");
        return false;
    }
}

void CStatusChannelInstrument::AppendStatusData(unsigned long** counts, float** values) {
    if (!counts || !values) return;
    try {
        for (int channel = 0; channel < m_nChannelCount; ++channel) {
            if (!counts[channel] || *counts[channel] == 0 || !values[channel]) continue;
            auto file = GetStatusChannel(channel);
            if (!file) continue;
            // The values are copied first, so the pressure factor changes only the block and the
            // caller's array keeps its readings.
            std::vector<float> block(values[channel], values[channel] + *counts[channel]);
            if (m_pIsPressureChannel[channel]) {
                for (float& value : block) value *= m_fPressureFactor;
            }
            // AppendData takes bytes, while the dump below takes a number of values: three
            // readings are 12 bytes here and 3 there.
            file->AppendData(block.data(), static_cast<int>(block.size() * kValueBytes));
            const std::string name = std::filesystem::path(file->FilePath()).filename().string();
            DumpDataBuffer(block.data(), static_cast<int32_t>(block.size()), name.c_str());
        }
    } catch (const std::exception&) {
        DiagnosticLog(DiagError, "Exception", "Exception in AppendStatusData");
    }
}

bool CStatusChannelInstrument::IsDataUploadComplete() {
    try {
        // Channels the connection lacks are skipped, so with nothing enabled, or no connection,
        // the answer is true.
        for (int position = 0; position < m_nEnabledCount; ++position) {
            auto file = GetStatusChannel(GetChannelType(position));
            if (file && !file->IsCompleted(!IsFakeInstrument())) return false;
        }
    } catch (const std::exception&) {
        DiagnosticLog(DiagError, "Exception", "Exception in IsDataUploadComplete");
        return false;
    }
    DiagnosticLog(DiagDebug, "Data", "Data upload is complete");
    return true;
}

int CStatusChannelInstrument::GetData(int position, unsigned int size, unsigned char* buffer) {
    DiagnosticLog(DiagDebug, "Debug", "CMarvikInstrComms::GetData( chan %d )", position);
    try {
        PeriodicData* data = CurrentData();
        PeriodicDataChannel* description = data ? data->ActiveChannel(position) : nullptr;
        const int channel = GetChannelType(position);
        auto file = GetStatusChannel(channel);
        // This test also guards the array accesses below: a position out of range gives channel
        // -1, for which GetStatusChannel returns null, and every channel in the enabled list is a
        // valid index into m_pSamplingRates.
        if (!file) {
            DiagnosticLog(DiagDebug, "GetData", "NULL channel data pointer!");
            return 0;
        }
        if (!description) return -1;
        if (!description->HeaderWasSent()) {
            // The stored rate is in points per second and the description gets it times 60, so 2
            // becomes 120. It is set before the header goes out, while the channel's header is
            // still marked as not sent.
            description->m_fSamplingRate = static_cast<float>(m_pSamplingRates[channel]) * 60;
            // This call returns the header alone; data follow on a later call that finds the
            // header marked as sent.
            return SendChannelHeader(*description, size, buffer);
        }
        if (IsFakeInstrument()) return SimulatedData(channel, *file, size, buffer);
        const int count = ReadChannelBytes(*file, size, buffer);
        if (count >= 0) {
            DiagnosticLog(DiagDebug, "Debug", "GETDATA: %d bytes read on ch %d", count, position);
        }
        return count;
    } catch (const CFileException& e) {
        DiagnosticLog(DiagDebug, "GetData", "File exception: %d", e.m_cause);
        return 0;
    } catch (...) {
        DiagnosticLog(DiagDebug, "GetData", "Exception thrown");
        return 0;
    }
}

int CStatusChannelInstrument::SimulatedData(int channel, CInstrumentChannelData& file,
                                            unsigned int size, unsigned char* buffer) {
    if (!buffer) return 0;
    // The object's address is added to the time in seconds, so instruments asked within the same
    // second normally start from different seeds.
    const auto seed =
        static_cast<uint64_t>(std::chrono::system_clock::to_time_t(tolk::GetClock().WallNow()) +
                              reinterpret_cast<uintptr_t>(this));
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(seed));
    std::uniform_real_distribution<float> between(0.0f, 1.0f);
    // Widened to 64 bits before doubling, so a large rate cannot wrap around.
    const uint64_t wanted = uint64_t{m_pSamplingRates[channel]} * 2;
    // Only whole values are made: with rate 5 and size 30, ten are wanted but 30 / 4 allows seven,
    // so 28 bytes are returned.
    std::vector<float> block(std::min<uint64_t>(wanted, size / kValueBytes));
    for (float& value : block) value = between(generator);
    const auto bytes = static_cast<int>(block.size() * kValueBytes);
    std::copy_n(reinterpret_cast<const unsigned char*>(block.data()), bytes, buffer);
    file.AppendData(block.data(), bytes);
    return bytes;
}
