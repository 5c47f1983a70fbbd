// The checks before a changed configuration is written, with the messages
// the dialog shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TolkEditMgr/config/ConfigurationChecks.h"
#include "TolkEditMgr/tests/ConfigFixture.h"

namespace {

using config_testing::kGap;

// Checks the validation rules on records built in memory. Every table case starts from the
// faultless records of Sound, applies one change and compares the first message that results.
// Cases with several faults at once fix the order of the checks: associations come first, then
// names, then sharing between systems. Slots made here are enabled and have no key or type, since
// the checks are exercised through the flag, the association and the name. The later tests cover
// the number of systems in use and the single checks behind the messages.
ModuleSlot Slot(const std::string& association, const std::string& name) {
    return {1, association, name, "", ""};
}

// Four systems in use, each with one Drevin pump of its own.
SystemRecords Sound() {
    SystemRecords records;
    for (int i = 0; i < kSystemCount; ++i) {
        const std::string n = std::to_string(i + 1);
        records[i].systemIndex = i;
        // The number makes each pump's association unique, so the check for reused pumps stays
        // quiet until a case copies one.
        records[i].pumps[0] = Slot("Drevin SN " + n + kGap + "Drevin_" + n, "Pump " + n);
        records[i].organizer.name = "Rivok";
        records[i].heater.name = "Column Heater";
        // These pumps are disabled but still need different names, because the duplicate check
        // compares disabled Lusk pumps too.
        records[i].lusk[0].name = "Lusk Pump (A)";
        records[i].lusk[1].name = "Lusk Pump (B)";
        records[i].lusk[2].name = "Lusk Pump (C)";
    }
    return records;
}

const std::string kReusedPump = "Each enabled pump must be associated\nwith a different system.";

TEST(ConfigurationChecksTest, TheFirstFailingCheckGivesItsMessage) {
    struct Case {
        const char* what;
        std::function<void(SystemRecords&)> change;
        std::string message;
    } cases[] = {
        {"sound", [](SystemRecords&) {}, ""},
        {"one unassociated second pump",
         [](SystemRecords& r) { r[2].pumps[1] = Slot("<Not Found>", "Second"); },
         "Pump 2 is not associated with an instrument."},
        {"one unassociated heater", [](SystemRecords& r) { r[0].heater = Slot("  ", "Heater"); },
         "Corrin Column Heater is not associated with an instrument."},
        {"two unassociated, whatever else is wrong",
         [](SystemRecords& r) {
             // Two slots lack an instrument, which selects the general message instead of one
             // naming the module. The unnamed organizer must not be reported before them.
             r[0].pumps[1] = Slot("", "");
             r[3].lusk[0] = Slot("<Not Found>", "A");
             r[1].organizer = Slot("Rivok SN 1", " ");
         },
         "Enabled modules should be associated with instruments."},
        {"unnamed organizer", [](SystemRecords& r) { r[1].organizer = Slot("Rivok SN 1", " "); },
         "All enabled modules should have module names."},
        {"unnamed Lusk C", [](SystemRecords& r) { r[1].lusk[2] = Slot("", ""); },
         "All enabled modules should have module names."},
        {"disabled modules are not checked",
         [](SystemRecords& r) {
             r[0].pumps[2] = {0, "<Not Found>", "", "", ""};
         },
         ""},
        {"two disabled Lusk pumps with one name",
         [](SystemRecords& r) { r[1].lusk[2].name = "Lusk Pump (B)"; },
         "Cannot have duplicate module names in a system."},
        {"pumps 2 and 3 may share a name",
         [](SystemRecords& r) {
             // The serial numbers differ so that only the shared name is under test.
             r[0].pumps[1] = Slot("Tamber SN 1", "Regeneration Pump");
             r[0].pumps[2] = Slot("Tamber SN 2", "Regeneration Pump");
         },
         ""},
        {"one pump instrument twice in a system",
         [](SystemRecords& r) { r[0].pumps[2] = Slot(r[0].pumps[0].association, "Third"); },
         kReusedPump},
        {"one pump instrument in two systems",
         [](SystemRecords& r) { r[3].pumps[1] = Slot(r[1].pumps[0].association, "Other"); },
         kReusedPump},
        {"one organizer in systems 1 and 3",
         [](SystemRecords& r) {
             r[0].organizer = Slot("Rivok SN 4", "Rivok");
             r[2].organizer = Slot("Rivok SN 4", "Rivok");
         },
         "Each enabled Rivok must be associated\nwith a different system."},
        {"a disabled organizer is not shared",
         [](SystemRecords& r) {
             r[0].organizer = Slot("Rivok SN 4", "Rivok");
             r[2].organizer = {0, "Rivok SN 4", "Rivok", "", ""};
         },
         ""},
        {"one heater in two systems",
         [](SystemRecords& r) {
             r[1].heater = Slot("Corrin SN 4", "Heater");
             r[3].heater = Slot("Corrin SN 4", "Heater");
         },
         "Each enabled Keldon must be associated\nwith a different system."},
        {"one Pexin module in two systems, through Lusk B",
         [](SystemRecords& r) {
             // The module's association is read from the first Lusk slot although pump A is
             // disabled. The enabled B and C have empty associations of their own and are not
             // reported as unassociated.
             r[0].lusk[1] = Slot("", "B");
             r[0].lusk[0].association = "Pexin @ 9";
             r[1].lusk[2] = Slot("", "C");
             r[1].lusk[0].association = "Pexin @ 9";
         },
         "Each enabled Pexin must be associated\nwith a different system."},
        {"a heater and a Pexin module at one address, rebuilt associations included",
         [](SystemRecords& r) {
             // The address check compares across module kinds. It must read 5 from both texts,
             // ignoring the gap and the key that follow it in the second.
             r[1].heater = Slot("Corrin @ 5", "Heater");
             r[3].lusk[0] = Slot("Pexin @ 5" + kGap + "Pexin_1", "A");
         },
         "There is more than one module configured at IEEE address 5"},
        {"the lowest shared address",
         [](SystemRecords& r) {
             // Address 9 is shared within system 1 and address 7 within system 2; 7 is reported
             // because it is lower, not because it is met first.
             r[0].heater = Slot("Corrin @ 9", "Heater");
             r[0].pumps[1] = Slot("Tamber @ 9", "Second");
             r[1].heater = Slot("Corrin @ 7", "Heater");
             r[1].pumps[1] = Slot("Tamber @ 7", "Second");
         },
         "There is more than one module configured at IEEE address 7"},
        {"addresses 0 and 1 are never reported",
         [](SystemRecords& r) {
             // The trailing space makes the two associations differ as texts, so the check for
             // shared heaters does not fire and only the address rule is tested.
             r[0].heater = Slot("Corrin @ 1", "Heater");
             r[1].heater = Slot("Corrin @ 1 ", "Heater");
             r[2].heater = Slot("Corrin @ 0", "Heater");
             r[3].heater = Slot("Corrin @ 0 ", "Heater");
         },
         ""},
    };
    for (const Case& c : cases) {
        SystemRecords records = Sound();
        c.change(records);
        EXPECT_EQ(FirstConfigurationError(records, kSystemCount), c.message) << c.what;
    }
}

TEST(ConfigurationChecksTest, OnlySystemsInUseAreCheckedForNamesAndSharing) {
    SystemRecords records = Sound();
    // Gives system 3 a duplicate name, and the lines below let systems 3 and 4 share an organizer;
    // both faults lie outside the first two systems.
    records[2].lusk[0].name = records[2].lusk[1].name;
    records[2].organizer = Slot("Rivok SN 4", "Rivok");
    records[3].organizer = Slot("Rivok SN 4", "Rivok");
    EXPECT_EQ(FirstConfigurationError(records, 2), "");
    // A count above the four systems still reaches system 3, and its duplicate name is reported
    // before the shared organizer.
    EXPECT_EQ(FirstConfigurationError(records, 9),
              "Cannot have duplicate module names in a system.");

    // The associations of every system are checked all the same, and a pump
    // of a later system counts for a system in use.
    records = Sound();
    records[3].pumps[0].association = records[0].pumps[0].association;
    // Only system 1 is in use, yet its pump collides with the one in system 4.
    EXPECT_EQ(FirstConfigurationError(records, 1), kReusedPump);
    // The pump is still reused at this point, so the new message shows that missing associations
    // are checked first, in system 4 as well.
    records[3].heater = Slot("<Not Found>", "Heater");
    EXPECT_EQ(FirstConfigurationError(records, 1),
              "Corrin Column Heater is not associated with an instrument.");
}

TEST(ConfigurationChecksTest, TheSharedModuleKindNamesTheStepThatFired) {
    SystemRecords records = Sound();
    std::string kind;
    // The index names the system whose modules are compared with those of the others.
    EXPECT_FALSE(IsSharedModuleReused(records, 0, kind));
    records[0].heater = Slot("Corrin SN 1", "Heater");
    records[1].heater = Slot("Corrin SN 1", "Heater");
    EXPECT_TRUE(IsSharedModuleReused(records, 0, kind));
    // The kind is the word the message puts after "Each enabled", not the heater's display name.
    EXPECT_EQ(kind, "Keldon");
    // Another system's module counts only while its first pump is enabled.
    records[1].pumps[0].enabled = 0;
    EXPECT_FALSE(IsSharedModuleReused(records, 0, kind));

    int address = 0;
    // Associations in the serial form carry no bus address, so there is nothing to collide.
    EXPECT_FALSE(FindDuplicateBusAddress(records, address));
    EXPECT_FALSE(IsPumpAssociationReused(records, 3, 0));
}

}  // namespace
