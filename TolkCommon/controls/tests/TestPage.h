// A module page for the tests of the page base and the child sheet: two
// number edits (392 flow, 393 count), a disabled edit (394), a push button
// (495) and a check box (414), laid out in a column. It records the calls of
// the base's protocol and counts its activations and the sheet's requests
// to leave it (refused on request); its data exchange reads the flow edit
// and fails on request.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"

class TestPage : public EditorPage {
public:
    enum : unsigned { kFlow = 392, kCount = 393, kDisabled = 394, kButton = 495, kCheck = 414 };

    explicit TestPage(QDialog* owner = nullptr, bool baseHelp = true)
        : EditorPage(202, owner), m_baseHelp(baseHelp) {
        auto* layout = new QVBoxLayout(this);
        flow = AddEdit(layout, kFlow);
        count = AddEdit(layout, kCount);
        disabled = AddEdit(layout, kDisabled);
        disabled->setEnabled(false);
        button = new QPushButton("...");
        tolk::SetControlId(button, kButton);
        layout->addWidget(button);
        check = new QCheckBox("System");
        tolk::SetControlId(check, kCheck);
        layout->addWidget(check);
    }

    void LoadFromMethod() override { calls.push_back("load"); }
    void SaveToMethod() override { calls.push_back("save"); }
    bool PostValidateFields() override {
        calls.push_back("post");
        return postValidates;
    }
    bool OnCommand(unsigned int commandId) override {
        commands.push_back(commandId);
        return commandId == handledCommand;
    }
    bool OnSetActive() override {
        ++activations;
        return EditorPage::OnSetActive();
    }
    bool OnKillActive() override {
        ++leaveRequests;
        return leaveAllowed;
    }

    using EditorPage::Associate;
    using EditorPage::AssociateList;
    using EditorPage::m_bInitialized;
    using EditorPage::m_strHelpFileName;
    using EditorPage::m_strHelpTopicPath;

    QLineEdit* flow;
    QLineEdit* count;
    QLineEdit* disabled;
    QPushButton* button;
    QCheckBox* check;
    std::vector<std::string> calls;
    std::vector<unsigned> commands;
    bool postValidates = true;
    bool failExchange = false;
    float flowValue = 0;
    unsigned handledCommand = 0;
    int activations = 0;
    int leaveRequests = 0;
    bool leaveAllowed = true;

protected:
    void OnInitDialog() override {
        if (m_baseHelp) EditorPage::OnInitDialog();
        calls.push_back("init");
    }
    void DoDataExchange(CDataExchange* exchange) override {
        calls.push_back(exchange->m_bSaveAndValidate ? "exchange in" : "exchange out");
        DDX_HalvorXmlFloat(exchange, kFlow, flowValue);
        if (failExchange) {
            exchange->PrepareEditCtrl(kCount);
            exchange->Fail();
        }
    }

private:
    static QLineEdit* AddEdit(QVBoxLayout* layout, unsigned id) {
        auto* edit = new QLineEdit;
        tolk::SetControlId(edit, id);
        layout->addWidget(edit);
        return edit;
    }
    bool m_baseHelp;
};
