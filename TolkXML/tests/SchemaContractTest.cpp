// The schemas answer every lookup the documents make: each module element
// has its type, each member of a parameter, status or configuration class
// its element with a type of the member's form, each table its row and
// columns, and the choices the drivers and the server read carry the values
// they expect.
#include <regex>

#include "Platform/testsupport/TolkTest.h"
#include "TolkXML/tests/ZolanData.h"

namespace tolk::testing {
namespace {

// S is Form::Text and T is Form::Table. Mixing them up sends a text member to ExpectTable, which
// then fails for want of a row.
constexpr Form F = Form::Float, I = Form::Int, E = Form::Choice, B = Form::Bool, S = Form::Text,
               T = Form::Table;

// One expected child of a module type. The form picks the check: ExpectModules hands Form::Table
// to ExpectTable and every other form to ExpectForm.
struct Member {
    std::string element;
    Form form;
};
using Members = std::vector<Member>;

// Element and type are kept apart because several elements can share a type: Vordel1 and Vordel4
// of the configuration are both tVordelConfig. The member list has to be complete, since
// ExpectModules compares its length with the number of children the schema declares.
struct SchemaModule {
    const char* element;
    const char* type;
    Members members;
};

// Both ends are included: Numbered("Switch", 0, 3, E) gives Switch0, Switch1, Switch2 and Switch3.
// A last number below the first gives an empty list.
Members Numbered(const char* prefix, int first, int last, Form form) {
    Members members;
    for (int i = first; i <= last; ++i) members.push_back({prefix + std::to_string(i), form});
    return members;
}

// Puts the parts one after another and drops no duplicates. A member named in two parts would be
// counted twice and break the comparison of counts in ExpectModules.
Members Join(std::initializer_list<Members> parts) {
    Members all;
    for (const Members& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One element stands for each module type, so Tamber-2 covers the members of tTamber. That the
// other numbers exist as well is checked in TopLevelElementsComeBeforeTheModuleTypes. A new child
// in the method schema needs an entry here, or the count in ExpectModules no longer agrees.
const std::vector<SchemaModule>& MethodModules() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. In a Join call the outer braces hold the parts, the next pair makes one Members list
    // and the innermost pair one Member; a Numbered call is a part of its own.
    static const std::vector<SchemaModule> modules = {
        {"Vordel1", "tVordel",
         Join({{{"FlowSourceA", I},
                {"FlowSourceB", I},
                {"SolventNameA", S},
                {"SolventNameB", S},
                {"LowPressureLimit", I},
                {"HighPressureLimit", I},
                {"SealWashPeriod", F}},
               Numbered("InitialSwitch", 1, 4, E),
               {{"VentValve", E},
                {"Analog1", E},
                {"Analog2", E},
                {"GradientTable", T},
                {"RunEvents", B},
                {"EventTable", T}}})},
        {"Tamber-2", "tTamber",
         Join({{{"SolventNameA", S},
                {"SolventNameB", S},
                {"SolventNameC", S},
                {"SolventNameD", S},
                {"SpargeA", B},
                {"SpargeB", B},
                {"SpargeC", B},
                {"SpargeD", B},
                {"SpargeRate", I},
                {"LowPressureLimit", I},
                {"HighPressureLimit", I}},
               Numbered("InitialSwitch", 1, 4, E),
               {{"ColumnTemperature", I},
                {"ColumnTemperatureLimit", I},
                {"Analog", E},
                {"GradientTable", T},
                {"RunEvents", B},
                {"EventTable", T}}})},
        {"Fennick-4", "tFennick",
         Join({{{"SolventNameA", S},
                {"SolventNameB", S},
                {"LowPressureLimit", I},
                {"HighPressureLimit", I}},
               Numbered("InitialSwitch", 1, 4, E),
               {{"GradientTable", T}, {"RunEvents", B}, {"EventTable", T}}})},
        {"Corrin",
         "tCorrin",
         {{"Enable", B},
          {"Temperature", F},
          {"LowTemperatureLimit", F},
          {"HighTemperatureLimit", F}}},
        {"Rivok", "tRivok",
         Join({Numbered("InitialSwitch", 1, 6, E),
               Numbered("InitialValve", 1, 3, E),
               {{"ColumnName", S}, {"RunEvents", B}, {"EventTable", T}}})},
        {"Pexin", "tPexin",
         Join({{{"FlowA", F},
                {"FlowB", F},
                {"FlowC", F},
                {"SolventNameA", S},
                {"SolventNameB", S},
                {"SolventNameC", S},
                {"LowPressureLimitA", I},
                {"LowPressureLimitB", I},
                {"LowPressureLimitC", I},
                {"HighPressureLimitA", I},
                {"HighPressureLimitB", I},
                {"HighPressureLimitC", I},
                {"FlowContributionA", S},
                {"FlowContributionB", S},
                {"FlowContributionC", S}},
               Numbered("InitialSwitch", 1, 4, E),
               {{"RunEvents", B}, {"EventTable", T}}})},
    };
    return modules;
}

// The type names recur from the method schema, but they are looked up in the status schema and
// have other members. Forms differ between modules too: CompositionA is a Float in tVordel and an
// Int in tTamber. The Pexin switches count from 0 here, while the method's InitialSwitch elements
// count from 1.
const std::vector<SchemaModule>& StatusModules() {
    static const std::vector<SchemaModule> modules = {
        {"Vordel3",
         "tVordel",
         {{"State", E},
          {"Flow", F},
          {"CompositionA", F},
          {"CompositionB", F},
          {"RunTime", F},
          {"Pressure", I},
          {"FlowSourceA", I},
          {"FlowSourceB", I},
          {"VentState", E},
          {"Name", S}}},
        {"Tamber-1", "tTamber",
         Join({{{"Alarm", E},
                {"Flow", F},
                {"CompositionA", I},
                {"CompositionB", I},
                {"CompositionC", I},
                {"CompositionD", I},
                {"RunTime", F},
                {"Pressure", I},
                {"Temperature", F},
                {"SpargeRate", I},
                {"SpargeA", B},
                {"SpargeB", B},
                {"SpargeC", B},
                {"SpargeD", B}},
               Numbered("Switch", 1, 4, E),
               {{"Name", S}}})},
        {"Rivok", "tRivok",
         Join({{{"State", E}, {"RunTime", F}, {"Error", B}},
               Numbered("Switch", 1, 6, E),
               Numbered("Valve", 1, 3, E),
               {{"Name", S}}})},
        {"Pexin", "tPexin",
         Join({{{"State", E},
                {"Error", B},
                {"FlowA", F},
                {"FlowB", F},
                {"FlowC", F},
                {"PressureA", I},
                {"PressureB", I},
                {"PressureC", I}},
               Numbered("Switch", 0, 3, E),
               {{"NameA", S}, {"NameB", S}, {"NameC", S}}})},
        {"Brannock", "tBrannock", {{"LeftValve", E}, {"RightValve", E}}},
        {"Corrin",
         "tCorrin",
         {{"Alarm", E}, {"Temperature", F}, {"SetPoint", F}, {"LowLimit", F}, {"HighLimit", F}}},
        {"Fennick-2", "tFennick",
         Join({{{"State", E}, {"Error", B}},
               Numbered("Switch", 1, 4, E),
               {{"Flow", F},
                {"Pressure", I},
                {"CompositionA", F},
                {"CompositionB", F},
                {"Name", S}}})},
    };
    return modules;
}

// Type is the one member that tVordelConfig has beyond the Enable and Name of tModuleConfig.
// Elements that share a type repeat the same member list, because ExpectModules checks the members
// per element and not per type.
const std::vector<SchemaModule>& ConfigModules() {
    static const std::vector<SchemaModule> modules = {
        {"Vordel1", "tVordelConfig", {{"Enable", B}, {"Name", S}, {"Type", E}}},
        {"Vordel4", "tVordelConfig", {{"Enable", B}, {"Name", S}, {"Type", E}}},
        {"Rivok", "tModuleConfig", {{"Enable", B}, {"Name", S}}},
        {"PexinA", "tModuleConfig", {{"Enable", B}, {"Name", S}}},
        {"PexinC", "tModuleConfig", {{"Enable", B}, {"Name", S}}},
        {"Brannock", "tModuleConfig", {{"Enable", B}, {"Name", S}}},
        {"Corrin", "tModuleConfig", {{"Enable", B}, {"Name", S}}},
    };
    return modules;
}

// GoogleTest builds a new fixture for each test, so the three schemas are opened again each time
// and no test sees what another did. The helpers are static and take the schema as an argument,
// which lets one set of checks serve all three.
class SchemaContractTest : public TolkTest {
protected:
    SchemaFile method{"Zolan-Method-r102.xsd"};
    SchemaFile status{"Zolan-StatusDetail-r101.xsd"};
    SchemaFile config{"Zolan-Config-r100.xsd"};

    // A type of the form: booleans and plain texts may use the built-in
    // types; every other form needs a simple type of its own.
    static void ExpectForm(const SchemaFile& schema, const std::string& type, Form form,
                           const std::string& where) {
        // Failures below would otherwise all point at the same few lines of this helper. The trace
        // adds the path and the type, such as "Corrin/Enable of type xsd:boolean".
        SCOPED_TRACE(where + " of type " + type);
        // An ASSERT leaves only this function, so the caller goes on with its next member and one
        // run reports all missing elements. It also requires the function to return void.
        ASSERT_FALSE(type.empty()) << "not declared";
        if (form == Form::Bool) {
            // The built-in type is the only one accepted for a Bool, and the check ends here
            // because Facts describes simple types that the schema defines itself.
            EXPECT_EQ(type, "xsd:boolean");
            return;
        }
        // A text with a type of its own, for instance one that limits the length, does not leave
        // here but goes on to the check of its base below.
        if (form == Form::Text && type == "xsd:string") return;
        // The form is passed along with the type because a union such as tGradientTime holds both
        // a number and a choice; the form says which side is wanted.
        SimpleTypeFacts facts = schema.Facts(type, form);
        // Without a simple type there is nothing to compare, so the function stops before the
        // switch and reports one failure, not several that follow from it.
        ASSERT_TRUE(facts.found) << "no simple type";
        switch (form) {
            case Form::Float:
                EXPECT_EQ(facts.base, "xsd:decimal");
                // A count of -1 stands for a type that states no fraction digits, as the Int rows
                // of the limits test show. A decimal must therefore state its digits, and 0 is
                // accepted.
                EXPECT_GE(facts.fractionDigits, 0);
                break;
            case Form::Int:
                EXPECT_EQ(facts.base, "xsd:int");
                break;
            case Form::Choice:
                // Only an empty list fails here. Which texts and values the list holds is the
                // concern of ChoicesCarryTheValuesTheModulesSend.
                EXPECT_FALSE(facts.choices.empty());
                break;
            case Form::Text:
                EXPECT_EQ(facts.base, "xsd:string");
                break;
            // Bool has returned above, and Table members are sent to ExpectTable by ExpectModules.
            default:
                break;
        }
    }

    // Checks one level deeper than ExpectForm: it finds the row of the table type, chooses the
    // expected columns from the row's name and the table's type, and passes each column to
    // ExpectForm.
    static void ExpectTable(const SchemaFile& schema, const std::string& tableType,
                            const std::string& where) {
        SCOPED_TRACE(where + " of type " + tableType);
        XmlNode row = schema.RowDeclaration(tableType);
        // The columns are chosen by the row's name, so without a row the check cannot go on.
        ASSERT_TRUE(row) << "no row";
        std::string rowName = AttributeOf(row, "name");
        struct Column {
            const char* name;
            Form form;
        };
        std::vector<Column> columns;
        // Event tables have the same four columns in every module, so the row name alone decides.
        // This branch comes first; the table type matters only for rows of another name.
        if (rowName == "EventRow") {
            columns = {{"Time", F}, {"Event", E}, {"Parameter1", E}, {"Parameter2", F}};
        } else if (tableType == "tTamberGradientTable") {
            // Tamber has three composition columns in whole numbers, where the other gradient
            // tables have a single CompositionB with decimals. CompositionA is a column in
            // neither.
            columns = {{"Time", F},         {"Flow", F},         {"CompositionB", I},
                       {"CompositionC", I}, {"CompositionD", I}, {"Curve", I}};
        } else {
            // Any row that is not an event row must be a GradientRow. A new kind of table needs a
            // branch of its own above, or the check ends at this line.
            ASSERT_EQ(rowName, "GradientRow");
            columns = {{"Time", F}, {"Flow", F}, {"CompositionB", F}, {"Curve", I}};
        }
        for (const Column& column : columns) {
            // The column's path is built up for the trace, for example
            // "Vordel1/GradientTable/GradientRow/Time".
            ExpectForm(schema, schema.ColumnType(tableType, rowName, column.name), column.form,
                       where + "/" + rowName + "/" + column.name);
        }
        // The loop shows that the expected columns exist; the equal count then rules out further
        // ones. A fifth column in an event table would give 5 against 4.
        EXPECT_EQ(schema.ColumnDeclarations(tableType).size(), columns.size());
    }

    // For each module this compares the type its element names, then the form of each listed
    // member, and last the number of children.
    static void ExpectModules(const SchemaFile& schema, const std::vector<SchemaModule>& modules) {
        for (const SchemaModule& module : modules) {
            // EXPECT, not ASSERT, so a wrong type does not hide the members. They are looked up
            // through the expected type below, not through the one found here.
            EXPECT_EQ(schema.ModuleType(module.element), module.type) << module.element;
            for (const Member& member : module.members) {
                std::string where = std::string(module.element) + "/" + member.element;
                // An undeclared member is caught by the empty-type assertion in ExpectForm, or by
                // the missing row in ExpectTable.
                std::string type = schema.ChildType(module.type, member.element);
                if (member.form == Form::Table) {
                    ExpectTable(schema, type, where);
                } else {
                    ExpectForm(schema, type, member.form, where);
                }
            }
            // Works in both directions with the loop above: the loop finds listed members that the
            // schema lacks, the count finds children that the list lacks. The method's Corrin
            // lists 4 members, so tCorrin must declare exactly 4.
            EXPECT_EQ(schema.ChildDeclarations(module.type).size(), module.members.size())
                << module.element << ": declares elements no class reads";
        }
    }
};

// A failed ASSERT in a helper ends only that helper, so a fault in the method schema does not keep
// the status and configuration schemas from being checked.
TEST_F(SchemaContractTest, EveryModuleMemberHasAnElementOfItsForm) {
    ExpectModules(method, MethodModules());
    ExpectModules(status, StatusModules());
    ExpectModules(config, ConfigModules());
}

TEST_F(SchemaContractTest, TopLevelElementsComeBeforeTheModuleTypes) {
    // A variable bound without module takes the first declaration of its name
    // in the schema: the root's own, although modules have elements of the
    // same names.
    struct Case {
        // Points at a schema of the fixture, which outlives the test body, so the document is not
        // copied for each row.
        const SchemaFile* schema;
        const char* element;
        Form form;
    } cases[] = {
        {&method, "RunTime", F},      {&method, "Comment", S},      {&status, "State", E},
        {&status, "Flow", F},         {&status, "FlowUnits", E},    {&status, "CompositionA", F},
        {&status, "CompositionB", F}, {&status, "CompositionC", F}, {&status, "CompositionD", F},
        {&status, "RunTime", F},      {&status, "Pressure", I},     {&status, "FlowSourceA", I},
        {&status, "FlowSourceB", I},  {&status, "VentState", E},
    };
    for (const Case& c : cases) {
        // The type must have the right form first; the position in the document is a separate
        // question, answered by the query below.
        std::string type = c.schema->TopLevelType(c.element);
        ExpectForm(*c.schema, type, c.form, c.element);
        // A single-node query answers with the first match in document order. Were a module type
        // with a Flow element placed before the root's declaration, that Flow would be found
        // instead. XPathLiteral quotes the name for use inside the expression.
        XmlNode first = c.schema->Document().SelectSingleNode(
            "//xsd:complexType//xsd:element[@name=" + XPathLiteral(c.element) + "]");
        ASSERT_TRUE(first) << c.element;
        // The root's elements stand in an xsd:all group, which the parent's name shows.
        // EveryMethodValueHasAPrompt selects the root's elements by the same group.
        EXPECT_EQ(first.Parent().Name(), "xsd:all") << c.element;
    }
    // Every module element of the method and the status detail.
    for (const char* prefix : {"Vordel", "Tamber-", "Fennick-"}) {
        for (int n = 1; n <= 4; ++n) {
            // Vordel takes its number directly, Tamber and Fennick after a hyphen: Vordel1,
            // Tamber-1, Fennick-1. That makes 12 names, each looked up in two schemas.
            std::string name = prefix + std::to_string(n);
            EXPECT_FALSE(method.ModuleType(name).empty()) << name;
            EXPECT_FALSE(status.ModuleType(name).empty()) << name;
        }
    }
}

// Each row finds the type of one element or column, searches its choices for a text in a given
// list, and compares the number behind that text. The same text may have different numbers: "No
// Change" is 4 for a Vordel switch, 3 for Tamber and 255 for Pexin.
TEST_F(SchemaContractTest, ChoicesCarryTheValuesTheModulesSend) {
    struct Case {
        const SchemaFile* schema;
        // Empty for an element of the root itself, as in the first status rows.
        const char* moduleType;
        const char* element;  // "Table/Row/Column" for a table column
        // Text and list together are the search key; the value is the result to compare. A row
        // with a wrong text therefore fails as missing, not as a wrong value.
        const char* text;
        int value;
        // One choice type can hold several lists, counted from 0. Parameter1 of Rivok has "Toggle"
        // in list 0 and "Column 2" in list 1, and a text is accepted only from the list named
        // here.
        int list;
    } cases[] = {
        // Values the transmitted methods start from and the drivers send.
        {&method, "tVordel", "InitialSwitch1", "No Change", 4, 0},
        {&method, "tVordel", "InitialSwitch4", "On", 1, 0},
        {&method, "tVordel", "VentValve", "No Change", 4, 0},
        {&method, "tVordel", "VentValve", "System", 2, 0},
        {&method, "tVordel", "Analog2", "Pressure", 2, 0},
        {&method, "tTamber", "InitialSwitch2", "No Change", 3, 0},
        {&method, "tTamber", "InitialSwitch2", "Off", 0, 0},
        {&method, "tTamber", "Analog", "Pressure", 1, 0},
        {&method, "tFennick", "InitialSwitch3", "Off", 0, 0},
        {&method, "tPexin", "InitialSwitch1", "No Change", 255, 0},
        {&method, "tRivok", "InitialSwitch6", "No Change", 4, 0},
        {&method, "tRivok", "InitialValve1", "Position 8", 8, 0},
        {&method, "tRivok", "InitialValve2", "No Change", 12, 0},
        {&method, "tRivok", "InitialValve3", "Automatic", 3, 0},
        {&method, "tRivok", "InitialValve3", "Position 2", 2, 0},
        // Event numbers and actions of the event tables.
        {&method, "tVordel", "EventTable/EventRow/Event", "Switch 4", 4, 0},
        {&method, "tVordel", "EventTable/EventRow/Parameter1", "Pulse", 2, 0},
        {&method, "tTamber", "EventTable/EventRow/Event", "Sparge Off", 6, 0},
        {&method, "tTamber", "EventTable/EventRow/Parameter1", "On", 1, 0},
        {&method, "tFennick", "EventTable/EventRow/Event", "Switch 1", 3, 0},
        {&method, "tPexin", "EventTable/EventRow/Event", "Switch 4", 6, 0},
        {&method, "tRivok", "EventTable/EventRow/Event", "Switch 6", 6, 0},
        {&method, "tRivok", "EventTable/EventRow/Event", "Set Prep Column", 9, 0},
        {&method, "tRivok", "EventTable/EventRow/Parameter1", "Toggle", 3, 0},
        {&method, "tRivok", "EventTable/EventRow/Parameter1", "Column 2", 2, 1},
        // Texts the status walk and the default status-detail file write.
        {&status, "", "State", "Error", 3, 0},
        {&status, "", "State", "Initializing", 0, 0},
        {&status, "", "VentState", "System", 2, 0},
        {&status, "", "FlowUnits", "mL/min", 0, 0},
        {&status, "tVordel", "State", "Priming", 6, 0},
        {&status, "tTamber", "Alarm", "Idle", 0, 0},
        {&status, "tTamber", "Alarm", "High Pressure", 8, 0},
        {&status, "tTamber", "Switch4", "Off", 0, 0},
        {&status, "tRivok", "State", "Initializing", 0, 0},
        {&status, "tRivok", "Valve2", "Unknown", 0, 0},
        {&status, "tRivok", "Valve3", "Not Installed", 11, 0},
        {&status, "tPexin", "Switch0", "On", 1, 0},
        {&status, "tFennick", "State", "Idle", 0, 0},
        {&status, "tFennick", "State", "Error", 4, 0},
        {&status, "tBrannock", "LeftValve", "Off", 0, 0},
        {&status, "tCorrin", "Alarm", "In Range", 0, 0},
        {&status, "tCorrin", "Alarm", "Over Limit", 2, 0},
        // Type words of the configuration.
        {&config, "tVordelConfig", "Type", "Drevin", 1, 0},
        {&config, "tVordelConfig", "Type", "Tamber", 2, 0},
        {&config, "tVordelConfig", "Type", "Fennick", 3, 0},
        {&config, "tVordelConfig", "Type", "None", 0, 0},
    };
    for (const Case& c : cases) {
        std::string element = c.element, type;
        size_t slash = element.find('/');
        // The empty module type is tested first because the two other branches need a type to look
        // in. A name without a slash is then a direct child, and one with slashes a table column.
        if (std::string(c.moduleType).empty()) {
            type = c.schema->TopLevelType(element);
        } else if (slash == std::string::npos) {
            type = c.schema->ChildType(c.moduleType, element);
        } else {
            // For "EventTable/EventRow/Event" the first slash is at 10, which gives the table
            // "EventTable" and the rest "EventRow/Event".
            std::string table = element.substr(0, slash), rest = element.substr(slash + 1);
            // Here the slash is at 8, giving the row "EventRow" and the column "Event". A path
            // needs both slashes: with only one, next is npos, next + 1 wraps round to 0, and the
            // whole rest would be taken for row and column alike.
            size_t next = rest.find('/');
            type = c.schema->ColumnType(c.schema->ChildType(c.moduleType, table),
                                        rest.substr(0, next), rest.substr(next + 1));
        }
        SimpleTypeFacts facts = c.schema->Facts(type, Form::Choice);
        // Keeps two failures apart: a text that is not in the list fails after the loop, a text
        // with another number fails inside it.
        bool found = false;
        for (const Choice& choice : facts.choices) {
            if (choice.text == c.text && choice.list == c.list) {
                found = true;
                EXPECT_EQ(choice.value, c.value)
                    << c.moduleType << "/" << c.element << " " << c.text;
                // The first match decides, so a second entry with the same text and list would go
                // unnoticed.
                break;
            }
        }
        EXPECT_TRUE(found) << c.moduleType << "/" << c.element << ": no choice " << c.text
                           << " in list " << c.list;
    }
}

// An id is made of letters, an underscore, a number that may be negative, and at most one capital
// letter after it. "Initial_0", for example, has the number 0 and no letter.
TEST_F(SchemaContractTest, EnumerationIdsNameTheirValueAndList) {
    // A negative value names a state that no instrument reports (a module
    // not read).
    const std::regex convention("[A-Za-z]+_-?[0-9]+[A-Z]?");
    for (const SchemaFile* schema : {&method, &status, &config}) {
        // The [@id] filter passes over enumerations without an id, so the test does not demand
        // that they have one.
        for (const XmlNode& e : schema->Document().SelectNodes("//xsd:enumeration[@id]")) {
            // regex_match has to cover the whole id, so a lower-case ending or a second letter
            // after the number fails. The id itself is printed, since nothing else tells which
            // enumeration is meant.
            EXPECT_TRUE(std::regex_match(AttributeOf(e, "id"), convention)) << AttributeOf(e, "id");
        }
    }
}

// A gradient table needs at least one row, while an event table may be empty. The upper limits
// belong to the single table and not to the module: Fennick takes 50 gradient rows but 25 events.
TEST_F(SchemaContractTest, TablesLimitTheirRowsAndStartWithTheirDefaultRow) {
    struct Case {
        const char* moduleType;
        const char* table;
        // Both limits are kept as text because they are compared with the attributes as written in
        // the schema, without conversion to numbers.
        const char* minRows;
        const char* maxRows;
    } cases[] = {
        {"tVordel", "GradientTable", "1", "25"},  {"tVordel", "EventTable", "0", "25"},
        {"tTamber", "GradientTable", "1", "15"},  {"tTamber", "EventTable", "0", "15"},
        {"tFennick", "GradientTable", "1", "50"}, {"tFennick", "EventTable", "0", "25"},
        {"tRivok", "EventTable", "0", "25"},      {"tPexin", "EventTable", "0", "15"},
    };
    for (const Case& c : cases) {
        // Two lookups in a row: ChildType gives the table's type, and RowDeclaration the row
        // element within it, which carries the limits.
        XmlNode row = method.RowDeclaration(method.ChildType(c.moduleType, c.table));
        ASSERT_TRUE(row) << c.moduleType << "/" << c.table;
        EXPECT_EQ(AttributeOf(row, "minOccurs"), c.minRows) << c.moduleType << "/" << c.table;
        EXPECT_EQ(AttributeOf(row, "maxOccurs"), c.maxRows) << c.moduleType << "/" << c.table;
    }
}

// Facts is asked for each type directly by its name, apart from any element that uses it. The
// lines after the loop test the other way in, through an element's type or a named property.
TEST_F(SchemaContractTest, NumbersAndTextsTakeTheirLimitsThroughTheirLookups) {
    struct Case {
        const char* type;
        Form form;
        // std::nullopt means that the type must set no limit, which is different from a limit of
        // 0. For tColumnTemperature a minimum found in the schema would fail the test.
        std::optional<double> min;
        std::optional<double> max;
        // -1 says that the type states no fraction digits; the Int rows have it.
        int digits;
        // Empty for types that have no alternate text beside the number.
        const char* alternateId;
    } cases[] = {
        // A union of the "Initial" choice and a number: the number's limits
        // and the choice's id as the alternate text's id.
        {"tGradientTime", F, 0, 600, 2, "Initial_0"},
        {"tGradientCurve", I, 1, 11, -1, "Initial_0"},
        {"tRunTime", F, 0, 999.99, 2, ""},
        {"tIxtalFlow", F, 0, 150, 2, ""},
        {"tComposition", F, 0, 100, 1, ""},
        {"tIxtalPressure", I, 0, 6000, -1, ""},
        // Negative column temperatures leave the controller's own setting.
        {"tColumnTemperature", I, std::nullopt, 80, -1, ""},
    };
    for (const Case& c : cases) {
        SimpleTypeFacts facts = method.Facts(c.type, c.form);
        ASSERT_TRUE(facts.found) << c.type;
        // The limits are compared exactly, without a tolerance, so 999.99 must be read as the same
        // double as the literal in the table.
        EXPECT_EQ(facts.min, c.min) << c.type;
        EXPECT_EQ(facts.max, c.max) << c.type;
        EXPECT_EQ(facts.fractionDigits, c.digits) << c.type;
        EXPECT_EQ(facts.alternateId, c.alternateId) << c.type;
    }
    // The type is found through the element and not named here, so renaming it in the schema does
    // not break the test as long as the length stays 250.
    EXPECT_EQ(method.Facts(method.TopLevelType("Comment"), S).maxLength, 250);
    // 99 characters is also the longest text that the registry readers accept in
    // StatusDetailRegistryTest, so a name read there fits this type. Change the two together.
    EXPECT_EQ(config.Facts(config.ChildType("tVordelConfig", "Name"), S).maxLength, 99);
    // The default is a word here and not a number, so code that uses it cannot simply convert it
    // to digits.
    EXPECT_EQ(method.Property("HighPressureLimit", "tIxtalPressure", "DefaultValue"), "Maximum");
    EXPECT_EQ(method.Property("LowPressureLimitB", "tPexinPressure", "DefaultValue"), "Minimum");
}

// Goes through the method schema in three layers: the root's elements, the members of each module
// type, and the columns of the module's tables.
TEST_F(SchemaContractTest, EveryMethodValueHasAPrompt) {
    // Captures this to reach the method schema. The where text is put before the name, so a
    // failure reads like "tCorrin/Enable".
    auto expectPrompts = [this](const XmlNodeList& declarations, const std::string& where) {
        for (const XmlNode& d : declarations) {
            std::string name = AttributeOf(d, "name"), type = AttributeOf(d, "type");
            // A type with a row is a table. It is passed over here because its columns are checked
            // in a call of their own below.
            if (!method.RowDeclaration(type)) {
                EXPECT_FALSE(method.Property(name, type, "Prompt").empty()) << where << name;
            }
        }
    };
    // Takes only those root elements that have a default; others in the group are not asked for a
    // prompt.
    expectPrompts(method.Document().SelectNodes("//xsd:all/xsd:element[@default]"), "root/");
    for (const SchemaModule& module : MethodModules()) {
        expectPrompts(method.ChildDeclarations(module.type), std::string(module.type) + "/");
        for (const char* table : {"GradientTable", "EventTable"}) {
            // Not every module has both tables: Rivok and Pexin have only events, and Corrin has
            // neither. The empty type then skips the columns.
            std::string tableType = method.ChildType(module.type, table);
            if (!tableType.empty()) {
                expectPrompts(method.ColumnDeclarations(tableType), tableType + "/");
            }
        }
    }
    // The organizer page blanks a valve label that is the schema's own.
    EXPECT_EQ(method.Property("InitialValve2", "tRivokValve", "Prompt"), "Valve 2");
}

}  // namespace
}  // namespace tolk::testing
