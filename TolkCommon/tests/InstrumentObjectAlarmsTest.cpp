/*
 * Posts alarms to a connected test module and checks where they arrive: the module's list, the
 * alarm logger, the service lines of alarm.txt and the module's status. There are three ways in:
 * PostAlarm with two texts, PostAlarm with a run time, which reads the record held in the module's
 * commands, and PostAlarms with an array. They differ in where the help tag goes, what a full list
 * does to the status and whether service lines are written. The cases with a missing or refusing
 * logger fix the order of work: list entry, context, logger, then service line.
 */
#include "ModuleObjectFixture.h"
#include "Platform/com/ComError.h"

namespace tolk::testing {
namespace {

class InstrumentObjectAlarmsTest : public ModuleObjectFixture {
protected:
    void SetUp() override {
        ModuleObjectFixture::SetUp();
        m_logger = InstallAlarmLogger();
        // The system name and serial number set here come back in the service lines as "(LAB1)
        // (Zolan#12345678)", and the idle status is the baseline for the later status checks.
        TestModule& module = ConnectedModule();
        module.m_strSystemName = "LAB1";
        module.m_strSerialNumber = "12345678";
        module.m_Status = INSTR_IDLE;
    }
    TestModule& Module() { return *m_module; }
    std::string Entry(int i) { return tolk::BstrToUtf8(Module().m_AlarmList[i].text); }
    std::vector<std::string> AlarmLines() { return Lines(LogText("alarm.txt")); }
    // Fills the record that PostAlarm(time) reads: `text` ends up in the list and the logger,
    // `native` in the service line.
    void SetRecord(int level, uint32_t type, const char* text, const char* native) {
        Module().commands->alarm.Set(level, type, text, native, 0);
    }

