// Reading association texts back: the hidden key, the entry an association
// denotes, serial number, address, model and key, and the bus address.
#include <gtest/gtest.h>

#include <string>

#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkEditMgr/config/AssociationText.h"
#include "TolkEditMgr/tests/ConfigFixture.h"

namespace {

using config_testing::kGap;

// Tables of texts are run through the functions that take an association apart into its visible
// part, a run of blanks and a hidden key, and a failing row is named by its text. Fake combo boxes
// stand in for the dialog's lists. The readers differ in strictness: GetAssociationKey needs at
// least two blanks before a key, whereas ParseAssociation also finds x_y after the single blank in
// "A SN x_y".
TEST(AssociationTextTest, TheKeyIsTheTailAfterTheFirstRunOfBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"Tamber SN 12" + kGap + "Tamber_1", "Tamber_1"},
        {"Corrin @ 5" + kGap + "Corrin_2", "Corrin_2"},
        {"Tamber SN 12", ""},
        {"<Not Found>", ""},
        {"", ""},
        {"  abc", ""},  // a run at the first character does not count
        {"x  ", ""},
        {"x  a  b", "a  b"},
    };
    for (const auto& [entry, key] : cases) EXPECT_EQ(GetAssociationKey(entry), key) << entry;

    // The overload for a list reads the selected entry, so the key is empty until something is
    // selected.
    FakeComboBox list;
    list.items = {"Drevin SN 1" + kGap + "Drevin_4"};
    EXPECT_EQ(GetAssociationKey(list), "");
    list.SetCurrentSelection(0);
    EXPECT_EQ(GetAssociationKey(list), "Drevin_4");
}

// The expected numbers are positions in the list, counting the empty entry at 0, and -1 means not
// found. The comparison heeds case, and a key appended to the searched text does not disturb it.
TEST(AssociationTextTest, AnAssociationFindsTheEntryOfItsWholeVisiblePart) {
    FakeComboBox list;
    // The entry for 51 stands before the one for 5 on purpose: a search by mere beginning would
    // stop at position 1 for "Drevin SN 5" instead of going on to 2.
    list.items = {"", "Drevin SN 51" + kGap + "Drevin_2", "Drevin SN 5" + kGap + "Drevin_1",
                  "Tamber SN 5" + kGap + "Tamber_1", "Corrin @ 5" + kGap + "Corrin_1"};
    const std::pair<std::string, int> cases[] = {
        // A Drevin association finds its Drevin entry (it was once renamed
        // to "Ixtal" first and found nothing).
        {"Drevin SN 5", 2},
        {"Drevin SN 51", 1},
        {"Tamber SN 5", 3},
        {"Corrin @ 5", 4},
        {"Tamber SN 5" + kGap + "Tamber_1", 3},
        {"Tamber SN 5    x", -1},
        {"Tamber SN", -1},
        {"tamber SN 5", -1},
        {"Ixtal SN 5", -1},
        {"", -1},
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ(FindAssociationItem(list, text), index) << text;
}

TEST(AssociationTextTest, AnAssociationIsTakenApart) {
    struct Case {
        std::string text;
        const char* serial;
        const char* address;
        const char* model;  // "-": left as it was
        const char* key;
    } cases[] = {
        {"Tamber SN 1234" + kGap + "Tamber_1", "1234", "", "Tamber", "Tamber_1"},
        {"Corrin @ 5" + kGap + "Corrin_2", "", "5", "Corrin", "Corrin_2"},
        {"Corrin @ 5", "", "5", "Corrin", ""},
        {"Rivok SN ????", "????", "", "Rivok", ""},
        {"SN 77", "77", "", "-", ""},
        {"@ 4", "", "4", "-", ""},
        {"<Not Found>", "", "", "-", ""},
        {"Pexin @ 9  SN 3", "3", "", "Pexin @ 9 ", ""},
        {"A SN x_y", "x_y", "", "A", "x_y"},
        {"_x", "", "", "-", ""},
        {"a_b", "", "", "-", ""},
        {"", "", "", "-", ""},
    };
    for (const Case& c : cases) {
        // The outputs start with leftovers to show that serial, address and key are overwritten
        // even when nothing is found, while the model keeps its old value if no model name
        // precedes the mark.
        std::string serial = "old", address = "old", model = "-", key = "old";
        ParseAssociation(c.text, serial, address, &model, &key);
        EXPECT_EQ(serial, c.serial) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(model, c.model) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
    // The model and key can be left out of the call.
    std::string serial, address;
    ParseAssociation("Corrin @ 5", serial, address);
    EXPECT_EQ(address, "5");
}

// An address of 32 is accepted, while 0 and 33 give -1. When several marks occur, an unusable one
// is passed over and the last usable one counts: "x @ 3x @ 7" gives 7 and "x @ 9 @ 4" gives 4. A
// single blank after the number spoils it, but the full gap before a key does not.
TEST(AssociationTextTest, TheBusAddressStandsAfterTheFirstCharacter) {
    const std::pair<std::string, int> cases[] = {
        {"Corrin @ 5" + kGap + "Corrin_1", 5},
        // Associations rebuilt on load end with the address.
        {"Corrin @ 5", 5},
        {"Pexin @ 32", 32},
        {"x @ 33", -1},
        {"x @ 1 ", -1},
        {"x @ 0", -1},
        {"x @ 50 ", -1},
        {"@ 5 ", -1},
        {"x @ 3x @ 7", 7},
        {"x @ 9 @ 4", 4},
        {"Tamber SN 5", -1},
        {"", -1},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(AddressOfAssociation(text), address) << text;
}

// The placeholder has to match exactly, so one blank after it makes the text count as set. "@ 0"
// is set as well, although 0 is not a usable address.
TEST(AssociationTextTest, UnsetAssociations) {
    EXPECT_TRUE(IsUnsetAssociation("<Not Found>"));
    EXPECT_TRUE(IsUnsetAssociation("   "));
    EXPECT_TRUE(IsUnsetAssociation(""));
    EXPECT_FALSE(IsUnsetAssociation("<Not Found> "));
    EXPECT_FALSE(IsUnsetAssociation("@ 0"));
}

}  // namespace
