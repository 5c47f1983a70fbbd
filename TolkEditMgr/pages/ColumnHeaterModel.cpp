/*
 * Holds the heater's four values between the method's module and the page's controls. Completing
 * the edit reads the controls, checks the limits and only then saves, so a refused entry never
 * reaches the module.
 */
#include "TolkEditMgr/pages/ColumnHeaterModel.h"

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

CorrinParameters& ColumnHeaterModel::Module() {
    return *Method().GetCorrinModule(true);
}

void ColumnHeaterModel::LoadFromMethod() {
    CorrinParameters& module = Module();
    enable = static_cast<bool>(module.Enable) ? 1 : 0;
    setPoint = module.Temperature;
    lowLimit = module.LowTemperatureLimit;
    highLimit = module.HighTemperatureLimit;
    ShowValues();
    m_loaded = true;
}

void ColumnHeaterModel::SaveToMethod() {
    CorrinParameters& module = Module();
    // All four values must match for the save to be skipped; one difference writes all four and
    // marks the method modified.
    if ((static_cast<bool>(module.Enable) ? 1 : 0) == enable && module.Temperature == setPoint &&
        module.LowTemperatureLimit == lowLimit && module.HighTemperatureLimit == highLimit) {
        return;
    }
    module.Enable = enable != 0;
    module.Temperature = setPoint;
    module.LowTemperatureLimit = lowLimit;
    module.HighTemperatureLimit = highLimit;
    Owner().SetModified();
}

bool ColumnHeaterModel::CheckLimits() {
    const char* message = nullptr;
    Control field = kLowLimit;
    // Inverted limits are tested first, because with low 60 and high 40 no set point could pass
    // the second test and its message would point at the wrong field.
    if (lowLimit > highLimit) {
        message = "The temperature limits are inverted";
        field = kLowLimit;
    } else if (setPoint < lowLimit || setPoint > highLimit) {
        message = "The set point is not within the temperature limits";
        field = kSetPoint;
    }
    if (!message) return true;
    tolk::ShowMessageBox(message, tolk::LoadEditorString(1), tolk::MessageBoxIcon::Stop);
    FocusControl(field);
    return false;
}

bool ColumnHeaterModel::CompleteEdit() {
    // Before loading, the members still hold their defaults (enabled, all temperatures 0), which a
    // save would write over the stored values.
    if (!m_loaded || !HasWindow()) return true;
    if (!UpdateData(true)) return false;
    if (!CheckLimits()) return false;
    SaveToMethod();
    return true;
}
