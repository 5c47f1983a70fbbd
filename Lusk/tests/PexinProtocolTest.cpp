// The Pexin module's encodings from byte tables: event command texts (EvtSpec), curve
// tables, segments and their block, and the reply readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Lusk/PumpLusk.h"
#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/PexinReplies.h"

namespace {

using pexin::TrovProtocol;

TEST(PexinProtocolTest, EventSpecifications) {
    struct Case {
        int target;
        int action;
        float parameter;
        std::string spec;
    };
    const Case cases[] = {
        {3, 28, 0.5f, ",T1P,#H0032,"},  // no separator between target and action
        {3, 2, 0, ",T1"},               // an action without code: the target alone
        {6, 0, 0, ",T4O,"},
        {4, 1, 0, ",T2C,"},
        {5, 29, 1.0f, ",T3R,#H0064,"},
        {1, 1, 0, ",R1C,"},
        {2, 0, 0, ",R2O,"},
        {5, 28, 700.0f, ",T3P,#HFFFF,"},  // held to what four digits carry
    };
    for (const Case& c : cases) {
        char buffer[TrovProtocol::kEventSpecMax];
        int length = TrovProtocol::EvtSpec(buffer, c.target, c.action, c.parameter);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.spec) << c.spec;
    }
}

// A method holds its times and flows with two decimals, as floats read from
// their text: each goes out as the nearest unit of its field, so that every
// two-decimal value arrives as written (1.15 min is 115 hundredths, 1.15
// mL/min 2300 counts, although both products fall just short in binary).
TEST(PexinProtocolTest, TwoDecimalValuesGoOutExactly) {
    for (int hundredths = 0; hundredths <= 99999; ++hundredths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        const float value = std::strtof(text, nullptr);
        if (hundredths <= 0xFFFF) {
            ASSERT_EQ(pexin::Hundredths(value, nullptr), hundredths) << text << " min";
            ASSERT_TRUE(pexin::FitsHundredths(value)) << text << " min";
        }
        if (hundredths * 20 <= 0xFFFF) {
            ASSERT_EQ(pexin::FlowCounts(value, nullptr), hundredths * 20) << text << " mL/min";
        }
    }
    struct Case {
        double value;
        uint16_t hundredths;
        bool fits;
        uint16_t counts;
    };
    const Case limits[] = {
        {655.35, 0xFFFF, true, 0xFFFF},  // the largest time; a flow held at 32.7675
        {655.354, 0xFFFF, true, 0xFFFF},
        {655.355, 0xFFFF, false, 0xFFFF},  // rounds past what four digits carry
        {-0.004, 0, false, 0},
        {std::nan(""), 0, false, 0},
    };
    for (const Case& c : limits) {
        EXPECT_EQ(pexin::Hundredths(c.value, nullptr), c.hundredths) << c.value;
        EXPECT_EQ(pexin::FitsHundredths(c.value), c.fits) << c.value;
        EXPECT_EQ(pexin::FlowCounts(c.value, nullptr), c.counts) << c.value;
    }
    char buffer[TrovProtocol::kEventSpecMax];
    const int length = TrovProtocol::EvtSpec(buffer, 3, TrovProtocol::kActionPulse, 1.15f);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), ",T1P,#H0073,");
}

TEST(PexinProtocolTest, CurveTables) {
    float table[TrovProtocol::kCurvePoints];
    TrovProtocol::GenTable(1, table);
    EXPECT_EQ(table[0], 1.0f);
    EXPECT_EQ(table[1], 0.0f);
    TrovProtocol::GenTable(11, table);
    EXPECT_EQ(table[118], 0.0f);
    EXPECT_EQ(table[119], 1.0f);
    TrovProtocol::GenTable(6, table);
    EXPECT_FLOAT_EQ(table[59], 0.5f);
    // The power curves, rounded to six decimals.
    TrovProtocol::GenTable(2, table);
    EXPECT_FLOAT_EQ(table[0], 0.383852f);  // (1/120)^(1/5)
    TrovProtocol::GenTable(5, table);
    EXPECT_FLOAT_EQ(table[29], 0.5f);  // (30/120)^(1/2)
    TrovProtocol::GenTable(7, table);
    EXPECT_FLOAT_EQ(table[59], 0.25f);
    TrovProtocol::GenTable(10, table);
    EXPECT_FLOAT_EQ(table[0], 0.0f);  // (1/120)^5 rounds to 0
    EXPECT_FLOAT_EQ(table[119], 1.0f);
    // Any other curve leaves the table as it was.
    TrovProtocol::GenTable(12, table);
    EXPECT_FLOAT_EQ(table[119], 1.0f);
    TrovProtocol::GenTable(0, table);
    EXPECT_FLOAT_EQ(table[59], static_cast<float>(std::pow(0.5, 5)));
}

