/*
 * Checks how boolean and text variables, alone and as table columns, read and write elements of an
 * XML document. The tests create the variables, call Load, and then change elements directly with
 * SetText to see whether the variable went to the document. A read takes the element's present
 * text, while an assignment is first compared with the value the variable holds and skipped when
 * equal. Table cells are reached by a zero-based row index, and rows that do not exist are not
 * created by writing to them.
 */
#include <climits>

#include "Platform/text/Utf.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlBool.h"
#include "TolkCommon/xml/HalvorXmlString.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

namespace {

using BoolTest = XmlVariableTest;

TEST_F(BoolTest, ReadsRewriteYesAndNoAndKeepOtherWords) {
    HalvorXmlBool enabled(&m_document, "Pump", "Enabled", nullptr);
    HalvorXmlBool missing(&m_document, "Pump", "Missing", nullptr);
    Load();
    EXPECT_EQ(enabled.TypeName(), "xsd:boolean");
    // INT_MAX stands for a text that is not one of the four known words, which are matched with
    // their case: "True" gives INT_MAX and is not rewritten. Converted to bool it counts as true,
    // because it is not zero.
    struct Case {
        const char* stored;
        int value;
        bool truth;
        const char* after;
    } cases[] = {
        {"yes", 1, true, "true"},     {"no", 0, false, "false"},       {"true", 1, true, "true"},
        {"false", 0, false, "false"}, {"True", INT_MAX, true, "True"}, {"", INT_MAX, true, ""},
    };
    for (const auto& c : cases) {
        SetText("//Pump/Enabled", c.stored);
        EXPECT_EQ(static_cast<int>(enabled), c.value) << c.stored;
        EXPECT_EQ(Text("//Pump/Enabled"), c.after) << c.stored;
        // The read above may have rewritten the element, so the original word is put back before
        // the bool conversion is tried.
        SetText("//Pump/Enabled", c.stored);
        EXPECT_EQ(static_cast<bool>(enabled), c.truth) << c.stored;
    }
    SetText("//Pump/Enabled", "no");
    EXPECT_EQ(std::string(static_cast<const char*>(enabled)), "no");  // as stored
    EXPECT_EQ(static_cast<int>(missing), INT_MAX);
    EXPECT_TRUE(static_cast<bool>(missing));
}

TEST_F(BoolTest, WritesSkipAnUnchangedValueUntilReset) {
    HalvorXmlBool enabled(&m_document, "Pump", "Enabled", nullptr);
    Load();
    enabled = true;
    EXPECT_EQ(Text("//Pump/Enabled"), "true");
    // Changed behind the variable's back, so a skipped write can be told from a repeated one.
    SetText("//Pump/Enabled", "x");
    enabled = true;
    EXPECT_EQ(Text("//Pump/Enabled"), "x");
    // Drops the value held, so the same true is written again.
    enabled.ResetValue();
    enabled = true;
    EXPECT_EQ(Text("//Pump/Enabled"), "true");
    enabled = false;
    EXPECT_EQ(Text("//Pump/Enabled"), "false");
    enabled = INT_MAX;  // the value becomes 0; nothing is written
    EXPECT_EQ(Text("//Pump/Enabled"), "false");
    enabled = 5;  // any other non-zero value is true
    EXPECT_EQ(Text("//Pump/Enabled"), "true");
    enabled = -1;
    EXPECT_EQ(Text("//Pump/Enabled"), "true");
    enabled = 0;
    EXPECT_EQ(Text("//Pump/Enabled"), "false");
    enabled = "maybe";  // a text is written as it stands
    EXPECT_EQ(Text("//Pump/Enabled"), "maybe");
    HalvorXmlBool other(&m_document, "Pump", "Missing", nullptr);
    enabled = other;  // INT_MAX: nothing written
    EXPECT_EQ(Text("//Pump/Enabled"), "maybe");
}

TEST_F(BoolTest, TheSchemaLeavesTheTwoChoices) {
    HalvorXmlBool mode(&m_document, "Pump", "Mode", nullptr);
    Load();
    EXPECT_EQ(mode.TypeName(), "ModeType");
    ASSERT_EQ(mode.GetChoices(0)->size(), 2u);
    EXPECT_EQ(mode.GetChoices(0)->at(1).text.ToUtf8(), "true");
    // The copy is made after Load and has the choices without a Load of its own.
    HalvorXmlBool copy(mode);
    EXPECT_EQ(copy.GetChoices(0)->size(), 2u);
}

// A table with one boolean and one text column. The base class is constructed before the members,
// so the table part already exists when the columns receive it as their owner.
class HoldAndNoteTable : public HalvorXmlTable {
public:
    explicit HoldAndNoteTable(HalvorXmlDocument* document)
        : HalvorXmlTable(document, "Pump", "StepRow", "StepTable"),
          hold(document, "Pump", "Hold", this),
          note(document, "Pump", "Note", this) {}
    HalvorXmlBool hold;
    HalvorXmlString note;
};

TEST_F(XmlVariableTest, BooleanCellsOnlyFalseIsFalse) {
    HoldAndNoteTable table(&m_document);
    Load();
    // The direct reference looks at the cell's text, where only "false" counts as false. It must
    // come before the indexing below, which changes that text.
    EXPECT_TRUE(static_cast<bool>(HalvorXmlBoolRef(&table.hold, 0)));  // "no"
    // Indexing reads the cell through the column, which rewrites "no".
    EXPECT_FALSE(static_cast<bool>(table.hold[0]));
    EXPECT_EQ(Text("(//StepRow/Hold)[1]"), "false");
    EXPECT_FALSE(static_cast<bool>(table.hold[1]));
    EXPECT_TRUE(static_cast<bool>(table.hold[2]));  // empty
    EXPECT_FALSE(static_cast<bool>(table.hold[3]));
    // Rows count from 0 here and from 1 in the XPath, so hold[1] is the second cell.
    table.hold[1] = true;
    EXPECT_EQ(Text("(//StepRow/Hold)[2]"), "true");
    table.hold[2] = "later";
    EXPECT_EQ(Text("(//StepRow/Hold)[3]"), "later");
    // Row 3 lies behind the last of three rows; the write is dropped and the row count stays.
    table.hold[3] = "no row";
    EXPECT_EQ(table.GetRowCount(true, nullptr), 3);
}

using StringTest = XmlVariableTest;

TEST_F(StringTest, MaxLengthCutsBytesWithoutSplittingCharacters) {
    HalvorXmlString name(&m_document, "Pump", "Name", nullptr);        // maxLength 5
    HalvorXmlString comment(&m_document, "Pump", "Comment", nullptr);  // xsd:string
    HalvorXmlString plate(&m_document, "Pump", "Plate", nullptr);      // no maxLength facet
    Load();
    EXPECT_EQ(name.MaxLength(), 5u);
    EXPECT_EQ(comment.MaxLength(), 0u);
    EXPECT_EQ(plate.MaxLength(), 0u);
    // The limit is five bytes. "abcd" and a two-byte letter make six, so the letter goes and four
    // bytes remain; two three-byte letters also make six, and only the first is kept.
    struct Case {
        const char* assigned;
        const char* stored;
    } cases[] = {
        {"abcdefg", "abcde"},
        {"abc\xC3\xA9xyz", "abc\xC3\xA9"},
        {"abcd\xC3\xA9", "abcd"},  // the two-byte letter does not fit
        {"\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"ab", "ab"},
    };
    for (const auto& c : cases) {
        name = c.assigned;
        EXPECT_EQ(Text("//Pump/Name"), c.stored) << c.assigned;
    }
    name = "abcde";
    // The variable still holds "abcde" while the document says "zz", so a write would show. The
    // comparison works on the text and is the same for a UTF-16 argument.
    SetText("//Pump/Name", "zz");
    name = u"abcde";  // equal to the text held: not written
    EXPECT_EQ(Text("//Pump/Name"), "zz");
    EXPECT_EQ(std::string(static_cast<const char*>(name)), "zz");
    EXPECT_TRUE(name == std::string("zz"));
    EXPECT_TRUE(name != std::string("ab"));
    std::string longText(300, 'x');
    comment = longText.c_str();
    // A MaxLength of 0 means no limit, so all 300 characters are stored.
    EXPECT_EQ(Text("//Pump/Comment"), longText);
    name.ResetValue();
    name = "";
    // After ResetValue an empty text counts as unchanged, so "zz" stays in the document.
    EXPECT_EQ(Text("//Pump/Name"), "zz");
    name = comment;
    // The limit of the variable assigned to applies, not that of the source.
    EXPECT_EQ(Text("//Pump/Name"), "xxxxx");
}

TEST_F(XmlVariableTest, TextCellsAreWrittenUncut) {
    HoldAndNoteTable table(&m_document);
    Load();
    EXPECT_EQ(table.note.MaxLength(), 5u);
    EXPECT_EQ(std::string(static_cast<const char*>(table.note[1])), "b");
    // The column reports a limit of 5, but a write through a cell does not apply it.
    table.note[1] = "longer than five";
    EXPECT_EQ(Text("(//StepRow/Note)[2]"), "longer than five");
    // A row that does not exist reads as a null pointer, not as an empty text, so callers must
    // check before using it.
    EXPECT_EQ(static_cast<const OLECHAR*>(table.note[7]), nullptr);
    table.note[7] = "none";
    EXPECT_EQ(table.GetRowCount(true, nullptr), 3);
}

}  // namespace
