// The parameter modules bind every member, in the order the drivers, the
// server and the editor expect, to its element of the method; they read and
// write each form; the gradients show "Initial" for time 0; AddModule builds
// each module kind from the schema.
#include <memory>

#include "TolkXML/tests/MethodDocumentFixture.h"
#include "TolkXML/tests/ModuleMembers.h"

namespace tolk::testing {
namespace {

// One module of every kind, the pumps in the slots named.
struct EveryModule {
    // The variables attach to the document when they are made, but are bound to elements only by
    // InitializeFromSchema. A test therefore has to construct this object before that call. Pump
    // names are parameters because the tests place the pumps in different slots; the other three
    // modules have fixed names.
    EveryModule(HalvorXmlDocument* document, const char* ixtalName, const char* tamberName,
                const char* fennickName)
        : ixtal(document, ixtalName),
          tamber(document, tamberName),
          fennick(document, fennickName),
          rivok(document, "Rivok"),
          corrin(document, "Corrin"),
          pexin(document, "Pexin") {}

    // The tests unpack this struct with structured bindings, which go by position. A new or moved
    // member therefore means changing the name list in each of those tests.
    IxtalParameters ixtal;
    TamberParameters tamber;
    FennickParameters fennick;
    RivokParameters rivok;
    CorrinParameters corrin;
    PexinParameters pexin;
};

// Adds a binding check to the method fixture. It runs both on a loaded method and on one whose
// modules AddModule has just built.
class ParameterModulesTest : public MethodDocumentTest {
protected:
    // Pump names are taken from the objects, since they depend on the slot, and so the expected
    // XPath follows whatever name the test chose.
    void ExpectBound(EveryModule& m) {
        ExpectBound(m.ixtal.Name(), MembersOf(m.ixtal));
        ExpectBound(m.tamber.Name(), MembersOf(m.tamber));
        ExpectBound(m.fennick.Name(), MembersOf(m.fennick));
        ExpectBound("Rivok", MembersOf(m.rivok));
        ExpectBound("Corrin", MembersOf(m.corrin));
        ExpectBound("Pexin", MembersOf(m.pexin));
    }

