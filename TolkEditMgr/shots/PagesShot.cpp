// PagesShot: draws the module pages offscreen, filled from a method with
// gradients, run events and a Pexin module of three Lusk pumps, and writes
// <output>/<page>.png for the pages IxtalMobilePhasePage (template 202,
// first pump slot), IxtalEventPage (205), AnalogPage (228), PexinPumpsPage
// (231), PexinEventPage (253), FennickMobilePhasePage (250, second pump
// slot), FennickEventPage (251), TamberMobilePhasePage (241, third pump
// slot), TamberEventPage (242), ColumnHeaterPage (252) and RivokEventPage
// (230).
//   PagesShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written, 2 bad arguments.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/pages/AnalogPage.h"
#include "TolkEditMgr/pages/ColumnHeaterPage.h"
#include "TolkEditMgr/pages/FennickEventPage.h"
#include "TolkEditMgr/pages/FennickMobilePhasePage.h"
#include "TolkEditMgr/pages/IxtalEventPage.h"
#include "TolkEditMgr/pages/IxtalMobilePhasePage.h"
#include "TolkEditMgr/pages/PexinEventPage.h"
#include "TolkEditMgr/pages/PexinPumpsPage.h"
#include "TolkEditMgr/pages/RivokEventPage.h"
#include "TolkEditMgr/pages/TamberEventPage.h"
#include "TolkEditMgr/pages/TamberMobilePhasePage.h"
#include "TolkEditMgr/testsupport/StandalonePageOwner.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace {

// The program fills a scratch registry with one system, makes a single method on it and lays
// sample values over that method. It then shows eleven pages in turn, each built on the same
// method object, and saves one picture per page. The registry has to be filled before the method
// is made and adapted, because the valve choices come from there. Since the pages share the
// method, anything one page changed in it would show in the pictures after it. A picture that
// fails does not stop the others; its status is merged into the exit code.
constexpr const char* kProgram = "PagesShot";

void Usage(FILE* out) {
    std::fprintf(
        out,
        "usage: PagesShot [--output <folder>]\n"
        "Draws the module pages of the method editor (Ixtal, Fennick, Tamber pumps, Pexin\n"
        "module, column heater, Rivok organizer) offscreen into <folder>/<page>.png\n"
        "(default folder: screenshots).\n");
}

// The system "Vordel_1" with Ixtal, Fennick and Tamber pumps, a column
// heater, a Pexin module and a Rivok organizer with its default valves: pump
// A puts its flow into line B, pump B is disabled, pump C takes flow events.
void FillSystem() {
    SetInstrumentModelID("Zolan");
    CreateRegistryKey(kInstrumentsRegistryKey);
    ProvideInstalledData();
    tolk::testing::FillSlot("Vordel1", "Drevin_1");
    tolk::testing::FillSlot("Pexin", "Pexin_1");
    // The slot names count from 1, while the method's modules and the pages' slots count from 0.
    // Vordel2 is therefore the pump that FillMethod reaches as GetFennickModule(1), and Vordel3 is
    // GetTamberModule(2). Moving a pump to another slot means changing those indexes and the slot
    // arguments in main as well.
    tolk::testing::FillSlot("Vordel2", "Fennick_1");
    tolk::testing::FillSlot("Vordel3", "Tamber_1");
    tolk::testing::FillSlot("Keldon", "Corrin_1");
    tolk::testing::FillSlot("Rivok", "Rivok_1");
    // Each valve takes four entries under its own key: a title, a type and the names of its two
    // positions. The name "Prep" given to Position 2 of V1 is the text that FillMethod later picks
    // as an initial valve, so the two have to be changed together.
    const struct {
        const char* key;
        const char* name;
        const char* text;
    } valves[] = {{"Rivok_1\\V1", "", "Analytical/Prep Valve"},
                  {"Rivok_1\\V1", "Type", "2-Position Valve"},
                  {"Rivok_1\\V1", "Position 1", "Analytical"},
                  {"Rivok_1\\V1", "Position 2", "Prep"},
                  {"Rivok_1\\V3", "", "Prep Selection Valve"},
                  {"Rivok_1\\V3", "Type", "Regeneration Valve"},
                  {"Rivok_1\\V3", "Position 1", "Prep Column 1"},
                  {"Rivok_1\\V3", "Position 2", "Prep Column 2"}};
    for (const auto& valve : valves) {
        SetConfigString(kZolanConfigurationsKey, valve.key, valve.name, valve.text);
    }
    const struct {
        const char* key;
        int enable;
        const char* contributor;
        const char* name;
    } pumps[] = {{"Pexin_1\\A", 1, "%B", "Modifier"},
                 {"Pexin_1\\B", 0, "None", "B"},
                 {"Pexin_1\\C", 1, "None", "Make-up"}};
    // The disabled pump gets its contributor and name too, so all three pumps have the same set of
    // entries and differ only in their values.
    for (const auto& pump : pumps) {
        SetConfigInt(kZolanConfigurationsKey, pump.key, "Enable", pump.enable);
        SetConfigString(kZolanConfigurationsKey, pump.key, "Contributor", pump.contributor);
        SetConfigString(kZolanConfigurationsKey, pump.key, "Name", pump.name);
    }
}