    std::shared_ptr<AlarmLoggerRecord> m_logger;
};

TEST_F(InstrumentObjectAlarmsTest, TheListHoldsThirtyAlarmsAndRefusesTheThirtyFirst) {
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(Module().PostAlarm(("alarm " + std::to_string(i)).c_str(), "service",
                                     eInstrAlarmWarning),
                  i);
    // The refused alarm leaves no trace: the count stays 30, the last entry is still "alarm 30",
    // and neither the logger nor alarm.txt gets a thirty-first call or line.
    EXPECT_EQ(Module().PostAlarm("alarm 31", "service", eInstrAlarmWarning), 30);
    EXPECT_EQ(Module().TotalAlarmCount(), 30);
    EXPECT_EQ(Entry(29), "alarm 30");
    EXPECT_EQ(m_logger->calls.size(), 30u);
    EXPECT_EQ(AlarmLines().size(), 30u);
    EXPECT_EQ(Module().m_Status, INSTR_IDLE);

    // A refused error still fails the module.
    EXPECT_EQ(Module().PostAlarm("alarm 32", "service", eInstrAlarmError), 30);
    EXPECT_EQ(Module().m_Status, INSTR_FAILED);
    EXPECT_EQ(m_logger->calls.size(), 30u);

    // The return value counts the entries from m_nFirstNewAlarm on, so 30 entries with the marker
    // at 25 give 5. ClearAlarms has to reset the marker with the count, or later results would be
    // wrong.
    Module().m_nFirstNewAlarm = 25;
    EXPECT_EQ(Module().PostAlarm("alarm 33", "service", eInstrAlarmInfo), 5);
    Module().ClearAlarms();
    EXPECT_EQ(Module().TotalAlarmCount(), 0);
    EXPECT_EQ(Module().m_nFirstNewAlarm, 0);
}

// The two texts differ so that the checks can tell them apart: the first goes to the list and the
// logger, the second to the service line.
TEST_F(InstrumentObjectAlarmsTest, AnAlarmReachesTheListTheLoggerAndTheServiceEntries) {
    Module().m_bstrContext = tolk::BstrFromUtf8("<Run>7</Run>");
    EXPECT_EQ(Module().PostAlarm("Pressure high", "Druck hoch", eInstrAlarmWarning), 1);

    EXPECT_EQ(Module().m_AlarmList[0].level, eInstrAlarmWarning);
    EXPECT_EQ(Module().m_AlarmList[0].code, 0);
    EXPECT_EQ(Entry(0), "Pressure high");
    ASSERT_EQ(m_logger->calls.size(), 1u);
    EXPECT_EQ(m_logger->calls[0].level, "Warning");
    EXPECT_EQ(m_logger->calls[0].instrument, "Pump1");
    EXPECT_EQ(m_logger->calls[0].text, "Pressure high");
    EXPECT_EQ(m_logger->calls[0].context, "<Run>7</Run>");
    EXPECT_EQ(Module().snapshots, 1);
    ASSERT_EQ(AlarmLines().size(), 1u);
    EXPECT_NE(AlarmLines()[0].find(" (LAB1) (Zolan#12345678) [Warning] [Service] Druck hoch"),
              std::string::npos)
        << AlarmLines()[0];
    EXPECT_NE(LogText("SystemLog.txt").find("(LAB1) (Zolan#12345678) [Warning]"),
              std::string::npos);
    EXPECT_EQ(Module().m_Status, INSTR_IDLE);
}

TEST_F(InstrumentObjectAlarmsTest, LevelTextsForTheLogger) {
    // A level without a text of its own, here 4, is reported as "Unknown". Level 0 still reaches
    // the logger by this route, whereas a record of level 0 is dropped.
    const std::pair<int, const char*> levels[] = {
        {0, "None"}, {1, "Information"}, {2, "Warning"}, {3, "Error"}, {4, "Unknown"}};
    for (auto [level, text] : levels) {
        Module().PostAlarm("x", "x", static_cast<_eInstrAlarmLevel>(level));
        EXPECT_EQ(m_logger->calls.back().level, text) << level;
    }
}

// Percent signs must come through unchanged. Used as a printf format, such a text would make %s
// and %x read arguments nobody passed and %n write through one.
TEST_F(InstrumentObjectAlarmsTest, AlarmTextsAreNeverFormats) {
    Module().PostAlarm("100% %s%n", "flow 50% %s %x", eInstrAlarmInfo);
    EXPECT_EQ(Entry(0), "100% %s%n");
    EXPECT_NE(LogText("alarm.txt").find("[Service] flow 50% %s %x"), std::string::npos);
}

TEST_F(InstrumentObjectAlarmsTest, TheInstrumentsAlarmRecordIsStampedWithTheRunTime) {
    // The service text carries the stamp in all three cases, but the stored text goes without it
    // for 0.004, a time that prints as 0.00. Stamps have two decimals: the float nearest to 12.345
    // lies slightly above it, so it prints as 12.35.
    struct Case {
        float time;
        const char* stored;
        const char* service;
    } cases[] = {
        {0.004f, "Leak", "[0.00]Fuite"},
        {1.5f, "[1.50]Leak", "[1.50]Fuite"},
        {12.345f, "[12.35]Leak", "[12.35]Fuite"},
    };
    for (const Case& c : cases) {
        SetRecord(eInstrAlarmWarning, 9, "Leak", "Fuite");
        Module().PostAlarm(c.time);
        EXPECT_EQ(Entry(Module().TotalAlarmCount() - 1), c.stored) << c.time;
        EXPECT_EQ(m_logger->calls.back().text, c.stored);
        EXPECT_NE(AlarmLines().back().find(std::string("[Service] ") + c.service),
                  std::string::npos)
            << AlarmLines().back();
    }
    EXPECT_EQ(Module().m_Status, INSTR_IDLE);
}

// The help tag is built from the record's type, 17 giving "AlarmHelp_17", and is added after two
// tabs to the logger's text alone. The error also puts the connection into its error state, which
// is what keeps UpdateState from clearing the failure.
TEST_F(InstrumentObjectAlarmsTest, AnErrorRecordFailsTheModuleAndGivesOnlyTheLoggerItsHelpTag) {
    SetRecord(eInstrAlarmError, 17, "Motor stalled", "Motor blockiert");
    EXPECT_EQ(Module().PostAlarm(2.0f), 1);
    EXPECT_EQ(Entry(0), "[2.00]Motor stalled");
    EXPECT_EQ(m_logger->calls[0].text, "[2.00]Motor stalled\t\tAlarmHelp_17");
    EXPECT_EQ(m_logger->calls[0].level, "Error");
    EXPECT_EQ(Module().m_Status, INSTR_FAILED);
    EXPECT_EQ(m_connection->GetState(), CConnection::Error);
    EXPECT_NE(AlarmLines()[0].find("[Error] [Service] [2.00]Motor blockiert"), std::string::npos);

    // UpdateState keeps the module failed while the connection is in error.
    Module().UpdateState();
    EXPECT_EQ(Module().m_Status, INSTR_FAILED);
}

// INSTR_NOTFOUND outranks a failure: both ways of posting an error store their entry but change
// neither the status nor the connection.
TEST_F(InstrumentObjectAlarmsTest, AnErrorOfAModuleNotFoundLeavesItNotFound) {
    Module().m_Status = INSTR_NOTFOUND;
    SetRecord(eInstrAlarmError, 17, "Motor stalled", "Motor blockiert");
    Module().PostAlarm(0.0f);
    Module().PostAlarm("Lost", "Lost", eInstrAlarmError);
    EXPECT_EQ(Module().m_Status, INSTR_NOTFOUND);
    EXPECT_EQ(m_connection->GetState(), CConnection::Idle);
    EXPECT_EQ(Module().TotalAlarmCount(), 2);
}

TEST_F(InstrumentObjectAlarmsTest, RecordsWithoutLevelOrTextAddNothing) {
    SetRecord(0, 3, "Level zero", "Level zero");
    EXPECT_EQ(Module().PostAlarm(1.0f), 0);
    // An empty text drops the record even though its level is an error and it has a native text,
    // so the module stays idle.
    SetRecord(eInstrAlarmError, 3, "", "native");
    EXPECT_EQ(Module().PostAlarm(1.0f), 0);
    EXPECT_EQ(Module().TotalAlarmCount(), 0);
    EXPECT_TRUE(m_logger->calls.empty());
    EXPECT_EQ(Module().m_Status, INSTR_IDLE);

    // A full list takes no record alarm and does not fail the module.
    for (int i = 0; i < 30; ++i) Module().PostAlarm("x", "x", eInstrAlarmInfo);
    // This differs from the two-text PostAlarm, where an error refused by a full list still fails
    // the module.
    SetRecord(eInstrAlarmError, 3, "Late", "Late");
    EXPECT_EQ(Module().PostAlarm(1.0f), 30);
    EXPECT_EQ(Module().m_Status, INSTR_IDLE);
}

// Entries below the given level are skipped, so two of the four remain. Here the help tag is kept
// in the list as well as sent to the logger, and the number 44 survives only in that tag because
// the stored code is 0. No service line and no snapshot is made.
TEST_F(InstrumentObjectAlarmsTest, PostAlarmsFiltersByLevelAndKeepsTheHelpTagOfErrors) {
    CComBSTR texts[] = {"Low level", "Door open", "Lamp failed", "Note"};
    _InstrErrorInfo alarms[] = {{eInstrAlarmInfo, 5, texts[0]},
                                {eInstrAlarmWarning, 6, texts[1]},
                                {eInstrAlarmError, 44, texts[2]},
                                {eInstrAlarmInfo, 8, texts[3]}};
    Module().PostAlarms(4, alarms, eInstrAlarmWarning);
    ASSERT_EQ(Module().TotalAlarmCount(), 2);
    EXPECT_EQ(Entry(0), "Door open");
    EXPECT_EQ(Entry(1), "Lamp failed\t\tAlarmHelp_44");
    EXPECT_EQ(Module().m_AlarmList[1].code, 0);
    EXPECT_EQ(m_logger->calls[1].text, "Lamp failed\t\tAlarmHelp_44");
    EXPECT_EQ(Module().m_Status, INSTR_FAILED);
    EXPECT_TRUE(AlarmLines().empty());
    EXPECT_EQ(Module().snapshots, 0);

    // NewAlarmCount takes a lowest level and starts at m_nFirstNewAlarm. The list holds a warning
    // and an error: level 3 finds one, level 1 finds both, and with the marker at 1 the warning is
    // no longer counted.
    EXPECT_EQ(Module().NewAlarmCount(3), 1);
    EXPECT_EQ(Module().NewAlarmCount(1), 2);
    Module().m_nFirstNewAlarm = 1;
    EXPECT_EQ(Module().NewAlarmCount(2), 1);
}

TEST_F(InstrumentObjectAlarmsTest, PostAlarmsStopsAtThirtyEntries) {
    for (int i = 0; i < 29; ++i) Module().PostAlarm("x", "x", eInstrAlarmInfo);
    // The status is set again so that the last check depends on PostAlarms alone. Of the two
    // alarms the warning takes slot 30 and the error is refused without failing the module.
    Module().m_Status = INSTR_IDLE;
    CComBSTR warning("Warm"), error("Hot");
    _InstrErrorInfo alarms[] = {{eInstrAlarmWarning, 1, warning}, {eInstrAlarmError, 2, error}};
    Module().PostAlarms(2, alarms, eInstrAlarmInfo);
    EXPECT_EQ(Module().TotalAlarmCount(), 30);
    EXPECT_EQ(Entry(29), "Warm");
    EXPECT_EQ(Module().m_Status, INSTR_IDLE);
}

// The list entry is made before the logger is created and the service line after it has answered,
// so the COM error leaves the entry in place but no line in alarm.txt.
TEST_F(InstrumentObjectAlarmsTest, WithoutALoggerTheEntryIsStoredAndTheFailureRaised) {
    CoRevokeClassObject(m_loggerCookie);
    m_loggerCookie = 0;
    try {
        Module().PostAlarm("No logger", "No logger", eInstrAlarmWarning);
        FAIL() << "no COM error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), REGDB_E_CLASSNOTREG);
    }
    EXPECT_EQ(Module().TotalAlarmCount(), 1);
    EXPECT_EQ(Entry(0), "No logger");
    EXPECT_TRUE(AlarmLines().empty());

    // For an error record the module is failed even though the call throws, so a caller that
    // catches the error still sees INSTR_FAILED.
    SetRecord(eInstrAlarmError, 4, "Stalled", "Stalled");
    EXPECT_THROW(Module().PostAlarm(1.0f), ComError);
    EXPECT_EQ(Module().TotalAlarmCount(), 2);
    EXPECT_EQ(Module().m_Status, INSTR_FAILED);
}

// The context is handed over before the alarm, so a refusal there ends the call with neither a
// logger entry nor a service line.
TEST_F(InstrumentObjectAlarmsTest, ARefusedContextIsRaisedAndAFailedLogSwallowed) {
    m_logger->contextResult = E_ACCESSDENIED;
    EXPECT_THROW(Module().PostAlarm("a", "a", eInstrAlarmInfo), ComError);
    EXPECT_TRUE(m_logger->calls.empty());
    EXPECT_TRUE(AlarmLines().empty());

    m_logger->contextResult = S_OK;
    m_logger->logResult = E_FAIL;
    // The result is 2 because "a" was stored before its context was refused. Only "b" has a
    // service line, since a failing log call does not stop the work that follows it.
    EXPECT_EQ(Module().PostAlarm("b", "b", eInstrAlarmInfo), 2);
    EXPECT_EQ(AlarmLines().size(), 1u);
}

}  // namespace
}  // namespace tolk::testing
