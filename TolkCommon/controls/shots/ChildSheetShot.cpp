// ChildSheetShot: draws a module page in a child sheet of a dialog, offscreen,
// and writes the picture to <output>/ChildSheet.png. The page shows numbers
// of a small method document (written into $TOLK_HOME first), laid out in
// dialog units as the editor's templates are.
//   ChildSheetShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 the picture or the fixture could not be written,
// 2 bad arguments or no TOLK_HOME.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "TolkCommon/controls/ChildSheet.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"

namespace {

// The element names must match those ShotPage binds its members to, and the bounds must admit the
// values in kMethod: 100 and 4500 lie within 0 to 6000, and 12.5 lies within 0 to 60 with its one
// fraction digit.
const char* const kSchema = R"(<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:simpleType name="PressureType">
    <xsd:restriction base="xsd:int">
      <xsd:minInclusive value="0"/><xsd:maxInclusive value="6000"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="PeriodType">
    <xsd:restriction base="xsd:float">
      <xsd:minInclusive value="0"/><xsd:maxInclusive value="60"/>
      <xsd:fractionDigits value="1"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:complexType name="PumpType">
    <xsd:sequence>
      <xsd:element name="LowPressureLimit" type="PressureType"/>
      <xsd:element name="HighPressureLimit" type="PressureType"/>
      <xsd:element name="SealWashPeriod" type="PeriodType"/>
    </xsd:sequence>
  </xsd:complexType>
  <xsd:element name="Method">
    <xsd:complexType><xsd:sequence>
      <xsd:element name="Vordel1" type="PumpType"/>
    </xsd:sequence></xsd:complexType>
  </xsd:element>
</xsd:schema>
)";

// The elements follow the order of the schema's sequence. This text goes to Initialize from
// memory; only the schema is written to a file.
const char* const kMethod =
    "<Method><Vordel1><LowPressureLimit>100</LowPressureLimit>"
    "<HighPressureLimit>4500</HighPressureLimit><SealWashPeriod>12.5</SealWashPeriod>"
    "</Vordel1></Method>";

class ShotDocument : public HalvorXmlDocument {
public:
    // Turns off the base class's schema flag; main supplies the schema through SetSchema instead.
    ShotDocument() : HalvorXmlDocument("Shot") { m_bLoadSchema = false; }
};

// One number ties a control to its data: AddEdit gives it to the widget, and Associate and
// DoDataExchange use it again, so all three must agree.
enum : unsigned { kLow = 393, kHigh = 394, kSealWash = 392, kA1 = 388, kA2 = 389 };

// A page in the manner of the mobile-phase page: solvent selection, pressure
// limits and the seal wash period.
class ShotPage : public EditorPage {
public:
    // Only binds the members to their elements and builds the controls. No value can be read yet,
    // because main makes the page before it initialises the document.
    ShotPage(QDialog* owner, ShotDocument& document)
        : EditorPage(202, owner),
          m_low(&document, "Vordel1", "LowPressureLimit", nullptr),
          m_high(&document, "Vordel1", "HighPressureLimit", nullptr),
          m_sealWash(&document, "Vordel1", "SealWashPeriod", nullptr) {
        // Every position below is in dialog units of the page's own font, so the layout scales
        // with that font.
        tolk::DialogUnits units(font());
        setMinimumSize(units.X(324), units.Y(80));
        units.Place(new QGroupBox("Solvent Selections", this), 5, 5, 75, 44);
        AddLabel(units, "A:", 10, 18, 10);
        AddRadio(units, "A1", kA1, 30, 17, 20)->setChecked(true);
        // Runs from 55 to 79, just inside the box, whose right edge is at 5 + 75 = 80. A longer
        // caption needs both widened.
        AddRadio(units, "A2", kA2, 55, 17, 24);
        units.Place(new QGroupBox("Pressure Limits", this), 90, 5, 90, 44);
        AddLabel(units, "Low:", 100, 18, 20);
        AddEdit(units, kLow, 125, 15, 30);
        AddLabel(units, "psi", 159, 17, 18);
        AddLabel(units, "High:", 100, 34, 20);
        AddEdit(units, kHigh, 125, 31, 30);
        AddLabel(units, "psi", 159, 34, 18);
        AddLabel(units, "Seal Wash Period:", 190, 18, 70);
        AddEdit(units, kSealWash, 190, 31, 30);
        AddLabel(units, "minutes", 225, 33, 30);
    }

