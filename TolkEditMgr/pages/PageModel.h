// What every module page of the method editor is made of: a page model,
// plain C++ that holds the page's values, loads them from its module of the
// method, tells whether they differ from it, saves them and runs the checks
// of completing the edit; and a thin page widget (an EditorPage) that
// builds the page's controls and copies them to and from the model in its
// data exchange. The model reaches the editor dialog through PageOwner and
// its widget through PageWindow, so its tests need neither.
//
// Like the dialog, models and widgets live on the GUI thread; the owner and
// the window must outlive the model's use of them.
#pragma once

#include <string>

class MethodEditorDialog;
class ZolanMethod;

// What a page needs of the editor dialog that owns it.
class PageOwner {
public:
    virtual ~PageOwner() = default;
    // The method being edited.
    virtual ZolanMethod& Method() = 0;
    // A page saved a change into the method.
    virtual void SetModified() = 0;
    // Whether a field is checked when it loses the focus (a press on Cancel
    // clears it).
    virtual bool CheckOnLeaving() const = 0;
    // The system whose configuration the editor shows, "Vordel_<n>".
    virtual std::string SystemConfiguration() const = 0;
};

// The editor dialog as owner of its pages.
class DialogPageOwner final : public PageOwner {
public:
    explicit DialogPageOwner(MethodEditorDialog& dialog) : m_dialog(dialog) {}
    ZolanMethod& Method() override;
    void SetModified() override;
    bool CheckOnLeaving() const override;
    std::string SystemConfiguration() const override;

private:
    MethodEditorDialog& m_dialog;
};

// A page's window as its model sees it.
class PageWindow {
public:
    virtual ~PageWindow() = default;
    // Whether the window is set up (its controls exist).
    virtual bool HasWindow() const = 0;
    // Copies the controls into the model (save) or the model into the
    // controls; false when a control cannot be read.
    virtual bool UpdateData(bool save) = 0;
    // Puts the focus on the page's control `id` (a field the user must
    // mend).
    virtual void FocusControl(unsigned id) = 0;
};

// The base of the page models: the owner, the window (none until the
// widget gives it) and the loaded flag.
class PageModel {
public:
    explicit PageModel(PageOwner& owner) : m_owner(owner) {}
    virtual ~PageModel() = default;
    PageModel(const PageModel&) = delete;
    PageModel& operator=(const PageModel&) = delete;

    void SetWindow(PageWindow* window) { m_window = window; }
    bool HasWindow() const { return m_window && m_window->HasWindow(); }
    // True once LoadFromMethod has run.
    bool IsLoaded() const { return m_loaded; }
    PageOwner& Owner() const { return m_owner; }

    virtual void LoadFromMethod() = 0;
    virtual void SaveToMethod() = 0;
    virtual bool CompleteEdit() = 0;
    // The page becomes the shown one: the values are loaded the first time.
    virtual void OnSetActive() {
        if (!m_loaded) LoadFromMethod();
    }

protected:
    // The window's exchange; without a window nothing to copy (true).
    bool UpdateData(bool save) { return !HasWindow() || m_window->UpdateData(save); }
    // Shows the values in the controls, when there are controls.
    void ShowValues() {
        if (HasWindow()) m_window->UpdateData(false);
    }
    ZolanMethod& Method() const { return m_owner.Method(); }
    void FocusControl(unsigned id) {
        if (HasWindow()) m_window->FocusControl(id);
    }

    bool m_loaded = false;

private:
    PageOwner& m_owner;
    PageWindow* m_window = nullptr;
};
