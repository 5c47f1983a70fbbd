// The fixture of the method editor control's tests: the editor's fixture
// with the control's classes registered from the library and one control
// made by its ProgID, recording sinks, method texts of the installed
// default method, and shell scripts for the LaunchNew program.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <fstream>
#include <optional>
#include <sstream>

#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/InprocServer.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/services/Folders.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/control/EditCookie.h"
#include "TolkEditMgr/control/VordelEditMgrCtrl.h"
#include "TolkEditMgr/tests/EditorFixture.h"
#include "TolkRemote/Remote.h"

namespace editor_testing {

struct Notification {
    LONG code;
    LONG cookie;
    std::optional<std::string> xml;
    BSTR pointer;
    LONG modified;
    LONG reserved;
};

// A host's edit-notification sink that keeps what it is told.
class RecordingSink final : public tolk::ComObject<IPrepEditorEvents> {
public:
    HRESULT EditNotification(LONG code, LONG cookie, BSTR methodXml, LONG modified,
                             LONG reserved) override {
        std::optional<std::string> xml;
        if (methodXml) xml = tolk::BstrToUtf8(methodXml);
        heard.push_back({code, cookie, xml, methodXml, modified, reserved});
        owned.emplace_back().Attach(methodXml);
        return S_OK;
    }
    std::vector<Notification> heard;
    // The strings the sink was given, kept to the test's end.
    std::vector<CComBSTR> owned;
};

inline HRESULT CallServerEntry(const char* name) {
    void* entry = nullptr;
    const HRESULT hr = tolk::FindInprocServerEntry(TolkEditMgr_PATH, name, entry);
    return FAILED(hr) ? hr : reinterpret_cast<HRESULT (*)()>(entry)();
}

class EditMgrFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        FillSlot("Vordel1", "Drevin_1");
        ASSERT_EQ(CallServerEntry("DllRegisterServer"), S_OK);
        m_previousCookies = SetEditCookieSource([this] { return ++lastCookie; });
        // The control installs the search dialog once per process; the
        // other tests of the program expect the one they had.
        m_previousSearch = Remote::SetSearchDialog({});
        editor = MakeControl();
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        editor.Release();
        ProcessEvents();
        SetEditCookieSource(m_previousCookies);
        Remote::SetSearchDialog(m_previousSearch);
        EditorFixture::TearDown();
    }

    static CComPtr<IPrepEditor> MakeControl() {
        CLSID clsid{};
        CComPtr<IPrepEditor> made;
        CComBSTR progId(kEditMgrProgId);
        if (FAILED(CLSIDFromProgID(progId, &clsid))) return made;
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, tolk::IidOf<IPrepEditor>(),
                         reinterpret_cast<void**>(&made));
        return made;
    }
    CVordelEditMgrCtrl& Control() { return *static_cast<CVordelEditMgrCtrl*>(editor.p); }
    MethodEditorDialog* Dialog() { return Control().Editor(); }

    LONG Edit(const std::string& name, const std::optional<std::string>& xml,
              LONG noContainer = 1) {
        CComBSTR nameText(name);
        CComBSTR xmlText;
        if (xml) xmlText = *xml;
        LONG result = 0;
        EXPECT_EQ(editor->EditMethod(nameText, xmlText, nullptr, noContainer, &result), S_OK);
        return result;
    }
    std::string Validated() {
        CComBSTR xml;
        EXPECT_EQ(editor->ValidateAndReturn(0, &xml), S_OK);
        return !xml ? "(null)" : tolk::BstrToUtf8(xml);
    }
    void Press(unsigned int id) {
        ASSERT_TRUE(Dialog());
        QTest::mouseClick(tolk::FindControl(Dialog(), id), Qt::LeftButton);
    }

    CComPtr<RecordingSink> Advise(DWORD* cookie = nullptr) {
        CComPtr<RecordingSink> sink(new RecordingSink);
        CComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(editor->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(&container)),
                  S_OK);
        CComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(IID_IPrepEditorEvents, &point), S_OK);
        DWORD connection = 0;
        EXPECT_EQ(point->Advise(sink, &connection), S_OK);
        if (cookie) *cookie = connection;
        return sink;
    }

    // The installed default method with `from` replaced by `to`.
    static std::string DefaultMethodWith(const std::string& from, const std::string& to) {
        std::string path;
        GetXMLPath(path);
        std::string file;
        GetDefaultXMLFileName(file, "Method", true);
        std::ifstream in(path + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        std::string method = text.str();
        const size_t at = method.find(from);
        if (at != std::string::npos) method.replace(at, from.size(), to);
        return method;
    }

    // An executable shell script below the test home (in a folder whose name
    // holds a blank), with `body` after the interpreter line.
    std::string Script(const std::string& name, const std::string& body) {
        const std::string folder = HomePath("launch programs");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    static void SetLaunchNew(const std::string& program) {
        PutText("Software\\Halvor\\Instruments\\Zolan\\System", "LaunchNew", program);
    }

    CComPtr<IPrepEditor> editor;
    int lastCookie = 100;

private:
    EditCookieSource m_previousCookies;
    Remote::SearchDialog m_previousSearch;
};

}  // namespace editor_testing
