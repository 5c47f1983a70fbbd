/*
 * Tests a list of strings kept in the registry as values named 1, 2, 3 and so on. Put writes such
 * values directly and Stored reads them back, so that Load and Store are each checked against the
 * raw key and not against one another. The remaining tests fill the list from text and look at its
 * limits, its excluded entries and the move of a name to the head. A list has to be given both its
 * names by Load before Store writes anything.
 */
#include "TolkCommon/controls/RegistryList.h"

#include <string>
#include <vector>

#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

// Has to equal the path the list forms from "Zolan" and "Solvents"; otherwise Put and Stored would
// work on a different key from the list.
const std::string kRegistryListKey = "Software\\Halvor\\Instruments\\Zolan\\Solvents";

// A list of "Solvents" of "Zolan" against the test's own registry.
class RegistryListTest : public tolk::testing::QtWidgetTest {
protected:
    static void Put(const std::string& name, const tolk::RegistryValue& value) {
        tolk::RegistryKey key;
        // Create also opens a key that exists and leaves its values alone, so several calls of Put
        // add up. A failed ASSERT leaves Put only; the calling test goes on.
        ASSERT_EQ(tolk::RegistryKey::Create(kRegistryListKey, key), tolk::RegistryStatus::Ok);
        ASSERT_EQ(key.SetValue(name, value), tolk::RegistryStatus::Ok);
    }
    static void Put(const std::string& name, const std::string& text) {
        Put(name, tolk::RegistryValue::FromString(text));
    }
    // The values of the list's key, name=text in their order; "missing"
    // without the key.
    static std::vector<std::string> Stored() {
        tolk::RegistryKey key;
        // A key without values gives an empty vector, so the two cases stay apart.
        if (tolk::RegistryKey::Open(kRegistryListKey, key) != tolk::RegistryStatus::Ok)
            return {"missing"};
        std::vector<std::string> names;
        key.ValueNames(names);
        std::vector<std::string> values;
        for (const std::string& name : names) {
            tolk::RegistryValue value;
            key.QueryValue(name, value);
            values.push_back(name + "=" + value.Text());
        }
        return values;
    }

    RegistryList list;
};

using Entries = std::vector<std::string>;

TEST_F(RegistryListTest, LoadStopsAtTheFirstGapAndSkipsEmptyValues) {
    Put("1", "Water");
    Put("2", "Methanol");
    Put("4", "Hexane");
    list.Load("Zolan", "Solvents");
    // There is no value 3, so reading ends after 2 and Hexane under 4 is not reached.
    EXPECT_EQ(list.Entries(), (Entries{"Water", "Methanol"}));

    tolk::RegistryKey key;
    ASSERT_EQ(tolk::RegistryKey::Open(kRegistryListKey, key), tolk::RegistryStatus::Ok);
    key.DeleteValue("4");
    Put("2", "");
    Put("3", "Acetonitrile");
    list.Load("Zolan", "Solvents");
    // Now 2 exists but is empty: it is passed over and, unlike a missing number, does not end the
    // reading.
    EXPECT_EQ(list.Entries(), (Entries{"Water", "Acetonitrile"}));

    list.Load("Zolan", "Columns");  // no such key
    // The two entries of the load before are gone too: Load replaces the list even when it finds
    // no key.
    EXPECT_EQ(list.GetCount(), 0);
}

// A value longer than any reading buffer is cut like every other and does
// not end the list (it once did, and the next Store lost what followed).
TEST_F(RegistryListTest, LongEntriesAreCutAndDoNotEndTheList) {
    const std::string sixty(60, 'x');
    Put("1", sixty);
    Put("2", std::string(300, 'y'));
    Put("3", "Water");
    // These are 51 characters in 53 bytes. The cut leaves 50 characters, which take 51 bytes, so
    // the limit counts characters and does not split the two bytes of an é.
    Put("4", std::string(49, 'a') + "\xC3\xA9\xC3\xA9");  // é at the 50th and 51st
    list.Load("Zolan", "Solvents");
    EXPECT_EQ(list.Entries(), (Entries{std::string(50, 'x'), std::string(50, 'y'), "Water",
                                       std::string(49, 'a') + "\xC3\xA9"}));

    list.Store();
    EXPECT_EQ(Stored().size(), 4u);
    EXPECT_EQ(Stored()[2], "3=Water");
}

