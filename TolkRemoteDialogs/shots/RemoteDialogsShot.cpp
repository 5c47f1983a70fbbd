// RemoteDialogsShot: draws the remote library's dialogs offscreen and writes
// <output>/ScanDialog.png (the search dialog listing three instruments),
// <output>/SerialNumberDialog.png and <output>/VisualIdentifyDialog.png.
//   RemoteDialogsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written, 2 bad arguments
// or no TOLK_HOME.
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkRemote/Remote.h"
#include "TolkRemoteDialogs/ScanDialog.h"
#include "TolkRemoteDialogs/SerialNumberDialog.h"
#include "TolkRemoteDialogs/VisualIdentifyDialog.h"

namespace {

const char* const kProgram = "RemoteDialogsShot";

// Lists the shot's instruments as a search would.
class ShotTable : public Remote {
public:
    // Fills an entry as a search would find it. snprintf cuts texts too long for the fixed arrays
    // and still ends them with a zero byte.
    void Add(const char* name, const char* serialNumber, const char* version, const char* address,
             CommunicationType type) {
        InstrumentInfo entry;
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        std::snprintf(entry.serialNumber, sizeof entry.serialNumber, "%s", serialNumber);
        std::snprintf(entry.version, sizeof entry.version, "%s", version);
        entry.address = address;
        entry.communicationType = type;
        AddInstrument(entry, false);
    }
};

// Handed to ShotProgram, which chooses the stream it is written to.
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: RemoteDialogsShot [--output <folder>]\n"
                 "Draws the instrument search, serial-number and visual-identify dialogs\n"
                 "offscreen and writes ScanDialog.png, SerialNumberDialog.png and\n"
                 "VisualIdentifyDialog.png into <folder> (default: screenshots).\n"
                 "Needs TOLK_HOME (a scratch folder: its registry is read).\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The home folder is required because VisualIdentifyDialog reads its starting time from the
    // registry.
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required);
    // When the arguments already settle the outcome, the program ends here, before any dialog is
    // built.
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();

    // Declared before the dialog that refers to it, so it is destroyed after it.
    ShotTable table;
    table.Add("Drevin Vordel", "VD0412", "2.01.1187", "192.168.0.20", CommunicationType::Ethernet);
    table.Add("Column/Rivok", "RV0077", "1.40.0912", "192.168.0.21", CommunicationType::Ethernet);
    table.Add("Tamber Pump", "?", "?", "7", CommunicationType::Gpib);
    // Asking for a user selection gives the picture both OK and Cancel, and the menu with the
    // serial-number command.
    ScanDialog scan(table, 0, 1);
    // One tick called by hand lists all three entries at once, without waiting 500 ms for the
    // timer.
    scan.OnTimer();
    // The first row is the one shown as "Ixtal Vordel"; selecting it puts the highlight in the
    // picture.
    scan.List()->setCurrentItem(scan.List()->topLevelItem(0));

    SerialNumberDialog serial(table.GetInstrument(0), nullptr);
    serial.Edit()->setText("VD0413");
    // The picture shows the stored time, or 10 when the registry holds none in range.
    VisualIdentifyDialog visual(nullptr);

    int status = 0;
    // The first pair is written with its type so that the list's element type can be deduced; the
    // braces after it convert to the same type.
    for (auto [dialog, name] : {std::pair<QWidget*, const char*>{&scan, "ScanDialog"},
                                {&serial, "SerialNumberDialog"},
                                {&visual, "VisualIdentifyDialog"}}) {
        // Results are combined with or, so one failure stays in the exit code while the remaining
        // pictures are still attempted: 0, 1, 0 gives 1.
        status |= tolk::ShowAndSaveShot(*dialog, output, name, kProgram);
    }
    return status;
}
