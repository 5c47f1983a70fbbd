// An instrument that records selected status values (pressure, for example)
// as data channels for the host. The channel files are the status channels
// of the instrument's connection, numbered in the order the connection made
// them; the instrument enables some of them for a run, and the host reads
// each enabled channel by its position: first its header, then its data in
// blocks.
//
// The driver appends the values of each status read with AppendStatusData.
// Like every instrument it takes no lock of its own; each channel file has
// its lock (5-s waits), so data appended on one thread may be read on another.
#pragma once

#include <memory>
#include <string>

#include "TolkCommon/instrument/Instrument.h"

class CStatusChannelInstrument : public CInstrument {
public:
    ~CStatusChannelInstrument() override;
    CStatusChannelInstrument(const CStatusChannelInstrument&) = delete;
    CStatusChannelInstrument& operator=(const CStatusChannelInstrument&) = delete;

    // Marks the channel as one carrying a pressure (ignored out of range).
    void SetPressureChannel(int channel);
    // Points per second of one channel, or of every channel for an index out
    // of range.
    void SetSamplingRate(int channel, unsigned int rate);
    void ClearEnabledChannels();
    // Sets the pre-inject mode of the connection's channel and empties its
    // file; with `enable`, appends the channel to the enabled ones (a channel
    // number outside the channel count, one already enabled, or one beyond a
    // full list is not appended).
    void EnableChannel(int channel, bool enable, bool preInject);
    bool IsChannelEnabled(int channel) const { return GetChannelIndex(channel) != -1; }
    int GetEnabledStatusChannelCount() const { return m_nEnabledCount; }
    // The connection's status channel with that number; null without a
    // connection or out of range.
    std::shared_ptr<CInstrumentChannelData> GetStatusChannel(int channel);
    float NormalizePressureValue(float value) const { return value / m_fPressureFactor; }

    // Rereads the pressure unit, empties every status channel's file and
    // marks every channel header of the data record as not sent.
    bool BeginDataCollection() override;
    bool StopDataCollection(bool) override { return true; }
    // For every channel number i with *counts[i] above 0: appends the values
    // at values[i] to the channel's file (pressure channels multiplied by the
    // pressure factor) and dumps them under the file's name. Null entries and
    // channels the connection does not have are skipped.
    void AppendStatusData(unsigned long** counts, float** values);
    // Every enabled channel the connection has is complete (and, unless the
    // instrument is simulated, read to its end).
    bool IsDataUploadComplete();
    // The block of the channel enabled at `position`: its header first, then
    // its data (at most `size` bytes; a simulated instrument makes up the
    // data). The byte count; 0 when the connection lacks the channel or on a
    // file error; -1 without the data record's channel description, when the
    // channel's lock is not obtained or the buffer cannot hold the header.
    int GetData(int position, unsigned int size, unsigned char* buffer) override;

protected:
    CStatusChannelInstrument(InstrumentCommands* commands, const std::string& name,
                             int channelCount);

    // The channel enabled at `position`, -1 out of range.
    int GetChannelType(int position) const;
    // The position of an enabled channel, -1 when it is not enabled.
    int GetChannelIndex(int channel) const;

    std::unique_ptr<int[]> m_pEnabledChannels;
    std::unique_ptr<unsigned int[]> m_pSamplingRates;
    std::unique_ptr<bool[]> m_pIsPressureChannel;
    int m_nChannelCount;
    int m_nEnabledCount = 0;
    std::string m_strPressureUnit;
    float m_fPressureFactor = 1.0f;
    int m_nPressurePrecision = 0;

private:
    bool InRange(int channel) const { return channel >= 0 && channel < m_nChannelCount; }
    void ReadPressureUnits();
    // A simulated block: twice the channel's rate of random values between 0
    // and 1 (as many as fit `size`), also appended to the channel's file.
    int SimulatedData(int channel, CInstrumentChannelData& file, unsigned int size,
                      unsigned char* buffer);
};
