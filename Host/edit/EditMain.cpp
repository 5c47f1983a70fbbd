// tolk-host-edit: the host's "edit <method file>": edits one method file
// with the method editor control in a small host window. Exit codes: 0 the
// edited method was written, 1 the file was left as it was (Cancel), 2 bad
// arguments, 3 the editor could not run or the file not be written.
#include <QApplication>
#include <cstdio>
#include <string>

#include "Host/edit/EditSession.h"
#include "TolkCommon/controls/QtProgram.h"

namespace {

constexpr const char* kProgram = "tolk-host-edit";

void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: %s METHOD_FILE\n"
                 "Edits the method file with the method editor control (%s).\n"
                 "A missing file is a new method. OK writes the edited method to the file;\n"
                 "Cancel leaves it.\n"
                 "\n"
                 "Exit codes: 0 written, 1 left unchanged, 2 bad arguments, 3 the editor\n"
                 "could not run or the file could not be written.\n",
                 kProgram, "Halvor.ZolanEditMgr.1");
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if ((!arg.empty() && arg[0] == '-') || !file.empty() || arg.empty()) {
            std::fprintf(stderr, "%s: unexpected argument '%s' (see --help)\n", kProgram,
                         arg.c_str());
            return 2;
        }
        file = arg;
    }
    if (file.empty()) {
        std::fprintf(stderr, "%s: no method file given (see --help)\n", kProgram);
        return 2;
    }

    QApplication application(argc, argv);
    if (!tolk::PrepareQtProgram()) {
        std::fprintf(stderr, "%s: cannot put LC_NUMERIC back to \"C\"\n", kProgram);
        return 3;
    }
    EditSession session(file);
    std::string error;
    switch (session.Run(error)) {
        case EditOutcome::Saved:
            return 0;
        case EditOutcome::Unchanged:
            return 1;
        case EditOutcome::Failed:
            break;
    }
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 3;
}
