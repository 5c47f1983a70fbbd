// The record into which an instrument's data reply is decoded, with one
// channel description per data channel. A derived record creates the
// channels (SetupChannels) and decodes data replies into them.
//
// Every per-channel operation takes a channel index and does nothing (or
// answers its stated default) for an index below 0, not below NumChannels(),
// or of a channel not created; where said, -1 means every channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/packets/CommandData.h"
#include "TolkCommon/packets/PeriodicDataChannel.h"

class PeriodicData : public CommandData {
public:
    static constexpr int kAllChannels = -1;

    PeriodicData(const PeriodicData&) = delete;
    PeriodicData& operator=(const PeriodicData&) = delete;

    virtual void SetupChannels(int /*countA*/, int /*countB*/) {}
    virtual void Reset() {}
    // The first channel, whatever the index; null while there is none.
    virtual PeriodicDataChannel* ActiveChannel(int channel);

    // The sum of the two channel counts, modulo 256.
    int NumChannels() const { return (m_byChannelCountA + m_byChannelCountB) & 0xFF; }

    // Type 1: header byte and header length 0 and the two labels. Labels are
    // cut to 20 UTF-16 code units; an 8-bit text is UTF-8.
    void InitHeader(const char16_t* label1, const char16_t* label2, int channel);
    void InitHeader(const std::string& label1, const std::string& label2, int channel);
    // Types 3 and 4: the same with the third label.
    void InitHeader(const char16_t* label1, const char16_t* label2, const char16_t* label3,
                    int channel);
    void InitHeader(const std::string& label1, const std::string& label2, const std::string& label3,
                    int channel);

    // Type 1: marks the rate set and stores it as points per minute.
    void SetSamplingRatePPS(float pointsPerSecond, int channel);
    // Type 1: the stored rate per minute, as an integer, divided by 60; else 1.
    int GetSamplingRatePPS(int channel);
    // -1: every channel.
    void SetXLimits(float minimum, float maximum, int channel);
    // Types 3 and 4 only; -1: every such channel.
    void SetZLimits(float minimum, float maximum, int channel);
    // Types 3 and 4. Third-axis values held for another count are dropped.
    void SetZSamplingInterval(float interval, int count, int channel);
    // Type 3 and a count of 1 to 65535: the count and a copy of the values
    // (none for a null pointer).
    void SetZValues(const float* values, unsigned int count, int channel);
    // Stores the block's length and pointer; the block is not copied and
    // must outlive the channel's use of it.
    void SetOpaqueDataXml(uint16_t bytes, const char16_t* xml, int channel);
    bool Is3D(int channel);
    bool Is3D();
    // The largest data block of `points` points (rounded, half up): 4 bytes
    // per float, FloatsPerPoint() floats per point for types 1 and 4, one
    // more for type 3, nothing for type 2.
    unsigned int MaxDataBytes(float points, int channel);
    // The largest over all channels.
    unsigned int MaxDataBytes(float points);
    // -1: every channel.
    void HeaderSent(bool sent, int channel);

    std::vector<std::unique_ptr<PeriodicDataChannel>> m_Channels;
    uint8_t m_byChannelCountA;
    uint8_t m_byChannelCountB;

protected:
    explicit PeriodicData(int countA = 1, int countB = 0);

private:
    PeriodicDataChannel* Channel(int channel);
    template <typename Action>
    void ForChannels(int channel, Action action);
};
