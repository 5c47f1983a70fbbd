// The module slots of the method editor dialog, read from the registry
// configuration of one pump system. A slot is a position in the dialog's
// column of module buttons (not a module slot of the pump-system server,
// which counts the heater and the Pexin module otherwise): positions 0 to 3
// are the pumps "Vordel1" to "Vordel4", 4 the Rivok organizer, 5 the column
// heater, 6 the Pexin module; each present slot gets its button and, when
// shown, its pages (PageClassesOf) or the generic pump page.
//
// Registry (below the local-machine hive; "cfg" is kZolanConfigurationsKey,
// "system" the configuration "Vordel_<profile + 1>"):
// - cfg\system\Vordel<n>: a pump; its default value, the module
//   configuration, says the kind by its first characters ("Tamber",
//   "Fennick", "Drevin"); any other is a generic pump of the type before
//   its first "_" or "#" (GenericTypeName), shown only while bit n-1 of the
//   DWORD `Tolk` of "Software\Halvor\Instruments\<type>" is set (0 written
//   when missing); its button image is that key's `ImageFile`, relative to
//   the root folder. Without the key of slot 0, slot 0 is an Ixtal pump.
// - cfg\system\Rivok, cfg\system\Keldon: the organizer and the heater;
//   cfg\system\Pexin: the Pexin module while one of the DWORDs `Enable` of
//   its pumps A to C is set (each written 0 when missing).
// - The first generic pump whose type key has a `SystemType` names the
//   system type, written as the default value of kEditorSystemKey (empty
//   when none does).
// - Captions: the `Name` of the module configuration (written with the
//   default caption when missing; SlotCaption).
//
// Names read from the registry become key names only when they are single
// key names (tolk::IsSafeName); a generic pump with another name is not
// shown, a caption of such a name is the default caption.
#pragma once

#include <array>
#include <string>
#include <vector>

// The key of the editor's settings; its default value is the system type.
inline constexpr const char* kEditorSystemKey = "Software\\Halvor\\Instruments\\Zolan\\System";

enum SlotKind {
    kIxtalPump = 0,
    kRivokOrganizer = 1,
    kColumnHeater = 2,
    kPexinModule = 3,
    kTamberPump = 4,
    kFennickPump = 5,
    kGenericPump = 6,
};

// The positions of the editor's module buttons.
inline constexpr int kButtonPositionCount = 7;
inline constexpr int kPumpButtonPositionCount = 4;
inline constexpr int kRivokButtonPosition = 4;
inline constexpr int kHeaterButtonPosition = 5;
inline constexpr int kPexinButtonPosition = 6;

struct EditorSlot {
    int kind = kIxtalPump;
    bool present = false;
    // Shown since the last build of the slots.
    bool visited = false;
    // The page that was active when the slot was left.
    int activePage = 0;
    // Generic pumps: the type; slots 4 to 6 and a missing slot 0: the
    // module configuration; empty for the other pumps.
    std::string typeName;
    std::string configurationName;
    // The button image of a generic pump: a file, empty for the others.
    std::string imageFile;
    // Pumps: "Chromatographic Pump", "Regeneration Pump", "Pump 3",
    // "Pump 4"; empty for the other slots.
    std::string defaultCaption;
};

using EditorSlots = std::array<EditorSlot, kButtonPositionCount>;

// The slots with their default captions and nothing present.
EditorSlots MakeEditorSlots();

// The type of a generic pump's module configuration: the name up to its
// first "_" when that stands after the first character, else up to its
// first "#" likewise, else the whole name.
std::string GenericTypeName(const std::string& configurationName);

// Reads the slots of the system `profile` selects into `records` (kind,
// present, names, image; visited flags and active pages are kept), writes
// the system type and returns it. Ixtal, Tamber and Fennick pumps keep the
// names an earlier read stored for their slot.
std::string ReadSlotConfiguration(int profile, EditorSlots& records);

// The tooltip of each present slot's button, in slot order: the type name,
// followed by the button's position in the column (from 1) when it is the
// same name as the previous button's.
struct SlotToolTip {
    int slot;
    std::string text;
};
std::vector<SlotToolTip> SlotToolTips(const EditorSlots& records);

// The caption of slot `slot` (title label and tooltip), its default written
// where it is missing.
std::string SlotCaption(const EditorSlots& records, int slot);

// The page classes of a slot kind, in the order they are made; none for a
// generic pump, which shows the generic pump page.
std::vector<std::string> PageClassesOf(int kind);