// Expects an initialized method on the system of FillSystem. The values are assigned straight to
// the module objects the method hands out, so there is no separate store step at the end.
void FillMethod(ZolanMethod& method) {
    method.AddModule("Pexin", "tPexin");
    method.Comment = "Prep run<cr>collect fractions 2-5";
    IxtalParameters& ixtal = *method.GetIxtalModule(0, true);
    ixtal.SolventNameA = "Water";
    ixtal.SolventNameB = "Acetonitrile";
    ixtal.SealWashPeriod = 5.0f;
    ZolanGradient& gradient = ixtal.Gradient;
    // The rows are emptied first so that the indexes 0 to 3 below mean the rows appended here.
    // With rows left over, the loop would overwrite those and leave its own appended rows unset at
    // the end.
    gradient.RemoveAll(nullptr);
    // The columns are time, flow, percentage of B and curve: the second row reaches 60 % B at time
    // 5 with flow 20 and curve 6. The last row drops the flow to 0 at time 10.
    const float rows[][4] = {{0, 20, 10, 0}, {5, 20, 60, 6}, {8, 20, 95, 6}, {10, 0, 95, 0}};
    for (int row = 0; row < 4; ++row) {
        // The row has to exist before its cells are assigned by index. The curve is a whole number
        // kept in a float table, hence the cast below.
        gradient.AppendRow(false, nullptr);
        gradient.Time[row] = rows[row][0];
        gradient.Flow[row] = rows[row][1];
        gradient.CompositionB[row] = rows[row][2];
        gradient.Curve[row] = int(rows[row][3]);
    }
    ixtal.RunEvents = true;
    PexinParameters& pexin = *method.GetPexinModule(true);
    pexin.FlowA = 2.0f;
    pexin.FlowC = 1.5f;
    pexin.SolventNameA = "Methanol";
    FennickParameters& fennick = *method.GetFennickModule(1, true);
    fennick.SolventNameA = "Water";
    fennick.SolventNameB = "Methanol";
    fennick.RunEvents = true;
    TamberParameters& tamber = *method.GetTamberModule(2, true);
    tamber.SolventNameA = "Water";
    tamber.SolventNameB = "Methanol";
    tamber.SpargeA = true;
    CorrinParameters& heater = *method.GetCorrinModule(true);
    heater.Enable = true;
    heater.Temperature = 40.0f;
    RivokParameters& rivok = *method.GetRivokModule(true);
    // The valve is chosen after this call, so the choice is made on the adapted valves. The rivok
    // reference was taken before the call and is used again after it, which relies on the module
    // object staying in place.
    method.AdaptToRegistry("Vordel_1");  // the valves as the editor offers them
    rivok.InitialValve[0] = "Prep";
    rivok.ColumnName = "C18 Prep";
    rivok.RunEvents = true;
}

// Makes one page on the method, shows it and saves it as name, returning 0 or an error status for
// main to merge. The slot counts from 0 and matters for the pump pages; the other pages keep the
// default.
template <class Page>
int Shoot(ZolanMethod& method, const std::string& output, const char* name, int slot = 0) {
    Page page(std::make_unique<StandalonePageOwner>(method), nullptr, slot);
    page.resize(page.minimumSize());
    page.show();
    // There is no surrounding dialog to switch to the page, so it is activated by hand; its
    // picture should show the method's values.
    page.OnSetActive();
    // Layout and paint events still waiting in the queue are handled here, before the picture is
    // taken.
    QCoreApplication::processEvents();
    return tolk::SaveCheckedShot(page, output, name, kProgram);
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage);
    // If the arguments have already settled the outcome, the program leaves before it touches the
    // registry.
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    FillSystem();
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR empty("");
    // Initializing comes before FillMethod, whose values are meant to lie on top of those the
    // method starts with.
    method.Initialize(empty);
    FillMethod(method);
    // The statuses are joined with a bitwise or, so one failure stays visible: 0, 1, 0 gives 1,
    // and a later success cannot clear it.
    int status = 0;
    status |= Shoot<IxtalMobilePhasePage>(method, output, "IxtalMobilePhasePage");
    status |= Shoot<IxtalEventPage>(method, output, "IxtalEventPage");
    status |= Shoot<AnalogPage>(method, output, "AnalogPage");
    status |= Shoot<PexinPumpsPage>(method, output, "PexinPumpsPage");
    status |= Shoot<PexinEventPage>(method, output, "PexinEventPage");
    // Slot 1 is where FillSystem put the Fennick pump; the default slot 0 holds the Ixtal pump.
    status |= Shoot<FennickMobilePhasePage>(method, output, "FennickMobilePhasePage", 1);
    status |= Shoot<FennickEventPage>(method, output, "FennickEventPage", 1);
    status |= Shoot<TamberMobilePhasePage>(method, output, "TamberMobilePhasePage", 2);
    status |= Shoot<TamberEventPage>(method, output, "TamberEventPage", 2);
    status |= Shoot<ColumnHeaterPage>(method, output, "ColumnHeaterPage");
    status |= Shoot<RivokEventPage>(method, output, "RivokEventPage");
    return status;
}
