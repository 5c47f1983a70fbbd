// GenericPumpStub: the generic pump page of an editor into which no page
// for outside editors is built: an empty child of the dialog that shows no
// editor, saves nothing and has no XML.
#pragma once

#include <QWidget>

#include "TolkEditMgr/MethodEditorHooks.h"

class GenericPumpStub : public QWidget, public GenericPumpPage {
public:
    explicit GenericPumpStub(QWidget* dialog) : QWidget(dialog) {}

    QWidget* Window() override { return this; }
    void EditSlot(int, int, const std::string&) override {}
    bool SaveSlot(int, float, EditorSystemControls*) override { return true; }
    void HideSlot(int) override {}
    std::string GetFirstSlotXml() override { return {}; }
    void Cancel() override {}
};
