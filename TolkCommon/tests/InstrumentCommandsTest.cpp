/*
 * Checks the table of command numbers an instrument's command set holds, in both dialects it can
 * speak. The constructor fills in the first dialect and DefineComRmtCommands switches the same
 * members to the second, replacing the system info object along with them. The entries are reached
 * through pointers to members, so one loop can compare them with the expected numbers by position.
 * An entry added to kEntries needs its number at the same place in both number lists.
 */
#include "TolkCommon/packets/InstrumentCommands.h"

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/packets/CommandRecords.h"

namespace tolk::testing {
namespace {

using InstrumentCommandsTest = TolkTest;

class TestStatus : public PeriodicStatus {
public:
    void EncodeDecode(HStream& /*stream*/) override {}
};

// A command set as a derived instrument builds it, able to switch dialect.
class TestCommands : public InstrumentCommands {
public:
    // The base is constructed before m_status exists, so at this point its address may be stored
    // but the object must not be used.
    TestCommands() : InstrumentCommands(nullptr, &m_status, nullptr, nullptr, nullptr) {}
    using InstrumentCommands::DefineComRmtCommands;
    TestStatus m_status;
};

using IC = InstrumentCommands;
// The number of an entry the dialect does not support. Several entries share it, so it must not
// count as a supported command.
constexpr uint32_t NS = 255;

// The 32 entries in declaration order, and the numbers of both dialects.
uint32_t IC::*const kEntries[] = {
    &IC::m_nOk,
    &IC::m_nUnknownCommand,
    &IC::m_nNotSupported,
    &IC::m_nReserved1,
    &IC::m_nGetInfo,
    &IC::m_nGetConfiguration,
    &IC::m_nReserved2,
    &IC::m_nEnterRemote,
    &IC::m_nExitRemote,
    &IC::m_nSetMethod,
    &IC::m_nGetStatus,
    &IC::m_nGetData,
    &IC::m_nGetAlarm,
    &IC::m_nReserved3,
    &IC::m_nStopMethod,
    &IC::m_nAbortData,
    &IC::m_nAbortEvents,
    &IC::m_nTriggerMethod,
    &IC::m_nRequestExclusive,
    &IC::m_nReserved4,
    &IC::m_nGetDiagnosticString,
    &IC::m_nReserved5,
    &IC::m_nReserved6,
    &IC::m_nGetParameter,
    &IC::m_nSetParameter,
    &IC::m_nGetTestResults,
    &IC::m_nRunDiagnostic,
    &IC::m_nResetInstrument,
    &IC::m_nReserved7,
    &IC::m_nReserved8,
    &IC::m_nReserved9,
    &IC::m_nSetSerialNumber,
};
const uint32_t kMortek[32] = {0,  1011, NS, 3,  6,  20, 12, 10, 11,  22,  21,  17,  18, 14, 16, NS,
                              NS, 15,   42, 43, NS, NS, NS, NS, 266, 277, 278, 269, NS, NS, NS, NS};
// Numbers need not be unique within a dialect: 275 serves both m_nStopMethod and m_nAbortData.
const uint32_t kComRmt[32] = {0,   1011, NS,  269, 256, 267, NS,  NS,  NS,  271, 260,
                              262, 261,  273, 275, 275, NS,  274, NS,  NS,  NS,  NS,
                              NS,  NS,   266, 277, 278, 269, 259, 258, 264, NS};

TEST_F(InstrumentCommandsTest, BothDialectsHoldTheirNumbers) {
    TestCommands commands;
    // The set keeps the pointer it was given, and a null stays null.
    EXPECT_EQ(commands.m_pStatus, &commands.m_status);
    EXPECT_EQ(commands.m_pAlarm, nullptr);
    EXPECT_NE(dynamic_cast<CMortekSystemInfo*>(commands.m_pInfo.get()), nullptr);
    for (size_t i = 0; i < 32; ++i) {
        uint32_t number = commands.*kEntries[i];
        EXPECT_EQ(number, kMortek[i]) << "entry " << i + 1;
        // The question is asked by number, not by entry, so entries without support answer through
        // the shared 255.
        EXPECT_EQ(commands.IsSupportedCommand(number), kMortek[i] != NS) << i + 1;
    }

    commands.m_nSetSerialNumber = 257;  // a derived set switching the operation on
    commands.DefineComRmtCommands();
    EXPECT_NE(dynamic_cast<CComRmtSystemInfo*>(commands.m_pInfo.get()), nullptr);
    EXPECT_EQ(commands.m_nSetSerialNumber, 257u);  // left as it was
    // Stops before the last entry, which was set to 257 above and which the switch leaves alone.
    for (size_t i = 0; i < 31; ++i) {
        uint32_t number = commands.*kEntries[i];
        EXPECT_EQ(number, kComRmt[i]) << "entry " << i + 1;
        EXPECT_EQ(commands.IsSupportedCommand(number), kComRmt[i] != NS) << i + 1;
    }
}

}  // namespace
}  // namespace tolk::testing
