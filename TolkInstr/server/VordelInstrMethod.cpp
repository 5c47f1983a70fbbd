// The host's method, print and function operations: PrintMethod through the
// print style sheet, RunFunctions switching the pump flow, and the calls
// that the pumps of outside instrument servers answer themselves
// (RetrieveMethod, SupplyMethodParameters, PrintMethodParameters,
// PrintFunction), passed to the system object unchanged.
#include <algorithm>

#include "Platform/com/ComError.h"
#include "Platform/paths/Paths.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/XmlTransform.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/system/ZolanSystem.h"
#include "TolkXML/ZolanXmlFunction.h"

namespace {

// Only the file name; PrintMethod joins it to the XML folder at each call, so a changed folder
// takes effect without a restart.
constexpr const char* kPrintStyleSheet = "Zolan-PrintMethod-r100.xsl";

}  // namespace

// A failed transform is logged but still answered with S_OK, so the return value does not tell the
// host whether a text was made.
HRESULT CVordelInstr::PrintMethod(BSTR methodXml, LONG, _InstrPrintType printType,
                                  BSTR* printedText) {
    Call("PrintMethod", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!printedText) throw ComError(E_POINTER);
        std::string folder;
        GetXMLPath(folder);
        const std::string styleSheet = tolk::JoinPath(folder, kPrintStyleSheet);
        // The configuration name reaches the style sheet as a text parameter.
        if (FAILED(TransformDoc(methodXml, styleSheet, printedText, printType,
                                m_configuration.c_str()))) {
            // The precision limits the logged path to 80 characters: a path of 120 is cut to its
            // first 80, one of 50 appears whole. The cast is needed because ".*" takes an int.
            DiagnosticLog(DiagError, "Error", "Transform #1 failed using '%.*s'",
                          static_cast<int>(std::min<size_t>(styleSheet.size(), 80)),
                          styleSheet.c_str());
        }
        return S_OK;
    });
    return S_OK;
}

// Takes the texts that GetFunctions hands out: "Flow On" passes RunGuard and calls SetPumps(true),
// "Flow Off" goes straight to SetPumps(false).
HRESULT CVordelInstr::RunFunctions(BSTR functionXml) {
    Call("RunFunctions", Refusals::Logged, [&](std::string&) -> HRESULT {
        // Logged before parsing, so that a request refused below can still be found in the log.
        DiagnosticLogXml(DiagDebug, m_category.c_str(), functionXml);
        ZolanXmlFunction request;
        const bool loaded = request.Initialize(functionXml);
        const std::string pump = loaded ? static_cast<const char*>(request.Pump) : "";
        // A document that loads but has no parsed Pump is refused too. Without this test its empty
        // value would take the else branch below and stop the flow.
        if (!loaded || !request.Pump.WasParsed()) {
            DiagnosticLog(DiagError, "Error", "Function request could not be parsed");
            Refuse("Function parsing error");
        }
        // Unlike the pass-through calls below, which do nothing without a system object, a pump
        // switch is refused then.
        CZolanSystem& system = SystemOrRefuse();
        // The comparison is exact and heeds case: "on" or "ON" counts as any other value and stops
        // the flow.
        if (pump == "On") {
            // Starting the flow has to pass the same guard as EnableRun and TriggerMethod, and
            // must do so before the pumps are switched.
            RunGuard();
            system.SetPumps(true);
        } else {
            // Any other value stops the flow, whatever state the system is in.
            system.SetPumps(false);
        }
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::RetrieveMethod(BSTR* methodXml) {
    Call("RetrieveMethod", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!methodXml) throw ComError(E_POINTER);
        if (m_system) m_system->RetrieveMethod(methodXml);
        return S_OK;
    });
    return S_OK;
}

// The value goes on unexamined, and no guard is applied here, so any check of it or of the state
// is left to the system object.
HRESULT CVordelInstr::SupplyMethodParameters(LONG value) {
    Call("SupplyMethodParameters", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (m_system) m_system->SupplyMethodParameters(value);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::PrintMethodParameters(LONG value1, LONG value2, BSTR* text) {
    Call("PrintMethodParameters", Refusals::Logged, [&](std::string&) -> HRESULT {
        // Tested before the system object is looked at, so a null pointer is an error even when
        // there is nothing to print.
        if (!text) throw ComError(E_POINTER);
        if (m_system) m_system->PrintMethodParameters(value1, value2, text);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) {
    Call("PrintFunction", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!text) throw ComError(E_POINTER);
        if (m_system) m_system->PrintFunction(value1, value2, value3, text);
        return S_OK;
    });
    return S_OK;
}
