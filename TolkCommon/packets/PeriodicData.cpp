/*
 * Describes an instrument's data channels and answers questions about them. An index is resolved
 * through Channel, or through ForChannels where -1 selects all channels, and operations tied to a
 * data type leave other channels unchanged. The UTF-8 label functions convert their texts and
 * forward to the UTF-16 ones. The channel objects are not created here, so the channel counts and
 * m_Channels can disagree, and lookups check both.
 */
#include "TolkCommon/packets/PeriodicData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/text/Utf.h"

namespace {

constexpr size_t kLabelMaxUnits = PeriodicDataChannel::kLabelUnits - 1;

// Units after the terminator keep their old content.
void CopyLabel(char16_t (&label)[PeriodicDataChannel::kLabelUnits], std::u16string_view text) {
    size_t units = std::min(text.size(), kLabelMaxUnits);
    // 0xD800 to 0xDBFF is the first half of a surrogate pair. If the cut falls right after one, it
    // is dropped too, since half a pair is no character: with room for 20 units and a pair in
    // units 20 and 21, 19 are kept.
    bool splitsPair =
        units > 0 && units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF;
    if (splitsPair) --units;
    std::copy_n(text.begin(), units, label);
    label[units] = 0;
}

// Null reads as empty text, because a string view must not be built from a null pointer.
std::u16string_view View(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool HasRate(const PeriodicDataChannel& c) {
    return c.m_byDataType == InstrData2DSampled;
}

}  // namespace

// Leaves m_Channels empty, so per-channel operations have no effect until a derived record fills
// it.
PeriodicData::PeriodicData(int countA, int countB)
    : m_byChannelCountA(static_cast<uint8_t>(countA)),
      m_byChannelCountB(static_cast<uint8_t>(countB)) {}

PeriodicDataChannel* PeriodicData::Channel(int channel) {
    if (channel < 0 || channel >= NumChannels()) return nullptr;
    auto index = static_cast<size_t>(channel);
    // The vector may be shorter than the counts say or hold null entries; both give null.
    return index < m_Channels.size() ? m_Channels[index].get() : nullptr;
}

template <typename Action>
void PeriodicData::ForChannels(int channel, Action action) {
    // Other negative indexes end up in Channel and select nothing.
    if (channel != kAllChannels) {
        if (PeriodicDataChannel* one = Channel(channel)) action(*one);
        return;
    }
    for (int i = 0; i < NumChannels(); ++i) {
        if (PeriodicDataChannel* each = Channel(i)) action(*each);
    }
}

PeriodicDataChannel* PeriodicData::ActiveChannel(int /*channel*/) {
    return m_Channels.empty() ? nullptr : m_Channels.front().get();
}

void PeriodicData::InitHeader(const char16_t* label1, const char16_t* label2, int channel) {
    PeriodicDataChannel* c = Channel(channel);
    if (!c || !HasRate(*c)) return;
    c->m_wHeaderBytes = 0;
    c->m_byHeaderByte = 0;
    CopyLabel(c->m_szLabel1, View(label1));
    CopyLabel(c->m_szLabel2, View(label2));
}

void PeriodicData::InitHeader(const std::string& label1, const std::string& label2, int channel) {
    // The converted strings live until the call returns, long enough because CopyLabel copies
    // them. A NUL inside a label ends it there.
    InitHeader(tolk::Utf8ToUtf16(label1).c_str(), tolk::Utf8ToUtf16(label2).c_str(), channel);
}

void PeriodicData::InitHeader(const char16_t* label1, const char16_t* label2,
                              const char16_t* label3, int channel) {
    PeriodicDataChannel* c = Channel(channel);
    if (!c || !c->Is3D()) return;
    c->m_wHeaderBytes = 0;
    c->m_byHeaderByte = 0;
    CopyLabel(c->m_szLabel1, View(label1));
    CopyLabel(c->m_szLabel2, View(label2));
    CopyLabel(c->m_szLabel3, View(label3));
}

void PeriodicData::InitHeader(const std::string& label1, const std::string& label2,
                              const std::string& label3, int channel) {
    InitHeader(tolk::Utf8ToUtf16(label1).c_str(), tolk::Utf8ToUtf16(label2).c_str(),
               tolk::Utf8ToUtf16(label3).c_str(), channel);
}

void PeriodicData::SetSamplingRatePPS(float pointsPerSecond, int channel) {
    PeriodicDataChannel* c = Channel(channel);
    if (!c || !HasRate(*c)) return;
    c->m_bSamplingRateSet = 1;
    c->m_fSamplingRate = pointsPerSecond * 60;
}

int PeriodicData::GetSamplingRatePPS(int channel) {
    PeriodicDataChannel* c = Channel(channel);
    if (!c || !HasRate(*c)) return 1;
    // A rate outside the range of int (or not a number) is no rate at all.
    float perMinute = c->m_fSamplingRate;
    // Converting such a float to int would be undefined. The test is negated because comparisons
    // with a NaN are false, so a NaN also returns 0. The largest int rounds up to 2147483648 as a
    // float, which the strict comparison still excludes.
    if (!(std::fabs(perMinute) < static_cast<float>(std::numeric_limits<int>::max()))) return 0;
    // The fraction is dropped: 2.5 points per second is stored as 150 and answered as 2, and 0.5
    // is stored as 30 and answered as 0.
    return static_cast<int>(perMinute) / 60;
}

void PeriodicData::SetXLimits(float minimum, float maximum, int channel) {
    ForChannels(channel, [&](PeriodicDataChannel& c) {
        c.m_fXMin = minimum;
        c.m_fXMax = maximum;
    });
}

void PeriodicData::SetZLimits(float minimum, float maximum, int channel) {
    ForChannels(channel, [&](PeriodicDataChannel& c) {
        // Only skips this channel; a pass over all channels goes on to the next.
        if (!c.Is3D()) return;
        c.m_fZMin = minimum;
        c.m_fZMax = maximum;
    });
}

void PeriodicData::SetZSamplingInterval(float interval, int count, int channel) {
    PeriodicDataChannel* c = Channel(channel);
    if (!c || !c->Is3D()) return;
    c->m_wZCount = static_cast<uint16_t>(count);
    c->m_fZInterval = interval;
    // Values held for the same count survive a change of interval. With 100 values held, a count
    // of 50 drops them and clears the flag.
    if (c->m_ZValues.size() != c->m_wZCount) {
        c->m_ZValues.clear();
        c->m_bHasZValues = 0;
    }
}

void PeriodicData::SetZValues(const float* values, unsigned int count, int channel) {
    PeriodicDataChannel* c = Channel(channel);
    // A count above 65535 is refused, not cut to 16 bits, and a refused call changes nothing.
    if (!c || c->m_byDataType != InstrData3DSampled || count == 0 ||
        count > std::numeric_limits<uint16_t>::max()) {
        return;
    }
    c->m_wZCount = static_cast<uint16_t>(count);
    if (values) {
        c->m_ZValues.assign(values, values + count);
    } else {
        c->m_ZValues.clear();
    }
    c->m_bHasZValues = values ? 1 : 0;
}

// The length is stored as given, not measured from the text.
void PeriodicData::SetOpaqueDataXml(uint16_t bytes, const char16_t* xml, int channel) {
    if (PeriodicDataChannel* c = Channel(channel)) {
        c->m_wOpaqueXmlBytes = bytes;
        c->m_pOpaqueXml = xml;
    }
}

bool PeriodicData::Is3D(int channel) {
    PeriodicDataChannel* c = Channel(channel);
    return c && c->Is3D();
}

bool PeriodicData::Is3D() {
    bool any = false;
    ForChannels(kAllChannels, [&](PeriodicDataChannel& c) { any = any || c.Is3D(); });
    return any;
}

unsigned int PeriodicData::MaxDataBytes(float points, int channel) {
    PeriodicDataChannel* c = Channel(channel);
    if (!c) return 0;
    int floatsPerPoint = c->FloatsPerPoint();
    // The extra float is added only for this type: if FloatsPerPoint() is 2, then 100.5 points
    // round to 101 and need 101 * 4 * 3 = 1212 bytes.
    if (c->m_byDataType == InstrData3DSampled) {
        ++floatsPerPoint;
    } else if (c->m_byDataType != InstrData2DSampled && c->m_byDataType != InstrData3DLimits) {
        return 0;
    }
    double rounded = std::floor(static_cast<double>(points) + 0.5);
    double bytes = rounded * 4 * floatsPerPoint;
    // Computed in double, so that large point counts do not overflow. Zero, negative and NaN
    // results give 0, and results too large for the return type are capped at its maximum.
    if (!(bytes > 0)) return 0;
    return bytes < std::numeric_limits<unsigned int>::max()
               ? static_cast<unsigned int>(bytes)
               : std::numeric_limits<unsigned int>::max();
}

unsigned int PeriodicData::MaxDataBytes(float points) {
    unsigned int largest = 0;
    // Channels not created count as 0, so a record without channels answers 0.
    for (int i = 0; i < NumChannels(); ++i) largest = std::max(largest, MaxDataBytes(points, i));
    return largest;
}

void PeriodicData::HeaderSent(bool sent, int channel) {
    ForChannels(channel, [&](PeriodicDataChannel& c) { c.HeaderWasSent(sent); });
}