    // Every member sits after the one before it, is bound below `module` to
    // its element and, after loading, finds a typed element there.
    void ExpectBound(const std::string& module, const ModuleMembers& members) {
        // Starting from null lets the first member pass the address comparison without a special
        // case.
        const void* previous = nullptr;
        for (const ModuleMember& member : members) {
            SCOPED_TRACE(module + "/" + member.element);
            HalvorXmlVariable& variable = *member.variable;
            // Compares addresses within one parameters object, so it checks the declaration order
            // of the members themselves. That order is what code sharing the object's layout
            // relies on.
            EXPECT_LT(previous, static_cast<const void*>(&variable));
            previous = &variable;
            EXPECT_EQ(variable.ModuleName(), module);
            // A table has no single element with a text, so its table and row names are compared
            // in place of an XPath. A row limit above 0 shows that the schema has been read for
            // it.
            if (auto* table = dynamic_cast<HalvorXmlTable*>(&variable)) {
                EXPECT_EQ(table->TableName() + "/" + table->VariableName(), member.element);
                EXPECT_GT(table->GetMaxRows(), 0);
                continue;
            }
            // For the first switch of Vordel1 the expected path is "//Vordel1/InitialSwitch1".
            EXPECT_EQ(variable.XPath().ToUtf8(), "//" + module + "/" + member.element);
            EXPECT_TRUE(variable.IsPresent());
            EXPECT_TRUE(variable.TypeName() == "xsd:boolean" || !variable.TypeName().empty());
        }
    }
};

TEST_F(ParameterModulesTest, MembersBindTheirElementsInTheSharedOrder) {
    // The three names match pump elements in the fixture method, each in a slot of its own. The
    // object is made before Load so that Load binds it.
    EveryModule m(&m_document, "Vordel1", "Tamber-2", "Fennick-3");
    auto& [ixtal, tamber, fennick, rivok, corrin, pexin] = m;
    Load();
    ExpectBound(m);
    // The tables take their row limits from the schema when they are reset.
    for (HalvorXmlTable* table : {static_cast<HalvorXmlTable*>(&ixtal.Gradient),
                                  static_cast<HalvorXmlTable*>(&tamber.Gradient),
                                  static_cast<HalvorXmlTable*>(&fennick.Gradient),
                                  static_cast<HalvorXmlTable*>(&pexin.Events)}) {
        table->Reset(nullptr);
    }
    // The same kind of table has a different limit in each pump type, so the limits must come from
    // the module's own type in the schema: 25, 15 and 50 rows.
    EXPECT_EQ(ixtal.Gradient.GetMaxRows(), 25);
    EXPECT_EQ(tamber.Gradient.GetMaxRows(), 15);
    EXPECT_EQ(fennick.Gradient.GetMaxRows(), 50);
    EXPECT_EQ(pexin.Events.GetMaxRows(), 15);
}

// Reads each kind of variable in its natural form: enums as their number or text, numbers as int
// or float, and flags as bool. The expected values are those of AllModulesMethod.xml.
TEST_F(ParameterModulesTest, MembersReadTheMethodsValues) {
    EveryModule m(&m_document, "Vordel1", "Tamber-2", "Fennick-3");
    auto& [ixtal, tamber, fennick, rivok, corrin, pexin] = m;
    Load();
    EXPECT_EQ(static_cast<int>(ixtal.FlowSourceA), 1);
    EXPECT_STREQ(static_cast<const char*>(ixtal.SolventNameA), "Water & 0.1% TFA");
    EXPECT_FLOAT_EQ(static_cast<float>(ixtal.SealWashPeriod), 1.0f);
    // Array items count from 0 and elements from 1, so this is InitialSwitch2. The value 1 stands
    // for "On", as the write test shows.
    EXPECT_EQ(static_cast<int>(ixtal.InitialSwitch[1]), 1);
    EXPECT_EQ(static_cast<int>(ixtal.InitialSwitch[0]), 4);  // No Change
    EXPECT_EQ(static_cast<int>(ixtal.Analog2), 2);           // Pressure
    EXPECT_TRUE(static_cast<bool>(ixtal.RunEvents));
    ASSERT_EQ(ixtal.Gradient.GetRowCount(true, nullptr), 3);
    // Column items are addressed by row, counted from 0, so this is the flow of the second
    // gradient row.
    EXPECT_FLOAT_EQ(static_cast<float>(ixtal.Gradient.Flow[1]), 20.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(ixtal.Gradient.CompositionB[2]), 95.0f);
    EXPECT_EQ(static_cast<int>(ixtal.Gradient.Curve[2]), 11);
    ASSERT_EQ(ixtal.Events.GetRowCount(true, nullptr), 2);
    // An event can be read as its display text, as here, or as its number, as for the Tamber
    // module below.
    EXPECT_STREQ(static_cast<const char*>(ixtal.Events.Event[0]), "Switch 2");
    EXPECT_EQ(static_cast<int>(ixtal.Events.Parameter1[0]), 2);  // Pulse
    EXPECT_FLOAT_EQ(static_cast<float>(ixtal.Events.Parameter2[0]), 0.1f);

    EXPECT_TRUE(static_cast<bool>(tamber.SpargeB));
    EXPECT_FALSE(static_cast<bool>(tamber.SpargeC));
    EXPECT_EQ(static_cast<int>(tamber.ColumnTemperature), 35);
    EXPECT_EQ(static_cast<int>(tamber.ColumnTemperatureLimit), 60);
    EXPECT_EQ(static_cast<int>(tamber.Gradient.CompositionC[1]), 30);
    EXPECT_EQ(static_cast<int>(tamber.Events.Event[0]), 6);  // Sparge Off

    EXPECT_EQ(static_cast<int>(fennick.HighPressureLimit), 5000);
    EXPECT_EQ(static_cast<int>(fennick.InitialSwitch[3]), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(fennick.Gradient.Flow[1]), 2.5f);
    // An event table without rows is valid and counts as 0 rows.
    EXPECT_EQ(fennick.Events.GetRowCount(true, nullptr), 0);

    EXPECT_EQ(static_cast<int>(rivok.InitialValve[0]), 2);
    EXPECT_EQ(static_cast<int>(rivok.InitialValve[2]), 3);  // Automatic
    EXPECT_STREQ(static_cast<const char*>(rivok.ColumnName), "Prep C18");
    EXPECT_STREQ(static_cast<const char*>(rivok.Events.Parameter1[0]), "Column 2");

    EXPECT_TRUE(static_cast<bool>(corrin.Enable));
    EXPECT_FLOAT_EQ(static_cast<float>(corrin.Temperature), 40.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(corrin.HighTemperatureLimit), 70.0f);

    EXPECT_FLOAT_EQ(static_cast<float>(pexin.FlowB), 1.5f);
    EXPECT_STREQ(static_cast<const char*>(pexin.FlowContributionB), "%B");
    EXPECT_EQ(static_cast<int>(pexin.HighPressureLimitC), 6000);
    EXPECT_STREQ(static_cast<const char*>(pexin.Events.Event[0]), "Set Flow B");
}

// Sets values through the variables and then looks at the document itself. The modules are again
// made before Load, which binds them.
TEST_F(ParameterModulesTest, WritesReachTheirElements) {
    IxtalParameters ixtal(&m_document, "Vordel1");
    TamberParameters tamber(&m_document, "Tamber-2");
    RivokParameters rivok(&m_document, "Rivok");
    CorrinParameters corrin(&m_document, "Corrin");
    PexinParameters pexin(&m_document, "Pexin");
    Load();
    ixtal.FlowSourceB = 2;
    ixtal.SolventNameB = "MeOH";
    ixtal.HighPressureLimit = 4000;
    ixtal.SealWashPeriod = 2.5f;
    // An enum takes a number or a text. The number 1 is stored here as the display text "On", and
    // 0 for VentValve as "Vent", whereas FlowSourceB's 2 stays "2".
    ixtal.InitialSwitch[3] = 1;
    ixtal.VentValve = 0;
    ixtal.RunEvents = false;
    // Index 1 is the second row, which the XPath below selects with [2]. The number is stored with
    // two decimals, as "15.00".
    ixtal.Gradient.Flow[1] = 15.0f;
    ixtal.Events.Parameter1[1] = "Toggle";
    tamber.SpargeD = true;
    tamber.Gradient.CompositionD[1] = 25;
    rivok.InitialSwitch[5] = 1;
    rivok.InitialValve[1] = "Position 3";
    corrin.Enable = false;
    // Decimals differ by element: this one is stored with one, as "80.0", while FlowC is stored as
    // "0.75".
    corrin.HighTemperatureLimit = 80.0f;
    pexin.FlowContributionA = "%A";
    pexin.LowPressureLimitC = 100;
    pexin.FlowC = 0.75f;
    // The parentheses in the row paths matter. "(…/Flow)[2]" is the second Flow of the whole
    // table, while "…/Flow[2]" would ask for a second Flow inside one row and find none.
    struct Case {
        const char* xpath;
        const char* text;
    } cases[] = {
        {"//Vordel1/FlowSourceB", "2"},
        {"//Vordel1/SolventNameB", "MeOH"},
        {"//Vordel1/HighPressureLimit", "4000"},
        {"//Vordel1/SealWashPeriod", "2.5"},
        {"//Vordel1/InitialSwitch4", "On"},
        {"//Vordel1/VentValve", "Vent"},
        {"//Vordel1/RunEvents", "false"},
        {"(//Vordel1/GradientTable/GradientRow/Flow)[2]", "15.00"},
        {"(//Vordel1/EventTable/EventRow/Parameter1)[2]", "Toggle"},
        {"//Tamber-2/SpargeD", "true"},
        {"(//Tamber-2/GradientTable/GradientRow/CompositionD)[2]", "25"},
        {"//Rivok/InitialSwitch6", "On"},
        {"//Rivok/InitialValve2", "Position 3"},
        {"//Corrin/Enable", "false"},
        {"//Corrin/HighTemperatureLimit", "80.0"},
        {"//Pexin/FlowContributionA", "%A"},
        {"//Pexin/LowPressureLimitC", "100"},
        {"//Pexin/FlowC", "0.75"},
    };
    // Reads through the DOM and not through the variables, so a value that was only kept in a
    // variable would not pass.
    for (const Case& c : cases) EXPECT_EQ(Text(c.xpath), c.text) << c.xpath;
}

// Covers both pump kinds because their gradients are separate classes with differently typed
// columns: the Ixtal composition is read as float, the Tamber one as int.
TEST_F(ParameterModulesTest, GradientRowOfTimeZeroShowsInitial) {
    IxtalParameters ixtal(&m_document, "Vordel1");
    TamberParameters tamber(&m_document, "Tamber-2");
    Load();
    // Read: "Initial" is time 0 and curve 0.
    EXPECT_FLOAT_EQ(static_cast<float>(ixtal.Gradient.Time[0]), 0.0f);
    // The number 0 is what the text "Initial" reads as, so callers can treat the first row like
    // any other number.
    EXPECT_EQ(static_cast<int>(ixtal.Gradient.Curve[0]), 0);
    EXPECT_EQ(static_cast<int>(tamber.Gradient.Curve[0]), 0);
    // Written: time 0 and curve 0 are stored as "Initial", other values as numbers.
    ixtal.Gradient.Time[1] = 0.0f;
    ixtal.Gradient.Curve[1] = 0;
    tamber.Gradient.Time[1] = 0.0f;
    tamber.Gradient.Curve[1] = 0;
    ixtal.Gradient.Time[2] = 7.5f;
    EXPECT_EQ(Text("(//Vordel1/GradientTable/GradientRow/Time)[2]"), "Initial");
    EXPECT_EQ(Text("(//Vordel1/GradientTable/GradientRow/Curve)[2]"), "Initial");
    EXPECT_EQ(Text("(//Tamber-2/GradientTable/GradientRow/Time)[2]"), "Initial");
    EXPECT_EQ(Text("(//Tamber-2/GradientTable/GradientRow/Curve)[2]"), "Initial");
    EXPECT_EQ(Text("(//Vordel1/GradientTable/GradientRow/Time)[3]"), "7.50");
    // The whole-variable forms show it too.
    static_cast<void>(ixtal.Gradient.Time[0]);
    // CurrentStringValue takes no row, so the read of Time[0] just before it, whose result is
    // dropped, selects the row. The last Time access before that was row 2, which holds "7.50".
    EXPECT_EQ(CComBSTR(ixtal.Gradient.Time.CurrentStringValue()).ToUtf8(), "Initial");
}

// A method with only the root's own elements, to which AddModule adds each
// module kind.
constexpr const char* kEmptyMethod =
    "<ZolanMethod version=\"3\" "
    "xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\" "
    "xsi:noNamespaceSchemaLocation=\"Zolan-Method-r102.xsd\">"
    "<RunTime>5.00</RunTime><Comment/></ZolanMethod>";

// Starts without modules, adds one of each kind, and only then makes the variables. What they read
// afterwards are the defaults with which AddModule filled the new elements.
TEST_F(ParameterModulesTest, AddModuleBuildsEachKindWithItsDefaults) {
    Load(kEmptyMethod);
    for (auto [name, type] : {std::pair{"Vordel2", "tVordel"},
                              {"Tamber-3", "tTamber"},
                              {"Fennick-4", "tFennick"},
                              {"Rivok", "tRivok"},
                              {"Corrin", "tCorrin"},
                              {"Pexin", "tPexin"}}) {
        // False here means that the module was not there before and has been added. For one
        // already present the result is true, as the end of this test shows.
        EXPECT_FALSE(m_document.AddModule(name, type)) << name;
    }
    EveryModule m(&m_document, "Vordel2", "Tamber-3", "Fennick-4");
    auto& [ixtal, tamber, fennick, rivok, corrin, pexin] = m;
    // Load ran this before the variables existed, so it has to run again to bind them. Without it
    // ExpectBound would find them unbound.
    ASSERT_TRUE(m_document.InitializeFromSchema());
    ExpectBound(m);
    // One initial-conditions row in each gradient; event rows are optional.
    for (HalvorXmlTable* gradient : {static_cast<HalvorXmlTable*>(&ixtal.Gradient),
                                     static_cast<HalvorXmlTable*>(&tamber.Gradient),
                                     static_cast<HalvorXmlTable*>(&fennick.Gradient)}) {
        // A gradient needs its first row, so a new module comes with one. Its time is "Initial"
        // and its curve reads as 0.
        EXPECT_EQ(gradient->GetRowCount(true, nullptr), 1);
    }
    EXPECT_EQ(Text("//Tamber-3/GradientTable/GradientRow/Time"), "Initial");
    EXPECT_EQ(static_cast<int>(ixtal.Gradient.Curve[0]), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(fennick.Gradient.Flow[0]), 1.0f);
    for (ZolanEvents* events :
         {&ixtal.Events, &tamber.Events, &fennick.Events, &rivok.Events, &pexin.Events}) {
        EXPECT_EQ(events->GetRowCount(true, nullptr), 0);
    }
    // The two pump types have their own defaults for the same element name: 6000 here and 5000 for
    // Fennick.
    EXPECT_EQ(static_cast<int>(ixtal.HighPressureLimit), 6000);
    EXPECT_EQ(static_cast<int>(fennick.HighPressureLimit), 5000);
    EXPECT_STREQ(static_cast<const char*>(rivok.InitialValve[2]), "No Change");
    EXPECT_FLOAT_EQ(static_cast<float>(corrin.Temperature), 23.0f);
    EXPECT_STREQ(static_cast<const char*>(pexin.FlowContributionC), "None");
    // A present module is left as it is.
    corrin.Temperature = 45.0f;
    // The temperature was changed to 45 first. Had AddModule rebuilt the element, it would be back
    // at the default of 23.
    EXPECT_TRUE(m_document.AddModule("Corrin", "tCorrin"));
    EXPECT_EQ(Text("//Corrin/Temperature"), "45.0");
}

// Copy construction and assignment differ on purpose in what they share. A copy refers to the same
// document and elements, while assignment writes the values into the elements of the target's own
// document.
TEST_F(ParameterModulesTest, CorrinCopiesShareTheElementAndAssignmentCopiesValues) {
    CorrinParameters corrin(&m_document, "Corrin");
    Load();
    CorrinParameters copy(corrin);
    // Written through the copy and read through the original, which works only if both are bound
    // to the same element.
    copy.Temperature = 55.0f;
    EXPECT_FLOAT_EQ(static_cast<float>(corrin.Temperature), 55.0f);

    MethodTestDocument other;
    CorrinParameters target(&other, "Corrin");
    CComBSTR text(kEmptyMethod);
    ASSERT_TRUE(other.Initialize(static_cast<BSTR>(text)));
    // The empty method has no Corrin element, so it is added before InitializeFromSchema binds the
    // target to it. The new element starts at 23 degrees, which keeps the copied 55
    // distinguishable.
    other.AddModule("Corrin", "tCorrin");
    ASSERT_TRUE(other.InitializeFromSchema());
    // The source belongs to another document, so only values may move. The target keeps its own
    // binding, and the 55 must arrive in the other document.
    target = corrin;
    EXPECT_EQ(target.Name(), "Corrin");
    EXPECT_TRUE(static_cast<bool>(target.Enable));
    EXPECT_FLOAT_EQ(static_cast<float>(target.Temperature), 55.0f);
    // Looks in the second document's DOM, since the target reading 55 would also be true if it had
    // been bound to the first document.
    EXPECT_EQ(other.DomPtr().SelectSingleNode("//Corrin/Temperature").Text(), "55.0");
}

}  // namespace
}  // namespace tolk::testing
