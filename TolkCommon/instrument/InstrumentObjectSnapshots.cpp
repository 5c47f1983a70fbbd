// The module object's snapshots of configuration and status-detail XML in
// the XML folder.
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

// Without a rotation the snapshot keeps one file.
constexpr int kNoRotation = 0;

}  // namespace

void InstrumentObjectCommon::SaveSnapshot(const char* kind, const OLECHAR* xml, int rotation) {
    if (m_strSerialNumber == kUnknownSerialNumber) return;
    // The system name and the serial number come from outside: they may
    // name no other folder.
    const std::string fileName = tolk::Format(
        "%s-%s-%s-%s.xml", tolk::SanitizeName(GetInstrumentModelID()).c_str(), kind,
        tolk::SanitizeName(SystemName()).c_str(), tolk::SanitizeName(m_strSerialNumber).c_str());
    if (rotation == kNoRotation)
        InstrumentDocument::SaveXMLAsFile(fileName.c_str(), xml);
    else
        InstrumentDocument::SaveXMLFile(fileName.c_str(), xml, rotation);
}

void InstrumentObjectCommon::SaveConfig(const OLECHAR* xml) {
    SaveSnapshot("Config", xml, kNoRotation);
}

void InstrumentObjectCommon::SaveConfig(const OLECHAR* xml, int rotation) {
    SaveSnapshot("Config", xml, rotation);
}

void InstrumentObjectCommon::SaveStatusDetail(const OLECHAR* xml) {
    SaveSnapshot("StatusDetail", xml, kNoRotation);
}

void InstrumentObjectCommon::SaveStatusDetail(const OLECHAR* xml, int rotation) {
    SaveSnapshot("StatusDetail", xml, rotation);
}

void InstrumentObjectCommon::SaveConfigSnapshot() {
    SaveConfig(m_bstrConfigSnapshot);
}
