/*
 * Pins the exact wording of the common texts, format placeholders included, because a caller's
 * arguments must match them. An id without a text loads as an empty string.
 */
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/StringTable.h"

namespace {

using StringTableTest = tolk::testing::TolkTest;

TEST_F(StringTableTest, HoldsTheNumberVariablesTextsAndNothingElse) {
    EXPECT_EQ(tolk::LoadCommonString(122), "Invalid entry");
    EXPECT_EQ(tolk::LoadCommonString(131), "Please enter a numeric value");
    EXPECT_EQ(tolk::LoadCommonString(133),
              "%s: Please enter a value between %s%0.*f and %s%0.*f (or \"%s\")");
    EXPECT_EQ(tolk::LoadCommonString(136),
              "The list can hold at most %d entries. Please remove some lines.");
    EXPECT_EQ(tolk::LoadCommonString(150), "%s\n(%s)");
    EXPECT_EQ(tolk::LoadCommonString(163), "Enter %s:\nBetween %s%d and %s%d (or \"%s\")");
    EXPECT_EQ(tolk::LoadCommonString(170), "Entry Error");
    // Apart from 0, each id is a direct neighbour of one that has a text, so a range that is one
    // entry too wide shows up here.
    for (unsigned id : {0u, 121u, 137u, 149u, 164u, 171u}) {
        EXPECT_EQ(tolk::LoadCommonString(id), "") << id;
    }
}

}  // namespace
