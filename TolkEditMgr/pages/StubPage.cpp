/*
 * Builds a placeholder page that shows one centred line of text, looked up by page class name in a
 * fixed table.
 */
#include "TolkEditMgr/pages/StubPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct StubCaption {
    const char* className;
    const char* caption;
};
constexpr StubCaption kCaptions[] = {
    {"CGeneralPage", "Mobile Phase"},        {"CEventPage", "Events"},
    {"CAnalogPage", "Analog Outputs"},       {"CGeneralTamberPage", "Mobile Phase"},
    {"CEventTamberPage", "Events"},          {"CGeneralFennickPage", "Mobile Phase"},
    {"CEventFennickPage", "Events"},         {"CRivokEventPage", "Events"},
    {"CGeneralCorrinPage", "Column Heater"}, {"CPexinPage", "Pumps"},
    {"CEventPexinPage", "Events"},
};

QString CaptionOf(const std::string& className) {
    for (const StubCaption& entry : kCaptions) {
        // The std::string compares by content here, not by pointer, and the first matching entry
        // wins.
        if (className == entry.className) return entry.caption;
    }
    // A class name without an entry becomes its own caption.
    return QString::fromStdString(className);
}

}  // namespace

StubPage::StubPage(const std::string& className, QDialog* owner) : EditorPage(0, owner) {
    setObjectName(QString::fromStdString(className));
    setWindowTitle(CaptionOf(className));
    auto* layout = new QVBoxLayout(this);
    // The label copies the window title, so the title has to be set before this line.
    auto* text = new QLabel(windowTitle(), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
}
