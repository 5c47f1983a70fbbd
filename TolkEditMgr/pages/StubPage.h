// StubPage: the page of a module page class whose page is not built into
// the editor: it names its class and the module, keeps no values and
// always completes its edit.
#pragma once

#include <string>

#include "TolkCommon/controls/EditorPage.h"

class StubPage : public EditorPage {
    Q_OBJECT

public:
    StubPage(const std::string& className, QDialog* owner);

    void LoadFromMethod() override {}
    void SaveToMethod() override {}
};
