/*
 * Checks variables whose values come from lists of choices, where a choice has a display text, an
 * optional alias, a number and a language-independent id. Lists are filled from schema ids or by
 * hand; reads take the element's text and look it up, and writes turn a number or text back into
 * the form the document stores. The variable also holds the last text it read or wrote, so tests
 * often change the document behind it to see whether an access really happens. Combo boxes and
 * table cells use the same lists.
 */
#include <climits>

#include "Platform/locale/LocaleProvider.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

namespace {

std::string Utf8(const OLECHAR* text) {
    return text ? tolk::Utf16ToUtf8(text) : "(null)";
}

// What a choice list holds, as "display=value/independent" entries.
std::vector<std::string> Entries(const ChoiceList* choices) {
    std::vector<std::string> entries;
    // A missing list gives the same result as an empty one; tests that care about the difference
    // compare the pointer itself.
    if (!choices) return entries;
    for (const ListedChoice& choice : *choices) {
        entries.push_back(choice.DisplayText().ToUtf8() + "=" + std::to_string(choice.value) + "/" +
                          choice.independentText.ToUtf8());
    }
    return entries;
}

using Strings = std::vector<std::string>;

using ListedChoiceTest = tolk::testing::TolkTest;

TEST_F(ListedChoiceTest, AliasIsShownAndCopiesAreDeep) {
    ListedChoice choice(u"Valve A", 3, "Valve_3");
    EXPECT_FALSE(choice.IsByPosition());
    EXPECT_EQ(choice.DisplayText().ToUtf8(), "Valve A");
    choice.SetAlias(u"Injector");
    choice.SetAlias(choice.alias);  // its own alias: unchanged
    EXPECT_EQ(choice.DisplayText().ToUtf8(), "Injector");
    // Text, alias and id all match, but case has to agree, so valve a fails below.
    for (const char16_t* form : {u"Valve A", u"Injector", u"Valve_3"}) {
        EXPECT_TRUE(choice.Matches(form));
    }
    EXPECT_FALSE(choice.Matches(u"valve a"));
    ListedChoice copy = choice;
    // Removing the copy's alias must not reach the original, which still shows Injector
    // afterwards.
    copy.SetAlias(nullptr);
    EXPECT_EQ(copy.DisplayText().ToUtf8(), "Valve A");
    EXPECT_EQ(choice.DisplayText().ToUtf8(), "Injector");
    EXPECT_NE(copy.text.m_str, choice.text.m_str);
    EXPECT_TRUE(ListedChoice().IsByPosition());
}

// The three variables belong to one document and exist before a test loads it, so that binding the
// schema can fill their lists. Tests that skip the load work with choices added by hand.
class EnumTest : public XmlVariableTest {
protected:
    HalvorXmlEnum mode{&m_document, "Pump", "Mode", nullptr};    // Low (Level_0), High (Level_1)
    HalvorXmlEnum curve{&m_document, "Pump", "Curve", nullptr};  // two lists from ids
    HalvorXmlEnum valve{&m_document, "Pump", "Valve", nullptr};
};

TEST_F(EnumTest, SchemaIdsGiveValuesListsAndDisplayTexts) {
    HalvorXmlEnum temperature(&m_document, "Pump", "Temperature", nullptr);
    Load();
    EXPECT_EQ(curve.GetNumberOfChoiceLists(), 2);
    // Curve[Linear]_6 gives Linear the value 6, while Hold has no id of its own and takes its
    // position, 1. In Curve_2B the digit is the value and the letter B selects the second list.
    EXPECT_EQ(Entries(curve.GetChoices(0)), (Strings{"Linear=6/Curve[Linear]_6", "Hold=1/"}));
    EXPECT_EQ(Entries(curve.GetChoices(1)), (Strings{"Convex=2/Curve_2B"}));  // "_9Z" is dropped
    // A bracketed id changes only its own choice; an id without a number
    // takes the choice's position.
    EXPECT_EQ(Entries(valve.GetChoices(0)),
              (Strings{"Manual=0/Valve[Manual]_0", "Auto=1/Valve_1", "Open=2/", "Shut=3/Shut"}));
    // The enumeration of a union's first member type.
    EXPECT_EQ(temperature.TypeName(), "OffWord");
    EXPECT_EQ(Entries(temperature.GetChoices(0)), (Strings{"Off=0/Heater_0"}));
    // Binding again replaces what callers added.
    mode.AddChoice(u"Extra", 9, 0);
    EXPECT_TRUE(mode.InitializeFromSchema());
    EXPECT_EQ(Entries(mode.GetChoices(0)), (Strings{"Low=0/Level_0", "High=1/Level_1"}));
}

TEST_F(EnumTest, LanguageResourcesGiveDisplayTextsAndAliases) {
    HalvorXmlResources user(true);
    HalvorXmlResources native(true);
    // The user resource renames Level_1 and the native one Level_0, so the result shows that both
    // are consulted. They become aliases, and the schema text High stays underneath.
    OpenResources(user, "user.xml",
                  R"(<R><Type name="ModeType"><Enum id="Level_1" value="Hoch"/></Type></R>)");
    OpenResources(native, "native.xml",
                  R"(<R><Type name="ModeType"><Enum id="Level_0" value="Lo"/></Type></R>)");
    // Set before the load, because binding the schema is what turns the resources into aliases.
    m_document.SetResources(&user);
    m_document.SetNativeResources(&native);
    Load();
    EXPECT_EQ(Entries(mode.GetChoices(0)), (Strings{"Lo=0/Level_0", "Hoch=1/Level_1"}));
    EXPECT_EQ(mode.GetChoices(0)->at(1).text.ToUtf8(), "High");
    std::string joined;
    EXPECT_EQ(mode.SetChoices(joined, '\n', 0), "Lo\nHoch");
    // The resources are locals and end before the fixture's document, so its pointers to them are
    // cleared here.
    m_document.SetResources(nullptr);
    m_document.SetNativeResources(nullptr);
}

TEST_F(EnumTest, LookupsByTextValueAndPosition) {
    // Nothing is loaded in this test, so the list holds just the three choices added below.
    HalvorXmlEnum levels(&m_document, "Pump", "Mode", nullptr);
    levels.AddChoice(u"Zero", 0);
    levels.AddChoice(u"Five", 5);
    levels.AddChoice(u"Seven", 7, "Level_7");
    levels.SetChoiceAlias(5, CComBSTR(u"Half"), 0);
    struct TextCase {
        const char16_t* text;
        // INT_MAX is the answer for a text that matches nothing, since 0 and small numbers are
        // real values. List -1 asks for a search through all lists.
        int value;
    } texts[] = {{u"Five", 5},        {u"Half", 5},   {u"Level_7", 7},
                 {u"seven", INT_MAX}, {u"", INT_MAX}, {nullptr, INT_MAX}};
    for (const auto& c : texts) EXPECT_EQ(levels.Lookup(c.text, -1), c.value) << Utf8(c.text);
    struct ValueCase {
        int value;
        const char* display;
    } values[] = {{7, "Seven"},
                  {5, "Half"},
                  {1, "Half"} /* by position */,
                  {3, "**NoMatch**"},
                  {-1, "**NoMatch**"}};
    for (const auto& c : values) EXPECT_EQ(levels.Lookup(c.value, 0).ToUtf8(), c.display);
    EXPECT_EQ(levels.Lookup(7, 1).ToUtf8(), "**NoMatch**");

    // A known text is turned into its display form; an unknown one is handed back unchanged.
    EXPECT_EQ(Utf8(levels.LocalValue(u"Five", 0)), "Half");
    EXPECT_EQ(Utf8(levels.LocalValue(u"Other", 0)), "Other");
    EXPECT_EQ(levels.LocalValue("Level_7", -1), "Seven");  // all lists active: list 0
    EXPECT_EQ(levels.GetChoiceIndex(u"Half", 0), 1);
    EXPECT_EQ(levels.GetChoiceIndex(u"Five", 0), 1);
    EXPECT_EQ(levels.GetChoiceIndex(u"Level_7", 0), -1);  // not by its independent text
    EXPECT_EQ(levels.GetChoiceIndex(u"Five", -1), -1);    // no single list is active
    EXPECT_EQ(Utf8(levels.GetChoiceString(1, 0)), "Half");
    EXPECT_EQ(levels.GetChoiceString(3, 0), nullptr);
    EXPECT_EQ(levels.GetChoiceString(0, -1), nullptr);

    // Choices by position give their position, and an empty text can match.
    ChoiceList byPosition{ListedChoice(u"A", INT_MAX), ListedChoice(u"", INT_MAX)};
    levels.SetChoiceList(&byPosition, 0);
    EXPECT_EQ(levels.Lookup(u"A", 0), 0);
    levels.AllowEmptyString(true);
    // The result is 0, not the 1 of the choice whose text is empty.
    EXPECT_EQ(levels.Lookup(u"", 0), 0);  // the first choice's alias is empty
}

TEST_F(EnumTest, ChoiceListsGrowUpToTwenty) {
    HalvorXmlEnum lists;
    EXPECT_EQ(lists.GetActiveChoiceList(), 0);
    lists.AddChoice(u"zero", 0, 0);
    // Naming list 3 creates the lists up to it, empty ones included, which makes four.
    lists.AddChoice(u"three", 3, 3);
    EXPECT_EQ(lists.GetNumberOfChoiceLists(), 4);
    EXPECT_EQ(Entries(lists.GetChoices(0)), (Strings{"zero=0/"}));
    EXPECT_TRUE(lists.GetChoices(2)->empty());
    // The highest index is 19, so this choice is dropped and the count stays at four.
    lists.AddChoice(u"twenty", 20, 20);
    lists.AddChoice(u"linked", 5, &lists, 1, 2, 7);  // never grows the lists
    EXPECT_EQ(lists.GetNumberOfChoiceLists(), 4);
    EXPECT_EQ(lists.LinkedVariable(), &lists);
    lists.SetActiveChoiceList(5);
    // There is no list 5, so the active list becomes -1, which stands for all lists, instead of
    // staying as it was.
    EXPECT_EQ(lists.GetActiveChoiceList(), -1);
    lists.SetActiveChoiceList(3);
    EXPECT_EQ(lists.GetActiveChoiceList(), 3);

    lists.SetNumberOfChoiceLists(2, false);  // never shrinks
    EXPECT_EQ(lists.GetNumberOfChoiceLists(), 4);
    // The flag decides whether the contents survive a growth: true keeps them, and the later
    // growth to 20 with false leaves list 3 empty. Refused calls, such as 2 or 21, change neither
    // count nor contents.
    lists.SetNumberOfChoiceLists(6, true);
    EXPECT_EQ(Entries(lists.GetChoices(3)), (Strings{"three=3/"}));
    lists.SetNumberOfChoiceLists(21, false);
    EXPECT_EQ(lists.GetNumberOfChoiceLists(), 6);
    lists.SetNumberOfChoiceLists(20, false);
    EXPECT_EQ(lists.GetNumberOfChoiceLists(), 20);
    EXPECT_TRUE(lists.GetChoices(3)->empty());
    EXPECT_EQ(lists.GetChoices(20), nullptr);

    lists.AddChoice(u"a", 1, 19);
    lists.ClearChoices(19);
    EXPECT_TRUE(lists.GetChoices(19)->empty());
    lists.AddChoice(u"b", 1, 2);
    // Index -1 empties the lists but does not remove them; the count is still 20.
    lists.ClearChoices(-1);
    EXPECT_TRUE(lists.GetChoices(2)->empty());
    EXPECT_EQ(lists.GetNumberOfChoiceLists(), 20);
}

TEST_F(EnumTest, CopiesOwnTheirChoiceLists) {
    Load();
    {
        // The copy lives in its own block, so it is changed and destroyed before the original is
        // checked. Shared lists would show up as altered or freed entries.
        HalvorXmlEnum copy(mode);
        copy.AddChoice(u"Max", 2, 0);
        copy.SetChoiceAlias(CComBSTR(u"Low"), CComBSTR(u"Min"), 0);
        copy.SetNumberOfChoiceLists(3, true);
        EXPECT_EQ(Entries(copy.GetChoices(0)),
                  (Strings{"Min=0/Level_0", "High=1/Level_1", "Max=2/"}));
    }
    EXPECT_EQ(Entries(mode.GetChoices(0)), (Strings{"Low=0/Level_0", "High=1/Level_1"}));
    EXPECT_EQ(mode.GetNumberOfChoiceLists(), 1);
    ChoiceList given{ListedChoice(u"One", 1, "One_1")};
    mode.SetChoiceList(&given, 0);
    // Changed after the list was handed over; the variable still shows One because it took a copy.
    given[0].SetAlias(u"Uno");
    EXPECT_EQ(Entries(mode.GetChoices(0)), (Strings{"One=1/One_1"}));
}

TEST_F(EnumTest, ReadsFindTheChoiceWhateverFormIsStored) {
    Load();
    for (const char* stored : {"High", "Level_1"}) {
        // The document may hold the display text or the id. Both read as value 1 and are shown as
        // High, while NativeString returns what is really stored.
        SetText("//Pump/Mode", stored);
        EXPECT_EQ(static_cast<int>(mode), 1) << stored;
        EXPECT_EQ(Utf8(static_cast<const OLECHAR*>(mode)), "High") << stored;
        EXPECT_EQ(std::string(mode.NativeString()), stored);
    }
    EXPECT_TRUE(mode == std::string("High"));
    SetText("//Pump/Mode", "high");  // case matters
    // A text that matches no choice reads as -1 in both numeric forms.
    EXPECT_EQ(static_cast<int>(mode), -1);
    EXPECT_EQ(static_cast<float>(mode), -1.0f);
    EXPECT_TRUE(mode != std::string("High"));
}

TEST_F(EnumTest, WritesStoreTheIdOnlyInALanguageIndependentDocument) {
    Load();
    mode = 1;
    EXPECT_EQ(Text("//Pump/Mode"), "High");
    m_document.SetLanguageIndependent(true);
    // The variable already holds 1 from the write above, and with one list an unchanged value is
    // skipped. Going through 0 first makes the next write of 1 reach the document.
    mode = 0;
    mode = 1;
    EXPECT_EQ(Text("//Pump/Mode"), "Level_1");
    mode = u"Low";
    EXPECT_EQ(Text("//Pump/Mode"), "Level_0");
    // A value no choice has writes nothing and leaves no text.
    mode = 7;
    EXPECT_EQ(Text("//Pump/Mode"), "Level_0");
    EXPECT_EQ(Utf8(static_cast<const OLECHAR*>(mode)), "Low");
    // A text that matches no choice is stored as it stands, never as the id
    // an earlier lookup found.
    mode = u"Medium";
    EXPECT_EQ(Text("//Pump/Mode"), "Medium");
    EXPECT_EQ(static_cast<int>(mode), -1);
    // A choice without an id is stored by its display text.
    valve = u"Open";
    EXPECT_EQ(Text("//Pump/Valve"), "Open");
}

TEST_F(EnumTest, UnchangedTextsAreNotWrittenAgainWithOneList) {
    Load();
    // Reading makes the variable hold High. The text set next goes into the document directly, so
    // the variable does not know about it.
    static_cast<void>(static_cast<int>(mode));
    SetText("//Pump/Mode", "Low");
    mode = u"High";  // the text held already: skipped
    // Low is left standing, which proves that the write was skipped.
    EXPECT_EQ(Text("//Pump/Mode"), "Low");
    curve = u"Linear";
    SetText("//Pump/Curve", "x");
    curve = u"Linear";  // several lists: always written
    EXPECT_EQ(Text("//Pump/Curve"), "Linear");
}

TEST_F(EnumTest, ResetValueForgetsTheChoiceButNotTheDocument) {
    Load();
    EXPECT_EQ(static_cast<int>(mode), 1);
    // Forgetting makes the next write of 1 go through even though the variable held 1 a moment
    // ago.
    mode.ResetValue();
    SetText("//Pump/Mode", "Low");
    mode = 1;  // value and text were forgotten: the write happens
    EXPECT_EQ(Text("//Pump/Mode"), "High");
    mode.ResetValue();
    // After a second reset this read fetches High from the element and holds it, so the last write
    // of 1 is skipped and Low stays.
    EXPECT_EQ(std::string(static_cast<const char*>(mode)), "High");  // the element's text again
    SetText("//Pump/Mode", "Low");
    mode = 1;  // the text read is held: skipped
    EXPECT_EQ(Text("//Pump/Mode"), "Low");
}

TEST_F(EnumTest, UnlistedValuesAreReadAsNumbersWithThePoint) {
    tolk::NumberFormat comma;
    comma.decimalSeparator = ",";
    // Declared before the object that installs it, so that it is still there when the former
    // provider is restored.
    tolk::FixedLocaleProvider provider(comma);
    tolk::ScopedLocaleProvider installed(provider);
    Load();
    mode.AcceptUnlistedValues(true);
    SetText("//Pump/Mode", "12.5");
    // The document writes numbers with a point whatever the locale says; read with the comma, 12.5
    // would not come out whole. The int form still answers -1, because it gives the value of a
    // choice.
    EXPECT_FLOAT_EQ(static_cast<float>(mode), 12.5f);
    EXPECT_EQ(static_cast<int>(mode), -1);
}

TEST_F(EnumTest, DescribeListsTheChoices) {
    Load();
    std::string out;
    curve.Describe(out, 0);
    EXPECT_EQ(out,
              "Pump:Curve  (of Type CurveType)\r\nChoice 0=Linear (6)\r\nChoice 1=Hold (1)\r\n");
    HalvorXmlEnum positions;
    // The text is 62 characters long and is cut to 50 in the listing. Its value INT_MAX is printed
    // as the word indexed.
    positions.AddChoice(CComBSTR(std::string(60, 'x') + "yz"), INT_MAX);
    out.clear();
    positions.Describe(out, 0);
    EXPECT_EQ(out, "\r\nChoice 0=" + std::string(50, 'x') + " (indexed)\r\n");
    // The listing is appended to what the string already holds. There is no list 4, so just two
    // line breaks are added.
    positions.Describe(out, 4);
    EXPECT_EQ(out, "\r\nChoice 0=" + std::string(50, 'x') + " (indexed)\r\n\r\n\r\n");
}

TEST_F(EnumTest, SetChoicesFillsAndWidensTheComboBox) {
    Load();
    curve.SetChoiceAlias(1, CComBSTR(u"Keep level"), 0);
    FakeComboBox box;
    box.items = {"stale"};
    curve.SetChoices(&box, 0, true);
    EXPECT_EQ(box.resetCount, 1);
    EXPECT_EQ(box.items, (Strings{"Linear", "Keep level"}));
    // The widest entry is Keep level with 10 characters, so the width is 10 character widths plus
    // the scroll arrow and a margin of 8. The alias counts, not the shorter text Hold beneath it.
    EXPECT_EQ(box.droppedWidth,
              10 * FakeComboBox::kCharWidth + FakeComboBox::kScrollArrowWidth + 8);
    EXPECT_EQ(curve.GetActiveChoiceList(), 0);

    FakeComboBox narrow;
    curve.SetChoices(&narrow, 1, false);
    EXPECT_EQ(narrow.items, (Strings{"Convex"}));
    // Without the widening flag the width is left alone, but filling the box still makes list 1
    // the active one.
    EXPECT_EQ(narrow.droppedWidth, 0);
    EXPECT_EQ(curve.GetActiveChoiceList(), 1);

    FakeComboBox none;
    curve.SetChoices(&none, 7, true);  // no such list: emptied only
    EXPECT_EQ(none.resetCount, 1);
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(curve.GetActiveChoiceList(), 1);

    FakeComboBox hidden;
    hidden.hasWindow = false;
    curve.SetChoices(&hidden, 0, true);  // a box without a window is left alone
    EXPECT_EQ(hidden.resetCount, 0);
    EXPECT_TRUE(hidden.items.empty());
    // Without a box there is nothing to fill, yet the active list is switched to 0.
    curve.SetChoices(nullptr, 0, true);
    EXPECT_EQ(curve.GetActiveChoiceList(), 0);

    std::string joined = "old";
    // The old content is replaced, not extended, and the separator stands between entries but not
    // after the last. A missing list, as with 9 below, gives an empty text.
    EXPECT_EQ(curve.SetChoices(joined, '\n', 1), "Convex");
    EXPECT_EQ(curve.SetChoices(joined, ';', 0), "Linear;Keep level");
    EXPECT_EQ(curve.SetChoices(joined, ';', 9), "");
}

TEST_F(EnumTest, TheComboBoxSelectionIsWrittenAndFoundAgain) {
    Load();
    FakeComboBox box;
    mode.SetChoices(&box, 0, false);
    bool found = false;
    EXPECT_EQ(mode.GetComboBoxPosition(&found, &box), 1);
    EXPECT_TRUE(found);
    box.selection = 0;
    // Assigning the box writes the selected entry, here index 0 and thus Low, into the element.
    mode = box;
    EXPECT_EQ(Text("//Pump/Mode"), "Low");
    EXPECT_EQ(mode.GetComboBoxPosition(nullptr, nullptr), 0);
    box.selection = -1;
    SetText("//Pump/Mode", "High");
    mode = box;  // no selection: nothing
    EXPECT_EQ(Text("//Pump/Mode"), "High");
    mode.SetChoiceAlias(1, CComBSTR(u"Top"), 0);
    SetText("//Pump/Mode", "Level_1");
    // Reading makes the variable take up the text that was put into the document behind its back.
    // The position is then found through Top, the alias that Level_1 is shown as.
    static_cast<void>(static_cast<const OLECHAR*>(mode));
    EXPECT_EQ(mode.GetComboBoxPosition(&found, nullptr), 1);  // by its display form
    SetText("//Pump/Mode", "Other");
    static_cast<void>(static_cast<const OLECHAR*>(mode));
    EXPECT_EQ(mode.GetComboBoxPosition(&found, nullptr), -1);
    // The flag tells a text that is no choice apart from a real position, along with the -1.
    EXPECT_FALSE(found);
}

// A table whose choice column offers list 0 or list 1 depending on the row.
class CurveTable : public HalvorXmlTable {
public:
    explicit CurveTable(HalvorXmlDocument* document)
        : HalvorXmlTable(document, "Pump", "StepRow", "StepTable"),
          curve(document, "Pump", "Curve", this) {}
    HalvorXmlEnum curve;
};

TEST_F(XmlVariableTest, ChoiceCellsReadAndWriteTheirOwnRow) {
    CurveTable table(&m_document);
    Load();
    EXPECT_EQ(static_cast<int>(table.curve[0]), 6);
    EXPECT_EQ(static_cast<int>(table.curve[1]), 2);  // all lists are active: found in list 1
    // The third row holds a number that is no choice: it reads as -1 and matches the empty text.
    // Row 5 does not exist and also reads as -1.
    EXPECT_EQ(static_cast<int>(table.curve[2]), -1);
    EXPECT_EQ(static_cast<float>(table.curve[2]), -1.0f);
    EXPECT_EQ(static_cast<int>(table.curve[5]), -1);
    EXPECT_EQ(std::string(static_cast<const char*>(table.curve[0])), "Linear");
    EXPECT_TRUE(table.curve[1] == std::string("Convex"));
    EXPECT_TRUE(table.curve[0].Matches("Linear"));
    EXPECT_TRUE(table.curve[2].Matches(""));

    // A handle writes its own row, whatever row was indexed after it.
    HalvorXmlEnumRef first = table.curve[0];
    static_cast<void>(table.curve[1]);
    first = u"Hold";
    EXPECT_EQ(Text("(//StepRow/Curve)[1]"), "Hold");
    EXPECT_EQ(Text("(//StepRow/Curve)[2]"), "Convex");
    // The value 6 belongs to Linear in list 0, although this row held Convex from list 1, so a
    // write searches both lists.
    table.curve[1] = 6;
    EXPECT_EQ(Text("(//StepRow/Curve)[2]"), "Linear");
    table.curve[1] = 99;  // no choice: nothing written
    EXPECT_EQ(Text("(//StepRow/Curve)[2]"), "Linear");
    table.curve[4] = u"Hold";  // no such row
    // Writing to a row that is not there adds none: the count is still 3.
    EXPECT_EQ(table.GetRowCount(true, nullptr), 3);

    // With unlisted values accepted, the cell that gave -1 above now reads as the number it holds.
    table.curve.AcceptUnlistedValues(true);
    EXPECT_FLOAT_EQ(static_cast<float>(table.curve[2]), 12.5f);
}

}  // namespace
