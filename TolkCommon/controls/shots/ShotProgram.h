// What every screenshot program shares: its command line (--output <folder>,
// --help), writing the picture and checking that its texts fit. Exit codes:
// 0 written (or --help), 1 the picture could not be written or a text does
// not fit, 2 bad arguments.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "TolkCommon/controls/QtProgram.h"
#include "TolkCommon/controls/shots/TextFit.h"

namespace tolk {

// Reads the command line into `output` (default "screenshots"); -1 to go
// on, else the code to exit with.
inline int ReadShotArguments(int argc, char** argv, const char* program, void (*usage)(FILE*),
                             std::string& output) {
    output = "screenshots";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s' (see --help)\n", program, arg.c_str());
            return 2;
        }
    }
    return -1;
}

// After the QApplication exists: the program's preparation and the Fusion
// style. False (with a line on stderr) when the numeric locale stays wrong.
inline bool PrepareShotProgram(const char* program) {
    if (!PrepareQtProgram()) {
        std::fprintf(stderr, "%s: cannot put LC_NUMERIC back to \"C\"\n", program);
        return false;
    }
    QApplication::setStyle("Fusion");
    return true;
}

// Writes <output>/<name>.png and prints its path; the exit code.
inline int SaveShot(const QPixmap& picture, const std::string& output, const char* name,
                    const char* program) {
    if (!QDir().mkpath(QString::fromStdString(output))) {
        std::fprintf(stderr, "%s: cannot make %s\n", program, output.c_str());
        return 1;
    }
    const std::string file = output + "/" + name + ".png";
    if (!picture.save(QString::fromStdString(file))) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, file.c_str());
        return 1;
    }
    std::printf("%s\n", file.c_str());
    return 0;
}

// Writes the picture of the shown `widget` to <output>/<name>.png and
// checks that its texts fit (the picture is written either way); the exit
// code.
inline int SaveCheckedShot(QWidget& widget, const std::string& output, const char* name,
                           const char* program) {
    const int saved = SaveShot(widget.grab(), output, name, program);
    const int fits = CheckTextsFit(widget, name, program);
    return saved != 0 ? saved : fits;
}

// Shows the widget, lets it lay out, writes <output>/<name>.png and checks
// its texts; the exit code.
inline int ShowAndSaveShot(QWidget& widget, const std::string& output, const char* name,
                           const char* program) {
    widget.show();
    QCoreApplication::processEvents();
    return SaveCheckedShot(widget, output, name, program);
}

// Whether TOLK_HOME names the shot's scratch folder; a line on stderr when
// it does not.
inline bool HasShotHome(const char* program) {
    const char* home = std::getenv("TOLK_HOME");
    if (home && *home) return true;
    std::fprintf(stderr, "%s: TOLK_HOME is not set (see --help)\n", program);
    return false;
}

// The start of a screenshot program's main(): the command line, TOLK_HOME
// where the shot needs a scratch folder of its own, the offscreen platform,
// the QApplication (kept while the object lives) and the program's
// preparation. `beforeApplication`, when given, runs just before the
// QApplication is made. When Done(), main() returns ExitCode() (after
// --help, bad arguments, no TOLK_HOME or a failed preparation).
class ShotProgram {
public:
    enum class Home { NotNeeded, Required };

    ShotProgram(int& argc, char** argv, const char* program, void (*usage)(FILE*),
                Home home = Home::NotNeeded, void (*beforeApplication)() = nullptr) {
        m_exitCode = ReadShotArguments(argc, argv, program, usage, m_output);
        if (Done()) return;
        if (home == Home::Required && !HasShotHome(program)) {
            m_exitCode = 2;
            return;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (beforeApplication) beforeApplication();
        m_application.emplace(argc, argv);
        if (!PrepareShotProgram(program)) m_exitCode = 1;
    }

    bool Done() const { return m_exitCode >= 0; }
    int ExitCode() const { return m_exitCode; }
    // The folder the pictures go to.
    const std::string& Output() const { return m_output; }

private:
    std::string m_output;
    int m_exitCode = -1;
    std::optional<QApplication> m_application;
};

}  // namespace tolk
