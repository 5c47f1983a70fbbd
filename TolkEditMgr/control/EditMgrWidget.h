// The window of the method editor control: the area that a container gives
// the control, painted in the container's background. While the editor
// dialog exists the widget keeps it painted too.
//
// Keys: Tab, Return, Enter, Shift, Escape, Home, End and the arrows, pressed
// or released while the widget has the focus, go to the editor dialog
// first and then to the widget itself, and stop there: Return and Escape
// never reach the container's default or cancel button. A key that types
// a character is reported (the control fires its KeyPress event).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class EditMgrWidget : public QWidget {
public:
    // `typed` hears of every character typed into the widget.
    explicit EditMgrWidget(std::function<void(char16_t)> typed);

    // The editor dialog that forwarded keys and repaints reach (may be null).
    void SetEditor(QWidget* editor) { m_editor = editor; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(char16_t)> m_typed;
    QPointer<QWidget> m_editor;
};
