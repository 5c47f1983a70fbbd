// The identifiers of the remote library's dialogs, their controls and the
// instrument menu, as the programs and scripts that drive them know them.
#pragma once

namespace remote_resources {

// The search dialog and its controls.
inline constexpr unsigned kScanDialog = 8000;
inline constexpr unsigned kInstrumentList = 8005;
inline constexpr unsigned kScanStatus = 8002;
inline constexpr unsigned kScanProgress = 8001;
inline constexpr unsigned kSpareCancel = 8004;
// The standard buttons.
inline constexpr unsigned kOk = 1;
inline constexpr unsigned kCancel = 2;

// The serial-number dialog and its edit.
inline constexpr unsigned kSerialNumberDialog = 8003;
inline constexpr unsigned kSerialNumberEdit = 8006;

// The visual-identify dialog and its edit.
inline constexpr unsigned kVisualIdentifyDialog = 8004;
inline constexpr unsigned kDurationEdit = 8008;

// The instrument menu: pop-up 0 when the user picks an instrument, pop-up 1
// otherwise; its commands.
inline constexpr unsigned kInstrumentMenu = 8002;
inline constexpr int kControlPopup = 0;
inline constexpr int kVisualPopup = 1;
inline constexpr unsigned kSetSerialNumber = 32774;
inline constexpr unsigned kEnableVisualIdentify = 32775;
inline constexpr unsigned kDisableVisualIdentify = 32776;

}  // namespace remote_resources