TEST_F(RegistryListTest, StoreWritesExactlyOneToNOfTheTrimmedEntries) {
    // Six old values against two new entries: 3 to 6 must be gone after Store, or the next Load
    // would read on into them.
    for (int n = 1; n <= 6; ++n) Put(std::to_string(n), "old" + std::to_string(n));
    Put("Other", "kept away");
    list.Load("Zolan", "Solvents");
    // The whole text is trimmed, its lines are not (until they are stored).
    list.SetListFromText("  Water  \r\n \r\nMethanol\r\n\r\n\r\n", false);
    EXPECT_EQ(list.Entries(), (Entries{"Water  ", " ", "Methanol"}));
    list.Store();
    // The entry of one blank is empty once trimmed and is left out, so Methanol is stored as 2 and
    // no gap arises. The value "Other" is gone as well.
    EXPECT_EQ(Stored(), (Entries{"1=Water", "2=Methanol"}));
}

TEST_F(RegistryListTest, StoreWithoutBothNamesChangesNothing) {
    Put("1", "Water");
    // Three incomplete lists follow: one never loaded, one without the instrument and one without
    // the list name.
    RegistryList unnamed;
    unnamed.SetListFromText("Hexane", false);
    unnamed.Store();
    unnamed.Load("", "Solvents");
    unnamed.SetListFromText("Hexane", false);
    unnamed.Store();
    // Without the instrument the delete would have reached
    // "Software\Halvor\Instruments\Solvents", a list of no instrument.
    unnamed.Load("Zolan", "");
    unnamed.Store();
    EXPECT_EQ(Stored(), Entries{"1=Water"});
    tolk::RegistryKey key;
    EXPECT_EQ(tolk::RegistryKey::Open("Software\\Halvor\\Instruments\\Solvents", key),
              tolk::RegistryStatus::NotFound);
}

TEST_F(RegistryListTest, ExcludedEntriesAreKeptButNeitherStoredNorGivenAsText) {
    RegistryList columns("~");
    columns.Load("Zolan", "Solvents");
    columns.SetListFromText("C18\r\n~internal\r\nSilica", false);
    EXPECT_EQ(columns.GetCount(), 3);
    std::string text;
    EXPECT_EQ(columns.GetListAsText(text), "C18\r\nSilica\r\n");
    columns.Store();
    // Silica is numbered 2 although it is the third entry. Numbering it 3 would leave a gap, at
    // which Load stops.
    EXPECT_EQ(Stored(), (Entries{"1=C18", "2=Silica"}));
}

TEST_F(RegistryListTest, SetListFromTextCountsPastTheLimitOnlyWhenCounting) {
    list.MaxCount() = 3;
    list.MaxStringLength() = 4;
    const std::string text = "one\r\ntwo\r\n\r\nthree\r\nfour\r\nfive";
    // Counting finds five lines, as the empty one does not count and the limit of 3 is ignored.
    // Filling stops at three and cuts "three" to "thre".
    EXPECT_EQ(list.SetListFromText(text, true), 5);
    EXPECT_EQ(list.GetCount(), 0);  // untouched
    EXPECT_EQ(list.SetListFromText(text, false), 3);
    EXPECT_EQ(list.Entries(), (Entries{"one", "two", "thre"}));
}

TEST_F(RegistryListTest, AFullListDropsItsLastEntryForANewName) {
    std::string text;
    for (int n = 1; n <= 1000; ++n) text += "S" + std::to_string(n) + "\r\n";
    // No limit is set here, so the list's own applies, and 1000 entries fill it exactly.
    ASSERT_EQ(list.SetListFromText(text, false), 1000);
    // False means the name was not in the list. The order is now New, S1 to S999, with S1000
    // dropped.
    EXPECT_FALSE(list.MoveToHead("New"));
    EXPECT_EQ(list.GetCount(), 1000);
    EXPECT_EQ(list.Entries().front(), "New");
    EXPECT_EQ(list.Entries().back(), "S999");
    EXPECT_TRUE(list.MoveToHead("S500"));  // known: no entry dropped
    EXPECT_EQ(list.GetCount(), 1000);
    // S500 moved from its place to the front, which pushed New to the second position.
    EXPECT_EQ(list.Entries()[1], "New");
}

}  // namespace
