// One data channel of an instrument: the description of its data (type, axis
// limits, sampling rate, labels, optional third-axis values, an opaque XML
// block) and the header that carries this description to the host in front of
// the channel's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum _InstrDataType {
    InstrData2DSampled = 1,  // two axes, with a sampling rate
    InstrData2D = 2,         // two axes, no sampling rate
    InstrData3DSampled = 3,  // third axis with sampling, limits and optional values
    InstrData3DLimits = 4,   // third axis with limits only
};

// Header layout (little-endian), written by CopyHeaderToBuffer:
//   u16 header length (this field included), u8 data type, u8 header byte
//   type 1: u8 rate set, float rate (points per minute)
//   float x minimum, float x maximum, label 1, label 2
//   type 4: float z minimum, float z maximum, label 3
//   type 3: u8 has z values, u8 z byte, float z interval, z minimum,
//           z maximum, label 3, u16 z count, then the z values when held
//   the opaque XML block's bytes, when it has any
// A label is UTF-16 with its terminating zero.
class PeriodicDataChannel {
public:
    static constexpr size_t kLabelUnits = 21;  // 20 code units and the zero

    PeriodicDataChannel(_InstrDataType dataType, int createArg);
    virtual ~PeriodicDataChannel() = default;
    PeriodicDataChannel(const PeriodicDataChannel&) = default;
    PeriodicDataChannel& operator=(const PeriodicDataChannel&) = default;

    virtual int FloatsPerPoint() { return 1; }

    bool& UseHeader() { return m_bUseHeader; }
    uint16_t& NumPoints() { return m_wNumPoints; }
    uint8_t& ChannelNumber() { return m_byChannelNumber; }
    int& PointsReturned() { return m_nPointsReturned; }
    int& PointsInRun() { return m_nPointsInRun; }
    // The channel's data buffer; null while it holds none.
    float* Data() { return m_Data.empty() ? nullptr : m_Data.data(); }
    void HeaderWasSent(bool sent) { m_bHeaderWasSent = sent; }
    bool HeaderWasSent() const { return m_bHeaderWasSent; }

    bool IsValidType() const { return m_byDataType >= 1 && m_byDataType <= 4; }
    bool Is3D() const { return m_byDataType == 3 || m_byDataType == 4; }

    // Writes the header into `buffer` of `capacity` bytes and answers its
    // length; stores that length and restarts the count of points returned.
    // Answers 0 and writes nothing when the channel uses no header, its type
    // is not 1 to 4, or the header does not fit the buffer (or the 16-bit
    // length field).
    unsigned int CopyHeaderToBuffer(unsigned char* buffer, size_t capacity);

    uint16_t m_wHeaderBytes = 0;
    uint8_t m_byDataType;
    uint8_t m_byHeaderByte = 0;
    float m_fXMin = 0;
    float m_fXMax = 0;
    char16_t m_szLabel1[kLabelUnits] = {};
    char16_t m_szLabel2[kLabelUnits] = {};
    uint8_t m_bSamplingRateSet = 0;
    float m_fSamplingRate = 0;  // points per minute
    uint8_t m_byZByte = 0;
    // Set only while m_ZValues holds exactly m_wZCount values.
    uint8_t m_bHasZValues = 0;
    uint16_t m_wZCount = 0;
    float m_fZInterval = 0;
    float m_fZMin = 0;
    float m_fZMax = 0;
    char16_t m_szLabel3[kLabelUnits] = {};
    std::vector<float> m_ZValues;
    const char16_t* m_pOpaqueXml = nullptr;  // not owned
    uint16_t m_wOpaqueXmlBytes = 0;
    uint16_t m_wNumPoints = 0;
    uint8_t m_byChannelNumber = 0;
    std::vector<float> m_Data;
    int m_nCreateArg;
    bool m_bUseHeader = true;
    bool m_bHeaderWasSent = false;
    int m_nPointsReturned = 0;
    int m_nPointsInRun = 0;
};
