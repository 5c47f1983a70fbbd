/*
 * Picks a control's tooltip by a chain of tests whose order matters: the variable is touched only
 * once the control proves present and enabled, and nothing is kept between calls.
 */
#include "TolkCommon/controls/EditorToolTips.h"

#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"

namespace tolk {

ToolTipAnswer EditorToolTip(unsigned int controlId, bool present, bool enabled,
                            HalvorXmlVariable* variable) {
    if (controlId == 0) return {};
    ToolTipAnswer answer{true, {}};
    if (!present || !enabled) return answer;
    if (!variable) {
        answer.text = LoadEditorString(controlId);
    } else if (!variable->Label().empty()) {
        variable->GetToolTipText(answer.text, nullptr);
    }
    return answer;
}

}  // namespace tolk
