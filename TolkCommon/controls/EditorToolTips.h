// The tooltip rule of the editor pages, apart from any widget. A page asks
// it for the control under the mouse:
// - identifier 0 (the page itself, or no dialog control): not answered;
// - no such control, or a disabled one: answered, no text;
// - a control kept with no variable: the editor string of its identifier;
// - a variable without a label (no schema prompt): answered, no text;
// - otherwise the variable's tooltip text (label, limits, schema tooltip).
#pragma once

#include <string>

class HalvorXmlVariable;

namespace tolk {

struct ToolTipAnswer {
    bool handled = false;
    // Empty: no tooltip.
    std::string text;
};

ToolTipAnswer EditorToolTip(unsigned int controlId, bool present, bool enabled,
                            HalvorXmlVariable* variable);

}  // namespace tolk
