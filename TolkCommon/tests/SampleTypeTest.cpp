/*
 * Checks how a sample's function follows from its run events, wire trigger, run time and stored
 * function. A table lists combinations of these, Make turns each row into a SampleType through its
 * setters, and the loop compares the resulting function, its text and whether it is a data run.
 * The second test covers reading back, copying and resetting.
 */
#include "TolkCommon/packets/SampleType.h"

#include <string>

#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {
namespace {

using SampleTypeTest = TolkTest;

// Unset means that the setter is not called at all, which differs from setting false.
enum Setting { Unset, Off, On };

struct SampleTypeCase {
    Setting runEvents;
    Setting wireTrigger;
    unsigned int runTime;
    SampleType::Function stored;
    SampleType::Function expected;
    const char* text;
    bool dataRun;
};

SampleType Make(const SampleTypeCase& c) {
    SampleType sample;
    if (c.runEvents != Unset) sample.SetRunEvents(c.runEvents == On);
    if (c.wireTrigger != Unset) sample.SetWireTrigger(c.wireTrigger == On);
    sample.SetRunTime(c.runTime);
    sample.SetFunction(c.stored);
    return sample;
}

TEST_F(SampleTypeTest, RunSettingsDecideBeforeTheStoredFunction) {
    using F = SampleType::Function;
    // With run time 0 the stored function stands, whatever the settings. With both settings off,
    // exactly 36000 is a baseline, anything shorter in the table equilibrates, and 36001 gives
    // none. A stored WetPrime prevails over the run settings, whereas RefreshSyringe and
    // SystemPrep give way to them. A wire trigger without run events gives none.
    const SampleTypeCase cases[] = {
        {Unset, Unset, 0, F::None, F::None, "Undefined", false},
        {On, On, 0, F::None, F::None, "Undefined", false},
        {Off, Off, 36000, F::None, F::BaselineMonitor, "Baseline Monitor", true},
        {Off, Off, 35999, F::None, F::Equilibrate, "Equilibrate", true},
        {Off, Off, 36001, F::None, F::None, "Undefined", false},
        {On, On, 900, F::WetPrime, F::WetPrime, "Wet Prime", false},
        {On, On, 900, F::None, F::InjectOnWireTrigger, "Inject(HW)", true},
        {On, Off, 900, F::RefreshSyringe, F::ConditionOrInject, "Condition/Inject(SW)", true},
        {Off, Off, 900, F::SystemPrep, F::Equilibrate, "Equilibrate", true},
        {Unset, Unset, 0, F::PurgeDetector, F::PurgeDetector, "Purge Detector", false},
        {Unset, Unset, 0, F::PurgeInjector, F::PurgeInjector, "Purge Injector", false},
        {Unset, Unset, 0, F::WashNeedle, F::WashNeedle, "Wash Needle", false},
        {Off, On, 900, F::None, F::None, "Undefined", false},
    };
    for (const SampleTypeCase& c : cases) {
        SampleType sample = Make(c);
        std::string label = std::string(c.text) + " / " + std::to_string(c.runTime);
        EXPECT_EQ(sample.GetFunction(), c.expected) << label;
        EXPECT_STREQ(sample.DescribeFunction(), c.text) << label;
        EXPECT_EQ(sample.IsDataRun(), c.dataRun) << label;
    }
}

TEST_F(SampleTypeTest, SettingsReadBackAndReset) {
    // Make ignores the last three members, so they are only filled in.
    SampleType sample = Make({On, Off, 900, SampleType::WashNeedle, {}, "", false});
    EXPECT_TRUE(sample.RunEvents());
    EXPECT_FALSE(sample.WireTrigger());
    EXPECT_TRUE(sample.IsCondition());
    // The stored WashNeedle still counts as special although the run settings decide the function,
    // as the copy shows.
    EXPECT_TRUE(sample.IsSpecialFunction());
    EXPECT_EQ(sample.GetRunTime(), 900u);
    SampleType copy;
    copy = sample;
    EXPECT_EQ(copy.GetFunction(), SampleType::ConditionOrInject);
    sample.Reset();
    EXPECT_FALSE(sample.RunEvents());
    EXPECT_EQ(sample.GetRunTime(), 0u);
    // Reset must clear the stored function too: with run time 0 a remaining WashNeedle would show
    // again.
    EXPECT_EQ(sample.GetFunction(), SampleType::None);
}

}  // namespace
}  // namespace tolk::testing
