// The second process of the numeric-locale test: starts a QApplication as
// every Qt program of the suite does, then writes 1.5 into a float variable
// of a document and saves it. It prints three lines:
//   user <the user's decimal separator>
//   printf <1.5 through printf>
//   document <the saved document>
// Exit code 2 when LC_NUMERIC cannot be put back to "C".
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/com/Bstr.h"
#include "TolkCommon/controls/QtProgram.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/NumberText.h"

namespace {

class FlowDocument : public HalvorXmlDocument {
public:
    FlowDocument() : HalvorXmlDocument("Variables") { m_bLoadSchema = false; }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (!tolk::RestoreNumericLocale()) return 2;
    SetInstrumentModelID("Zolan");
    FlowDocument document;
    CComBSTR text("<Method><Flow>0</Flow></Method>");
    if (!document.Initialize(static_cast<BSTR>(text))) return 1;
    HalvorXmlFloat flow(&document, "", "Flow", nullptr);
    flow = 1.5f;
    std::printf("user %s\n", tolk::UserDecimalSeparator().c_str());
    std::printf("printf %.1f\n", 1.5);
    std::printf("document %s\n", tolk::BstrToUtf8(static_cast<BSTR>(document)).c_str());
    return 0;
}
