// Where Copy Field of an editor grid puts a cell's text and Paste Field
// finds it: the system clipboard in a window, a text of the grid's own
// without one.
#pragma once

#include <string>

class FieldClipboard {
public:
    virtual ~FieldClipboard() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};
