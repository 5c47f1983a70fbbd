// HtmlPanelShot: draws a dialog whose static is replaced by the HTML control
// panel showing a local sample page, and writes <output>/HtmlControlPanel.png.
//   HtmlPanelShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 the page did not load or the picture could not be
// written, 2 bad arguments or no TOLK_HOME.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <string>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkInstrPanel/HtmlControlPanel.h"
#include "TolkInstrPanel/testsupport/OffscreenWebEngine.h"

namespace {

const char* const kProgram = "HtmlPanelShot";
constexpr unsigned int kPanelId = 1040;
// The engine's processes start with the first page.
constexpr int kLoadMs = 30000;

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: HtmlPanelShot [--output <folder>]\n"
                 "Draws a dialog with the HTML control panel showing a local sample page and\n"
                 "writes HtmlControlPanel.png into <folder> (default: screenshots). Needs\n"
                 "TOLK_HOME (a scratch folder: the sample page is written there).\n");
}

const char* const kSamplePage = R"(<html><head><style>
body { font-family: 'DejaVu Sans'; font-size: 12px; margin: 8px; background: #f4f6f8; }
h1 { font-size: 15px; color: #1d3d5c; }
a { display: inline-block; margin: 4px 8px 4px 0; padding: 4px 10px; border: 1px solid #1d3d5c;
    border-radius: 3px; color: #1d3d5c; text-decoration: none; }
</style></head><body>
<h1>Pump system</h1>
<p>State: Idle &middot; Flow 10.00 mL/min &middot; 1480 psi</p>
<a href="app:Start">Start</a><a href="app:Stop">Stop</a><a href="app:Purge">Purge</a>
</body></html>)";

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required,
                                 tolk::testing::PrepareOffscreenWebEngine);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();

    const QString page = QString::fromUtf8(std::getenv("TOLK_HOME")) + "/panel.html";
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly) || file.write(kSamplePage) < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, page.toUtf8().constData());
        return 1;
    }
    file.close();

    QDialog dialog;
    dialog.setWindowTitle("Control Panel");
    dialog.resize(420, 230);
    auto* placeholder = new QLabel(&dialog);
    tolk::SetControlId(placeholder, kPanelId);
    placeholder->setGeometry(10, 10, 400, 170);
    auto* close = new QPushButton("Close", &dialog);
    close->setGeometry(330, 192, 80, 26);

    CHtmlControlPanel panel;
    panel.CreateFromStatic(kPanelId, &dialog);
    dialog.show();
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(panel.View(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        // Give the engine a moment to paint what it has laid out.
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(kLoadMs, &loop, &QEventLoop::quit);
    panel.LoadPage(QUrl::fromLocalFile(page).toString().toUtf8().constData());
    loop.exec();
    if (!loaded) {
        std::fprintf(stderr, "%s: the sample page did not load\n", kProgram);
        return 1;
    }
    return tolk::SaveCheckedShot(dialog, output, "HtmlControlPanel", kProgram);
}