    // False means from variables to controls, as in MFC; the transfer itself is in DoDataExchange.
    void LoadFromMethod() override { UpdateData(false); }
    void SaveToMethod() override {}

protected:
    // The order matters: the controls are associated, then the document's values are copied into
    // the plain variables, and only then does LoadFromMethod show them. Loading before the copy
    // would show the initial zeros.
    void OnInitDialog() override {
        EditorPage::OnInitDialog();
        Associate(&m_low, kLow);
        Associate(&m_high, kHigh);
        Associate(&m_sealWash, kSealWash);
        m_lowValue = m_low;
        m_highValue = m_high;
        m_sealWashValue = m_sealWash;
        LoadFromMethod();
        m_bInitialized = true;
    }
    // Works on the plain copies, not on the bound members, so a change to an edit field does not
    // reach the document from here.
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_HalvorXmlInt(exchange, kHigh, m_highValue);
        DDX_HalvorXmlInt(exchange, kLow, m_lowValue);
        DDX_HalvorXmlFloat(exchange, kSealWash, m_sealWashValue);
    }

private:
    void AddLabel(const tolk::DialogUnits& units, const char* text, int x, int y, int width) {
        units.Place(new QLabel(text, this), x, y, width, 8);
    }
    // The page is the parent and so deletes the button. It is returned so that the constructor can
    // check A1, a fixed choice that does not come from the method.
    QRadioButton* AddRadio(const tolk::DialogUnits& units, const char* text, unsigned id, int x,
                           int y, int width) {
        auto* radio = new QRadioButton(text, this);
        tolk::SetControlId(radio, id);
        units.Place(radio, x, y, width, 10);
        return radio;
    }
    void AddEdit(const tolk::DialogUnits& units, unsigned id, int x, int y, int width) {
        auto* edit = new QLineEdit(this);
        tolk::SetControlId(edit, id);
        units.Place(edit, x, y, width, 12);
    }

    HalvorXmlInt m_low;
    HalvorXmlInt m_high;
    HalvorXmlFloat m_sealWash;
    // Copies for the data exchange, filled from the bound members above in OnInitDialog.
    int m_lowValue = 0;
    int m_highValue = 0;
    float m_sealWashValue = 0;
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: ChildSheetShot [--output <folder>]\n"
                 "Draws a module page in a child sheet offscreen and writes "
                 "<folder>/ChildSheet.png (default folder: screenshots).\n"
                 "Needs TOLK_HOME (a scratch folder: the fixture method is written there).\n");
}

// Replaces an existing file. A partial write counts as failure, because the number of bytes
// written must equal the length of the text.
bool WriteText(const QString& path, const char* text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(std::strlen(text));
}

}  // namespace

int main(int argc, char** argv) {
    // Holds the QApplication, so it must be declared before any widget: locals are destroyed in
    // reverse order, and the application has to outlive them.
    const tolk::ShotProgram shot(argc, argv, "ChildSheetShot", Usage,
                                 tolk::ShotProgram::Home::Required);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    // Not null here: a missing or empty TOLK_HOME has already ended the program with code 2.
    const char* home = std::getenv("TOLK_HOME");

    SetInstrumentModelID("Zolan");
    // Declared before the dialog so that it is destroyed after it; the page's members were given
    // its address.
    ShotDocument document;
    QDialog dialog;
    dialog.setWindowTitle("Modify Instrument Method (MethodVordel)");
    tolk::DialogUnits units(dialog.font());
    // Marks the area for the sheet, which receives it in Create.
    auto* placeholder = new QWidget(&dialog);
    units.Place(placeholder, 5, 5, 330, 100);
    auto* sheet = new ChildSheet(true);
    // The page's variables exist before the schema binds them.
    sheet->AddPage(new ShotPage(&dialog, document), "Mobile Phase");
    sheet->AddPage(new QWidget, "Events");
    if (!sheet->Create(placeholder)) return 1;
    // The buttons are there for the picture only; nothing is connected to them.
    auto* ok = new QPushButton("OK", &dialog);
    units.Place(ok, 230, 110, 50, 14);
    ok->setDefault(true);
    units.Place(new QPushButton("Cancel", &dialog), 285, 110, 50, 14);
    const QString schemaPath = QString(home) + "/Shot.xsd";
    CComBSTR method(kMethod);
    // The order is essential and kept by the short circuit: the schema file must exist before
    // SetSchema is given its path, and the schema must be set before the method is initialised.
    // The first failure skips the rest, and one message covers all three.
    if (!WriteText(schemaPath, kSchema) || !document.SetSchema(schemaPath.toStdString().c_str()) ||
        !document.Initialize(static_cast<BSTR>(method))) {
        std::fprintf(stderr, "ChildSheetShot: cannot set up the fixture method in %s\n", home);
        return 1;
    }

    // Leaves a margin around the content: the sheet and the Cancel button both end at 335 of 340
    // across, and the buttons end at 124 of 130 down.
    dialog.resize(units.X(340), units.Y(130));
    dialog.show();
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();

    // The exit code is also 1 when the picture was written but a text does not fit its control.
    return tolk::SaveCheckedShot(dialog, output, "ChildSheet", "ChildSheetShot");
}
