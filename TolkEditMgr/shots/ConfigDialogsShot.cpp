// ConfigDialogsShot: draws the configuration dialogs offscreen and writes
// <output>/SystemConfigDialog.png (four systems offered, two configured,
// system 1 shown), <output>/PumpModelDialog.png (a Tamber pump of 225 µL)
// and <output>/PexinModuleDialog.png (pump C disabled).
//   ConfigDialogsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written, 2 bad arguments
// or no TOLK_HOME.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkEditMgr/config/ActiveTree.h"
#include "TolkEditMgr/config/PexinModuleDialog.h"
#include "TolkEditMgr/config/PumpModelDialog.h"
#include "TolkEditMgr/config/SystemConfigDialog.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

const char* const kProgram = "ConfigDialogsShot";
const std::string kCfg = kZolanConfigurationsKey;

// One bus instrument of the shot's Active tree, as a confirmed scan
// records it: number n of its instrument name.
struct ShotInstrument {
    const char* name;
    int number;
    const char* serial;
    int address;
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: ConfigDialogsShot [--output <folder>]\n"
                 "Draws the system configuration, pump model and Pexin module dialogs\n"
                 "offscreen and writes SystemConfigDialog.png, PumpModelDialog.png and\n"
                 "PexinModuleDialog.png into <folder> (default: screenshots).\n"
                 "Needs TOLK_HOME (a scratch folder: its registry is written).\n");
}

// Two systems: pumps 1 and 2 with the column heater, and a Fennick pump
// with the Pexin module's pumps A and B.
void WriteConfiguration() {
    const ShotInstrument instruments[] = {
        {"Tamber Pump", 1, "TP1187", 4},
        {"Tamber Pump", 2, "TP1203", 6},
        {"Fennick Binary HPLC Pump", 1, "FB0412", 7},
        {"Corrin Column Heater", 1, "CH0077", 8},
        {"Pexin", 1, "PX0031", 9},
    };
    for (const ShotInstrument& found : instruments) {
        const std::string number = std::to_string(found.number);
        SetConfigString(kActiveKey, found.name, "Type", "IEEE488");
        SetConfigInt(kActiveKey, found.name, "Address" + number, found.address);
        SetConfigString(kActiveKey, found.name, "SN" + number, found.serial);
        SetConfigInt(kActiveKey, found.name, "Count", found.number);
    }

    SetConfigInt("Software\\Dunmere\\Vozodo", "", "MultiPumps", 4);
    SetConfigKey(true, kCfg, "Vordel_1", "Vordel1", "Tamber_1");
    SetConfigKey(true, kCfg, "Vordel_1", "Vordel2", "Tamber_2");
    SetConfigKey(true, kCfg, "Vordel_1", "Keldon", "Corrin_1");
    SetConfigKey(true, kCfg, "Vordel_2", "Vordel1", "Fennick_1");
    SetConfigKey(true, kCfg, "Vordel_2", "Pexin", "Pexin_1");
    for (const char* pump : {"Pexin_1\\A", "Pexin_1\\B"}) SetConfigInt(kCfg, pump, "Enable", 1);
    const std::pair<const char*, const char*> names[] = {
        {"Tamber_1", "Prep Pump"}, {"Tamber_2", "Regeneration Pump"}, {"Corrin_1", "Oven"}};
    for (const auto& [key, name] : names) SetConfigString(kCfg, key, "Name", name);
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();

    WriteConfiguration();
    SystemConfigDialog system(2, 4);
    PumpModelDialog pump(0, 225, "Tamber");
    PexinModuleForm form;
    form.Setup({true, true, false}, {100, 225, 50}, {"%A", "%B", "None"});
    PexinModuleDialog pexin(form);

    int status = 0;
    for (auto [dialog, name] : {std::pair<QWidget*, const char*>{&system, "SystemConfigDialog"},
                                {&pump, "PumpModelDialog"},
                                {&pexin, "PexinModuleDialog"}}) {
        status |= tolk::ShowAndSaveShot(*dialog, output, name, kProgram);
    }
    return status;
}
