/*
 * Turns an editor that reports its end by an event into one blocking call. Run reads the file,
 * creates the editor, subscribes a HostSink and hands the text over through the local EditMethod,
 * then waits in an event loop that the sink quits. What the user decided comes back in the sink's
 * fields, which Run reads after the wait. The subscription must stand before the edit is asked for
 * and be gone before Run returns, because the sink refers to Run's own loop. The file is written
 * only in the last step.
 */
#include "Host/edit/EditSession.h"

#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ConnectionPoints.h"
#include "Platform/files/Files.h"
#include "Platform/ui/MessageBox.h"
#include "TolkEditMgr/control/PrepEditor.h"
#include "TolkEditMgr/control/ZolanEditMgr.h"

namespace {

// The host's sink: remembers the end of the edit and ends the wait.
class HostSink final : public tolk::ComObject<IPrepEditorEvents> {
public:
    explicit HostSink(QEventLoop& loop) : m_loop(loop) {}
    // An OK that brings no text counts as not ok, so the file is left alone. The text is copied
    // out as UTF-8 first, since this method then frees the string.
    HRESULT EditNotification(LONG code, LONG, BSTR methodXml, LONG, LONG) override {
        ended = true;
        ok = code == kEditCompletedOk && methodXml;
        if (ok) xml = tolk::BstrToUtf8(methodXml);
        SysFreeString(methodXml);
        m_loop.quit();
        return S_OK;
    }
    bool ended = false;
    bool ok = false;
    std::string xml;

private:
    QEventLoop& m_loop;
};

// What the temporary file of a save is tagged with.
constexpr const char* kSaveTag = "tolk-host-edit";

// Calls EditMethod; `declined` tells whether the user declined a question
// meanwhile (the upgrade of an old method), after which no editor opens.
LONG EditMethod(IPrepEditor& editor, BSTR name, BSTR xml, bool& declined) {
    declined = false;
    // The setter returns the hook it replaces, so an empty one is set just to get hold of the
    // earlier hook. The new hook calls that one first and looks at the answer afterwards.
    tolk::MessageBoxHook shown = tolk::SetMessageBoxHook({});
    tolk::SetMessageBoxHook([&](tolk::MessageBoxRequest& box) {
        if (shown) shown(box);
        if (box.buttons == tolk::MessageBoxButtons::OkCancel &&
            box.answer == tolk::MessageBoxButton::Cancel) {
            declined = true;
        }
    });
    // Negative but not -1: a call that leaves the cookie untouched ends in Run's failure branch,
    // not in Unchanged.
    LONG cookie = -4;
    editor.EditMethod(name, xml, nullptr, 0, &cookie);
    // The hook refers to locals of this function, so it has to be out before the return.
    tolk::SetMessageBoxHook(shown);
    return cookie;
}

}  // namespace

struct EditSession::State {
    std::string file;
    std::unique_ptr<QWidget> window;
};

EditSession::EditSession(std::string file) : m_state(std::make_unique<State>()) {
    m_state->file = std::move(file);
}

// Defined here because the unique_ptr can delete State only where State is a complete type.
EditSession::~EditSession() = default;

QWidget* EditSession::Window() const {
    return m_state->window.get();
}

EditOutcome EditSession::Run(std::string& error) {
    // A file that does not exist yet is a new method; any other that cannot
    // be read is refused.
    std::string text;
    std::string why;
    std::error_code missing;
    const bool existing = std::filesystem::exists(m_state->file, missing);
    if (existing && !tolk::ReadWholeFile(m_state->file, text, &why)) {
        error = "cannot read " + m_state->file + ": " + why;
        return EditOutcome::Failed;
    }
    CLSID clsid{};
    const CComBSTR progId(kEditMgrProgId);
    CComPtr<IPrepEditor> editor;
    if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPrepEditor,
                                reinterpret_cast<void**>(&editor)))) {
        error = std::string("the method editor ") + kEditMgrProgId + " is not installed";
        return EditOutcome::Failed;
    }

    m_state->window = std::make_unique<QWidget>();
    m_state->window->setWindowTitle("Method " + QString::fromStdString(m_state->file));
    auto* layout = new QVBoxLayout(m_state->window.get());
    layout->addWidget(new QLabel(QString::fromStdString(m_state->file), m_state->window.get()));
    CComPtr<IEmbeddedControl> embedding;
    QWidget* control = nullptr;
    // Embedding is optional: without this interface the edit still goes on, and the host window
    // shows just the file's name.
    if (SUCCEEDED(
            editor->QueryInterface(IID_IEmbeddedControl, reinterpret_cast<void**>(&embedding)))) {
        embedding->Embed(m_state->window.get(), &control);
    }
    m_state->window->show();

    QEventLoop loop;
    CComPtr<HostSink> sink(new HostSink(loop));
    CComPtr<IConnectionPointContainer> points;
    CComPtr<IConnectionPoint> point;
    DWORD connection = 0;
    if (FAILED(editor->QueryInterface(IID_IConnectionPointContainer,
                                      reinterpret_cast<void**>(&points))) ||
        FAILED(points->FindConnectionPoint(IID_IPrepEditorEvents, &point)) ||
        FAILED(point->Advise(sink, &connection))) {
        error = "the method editor takes no edit notification";
        return EditOutcome::Failed;
    }

    const CComBSTR name(existing ? m_state->file : std::string("Untitled"));
    CComBSTR xml;
    if (existing) xml = text;
    bool declined = false;
    const LONG cookie = EditMethod(*editor, name, xml, declined);
    // A cookie of 0 or more after a declined question means that no editor is open, so no
    // notification would come and the wait below would not end.
    if (cookie == -1 || (cookie >= 0 && declined)) {
        point->Unadvise(connection);
        return EditOutcome::Unchanged;
    }
    if (cookie < 0) {
        point->Unadvise(connection);
        error = "the method editor could not open " + m_state->file;
        return EditOutcome::Failed;
    }
    // If the end was reported during EditMethod, the sink's quit came before the loop ran and had
    // no effect on it; exec would then wait for a second end.
    if (!sink->ended) loop.exec();
    point->Unadvise(connection);
    if (!sink->ok) return EditOutcome::Unchanged;
    if (!tolk::ReplaceFile(m_state->file, sink->xml, kSaveTag)) {
        error = "cannot write " + m_state->file + ": " + std::strerror(errno) +
                "; the file is left as it was";
        return EditOutcome::Failed;
    }
    return EditOutcome::Saved;
}