TEST(PexinProtocolTest, SegmentGeneration) {
    float linear[TrovProtocol::kCurvePoints];
    TrovProtocol::GenTable(6, linear);
    pmpsegparams segment;

    // No change over 300 tenths: m = 300 -> 150 -> 75, 120 pairs (0, 4).
    TrovProtocol::GenSubSeg(&segment, linear, 30.0f, 1.0f, 1.0f);
    EXPECT_EQ(segment.duration, 300);
    EXPECT_EQ(segment.startFlow, 2000);
    EXPECT_EQ(segment.endFlow, 2000);
    for (const auto& pair : segment.steps) {
        EXPECT_EQ(pair.step, 0);
        EXPECT_EQ(pair.count, 4);
    }

    // A duration below 0.1 minute goes out as 1 tenth; zero and NaN too.
    for (float duration : {0.04f, 0.0f, -3.0f, NAN}) {
        TrovProtocol::GenSubSeg(&segment, linear, duration, 0.0f, 1.0f);
        EXPECT_EQ(segment.duration, 1) << duration;
    }

    // A rise of 120 counts over 12 tenths: the steps reach the end flow.
    TrovProtocol::GenSubSeg(&segment, linear, 1.2f, 0.0f, 0.06f);
    int flow = segment.startFlow;
    for (const auto& pair : segment.steps) flow += pair.step * (segment.duration / pair.count);
    EXPECT_EQ(segment.endFlow, 120);
    EXPECT_EQ(flow, 120);

    // Flows beyond what the counts carry are held, never wrapped.
    TrovProtocol::GenSubSeg(&segment, linear, 1.0f, -1.0f, 40.0f);
    EXPECT_EQ(segment.startFlow, 0);
    EXPECT_EQ(segment.endFlow, 0xFFFF);
}

TEST(PexinProtocolTest, SegmentBlock) {
    // Bytes 5 to 253 summing to 0x2A5 take the checksum 0x5B.
    std::string bytes(249, '\0');
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(0xFF);
    bytes[2] = static_cast<char>(0xA7);
    EXPECT_EQ(pexin::SegmentChecksum(bytes), 0x5B);

    pmpsegparams segment;
    segment.segmentNumber = 3;
    segment.startTime = 0x0102;
    segment.duration = 0x0304;
    segment.startFlow = 0x0FA0;
    segment.endFlow = 0xFFFE;
    segment.steps[0] = {-5, 7};
    segment.steps[119] = {127, 255};
    const std::string block = pexin::EncodeSegmentBlock(segment);
    ASSERT_EQ(block.size(), 255u);
    EXPECT_EQ(block.substr(0, 14), std::string("PD,#J\x03\x01\x02\x03\x04\x0F\xA0\xFF\xFE", 14));
    EXPECT_EQ(block.substr(14, 2), std::string("\xFB\x07", 2));
    EXPECT_EQ(block.substr(252, 2), std::string("\x7F\xFF", 2));
    unsigned sum = 0;
    for (size_t i = 5; i < block.size(); ++i) sum += static_cast<uint8_t>(block[i]);
    EXPECT_EQ(sum % 256, 0u);
}

// Under the leak checker: the record and both row arrays are freed.
TEST(PexinProtocolTest, HeapSetupIsFreedWhole) {
    auto* setup = new trovSetup{};
    setup->gradientCount = 2;
    setup->gradient = new trovGradient[2]{};
    setup->eventCount = 1;
    setup->events = new trovEvent[1]{};
    FreeTrovMemory(setup);
    FreeTrovMemory(nullptr);
}

TEST(PexinProtocolTest, Replies) {
    // Positions count from the echoed command's first byte.
    EXPECT_EQ(pexin::RunState("V,STATUS,0200\r\n"), '2');
    EXPECT_EQ(pexin::RunState("V,STATUS,0400\r\n"), '4');  // complete: not running
    EXPECT_EQ(pexin::StatusWord("V,STATUS,0300\r\n") & pexin::kAutosamplerMessage, 0x100);
    EXPECT_EQ(pexin::StatusWord("V,STATUS,"), 0);
    EXPECT_EQ(pexin::ErrorCode("K,ERRORS,000F"), 15);
    EXPECT_EQ(pexin::ErrorCode("K,ERRORS,00"), 0);
    EXPECT_EQ(pexin::ErrorCode(""), 0);
    EXPECT_TRUE(pexin::PumpPresent("PV,PRESENT1\r\n"));
    EXPECT_FALSE(pexin::PumpPresent("PV,PRESENT"));
    EXPECT_NEAR(pexin::PressurePsi("PP,PRESS#HFF\r\n"), 6000.0, 0.01);
    EXPECT_EQ(pexin::PressurePsi("PP,PRESS#H"), 0.0);
    const auto counts =
        pexin::ReadFlowCounts(std::string("PU,FLOW COUNTS:\x0F\xA0\x00\x01\xFF", 20));
    EXPECT_EQ(counts[0], 0x0FA0);  // 2.0 mL/min
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0);  // cut short: not received
    EXPECT_EQ(pexin::OutputBits("GR,OUTPUTSE5\r\n"), 0xE5);
    EXPECT_EQ(pexin::AutosamplerMessage("WR,VIAL 3"), "VIAL 3");
    EXPECT_EQ(pexin::AutosamplerMessage("W"), "");

    const std::string id = "I01,P3,TROV INTERFACE PROCESSOR    02.10";
    EXPECT_EQ(pexin::VersionText(id), "02.10");
    EXPECT_EQ(pexin::VersionText("I01"), "");
    EXPECT_TRUE(pexin::AnswersIdentification(id));
    EXPECT_FALSE(pexin::AnswersIdentification("I01X,P3,"));
}

TEST(PexinProtocolTest, IdentificationRule) {
    struct Case {
        std::string reply;
        bool pexin;
    };
    const Case cases[] = {
        {"I01,P1,", true},
        {"I01,PA,", true},
        {"I01,P3,X,P0", true},  // the first 'P' decides
        {"I01,P0,", false},
        {"I01,P\x80,", false},  // a byte of 0x80 or above is negative
        {"I01,P\xFF,", false},
        {"I01,X3,", false},
        {std::string("I01\0P1", 6), false},  // after the first NUL
        {"P", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pexin::IdentifiesAsPexin(c.reply), c.pexin) << c.reply;
}

}  // namespace
