// The editor settings: what the installation says about the method editor
// dialog's bottom row, read below kEditorSystemKey
// ("Software\Halvor\Instruments\Zolan\System"):
//   @            the system type (at most 99 characters); empty: none
//   Launch       the outside program that Modify runs (default empty)
//   Label        the text of Modify while a system type is set ("Mode")
//   ShowConfig   DWORD, 1 shows Config (default 1)
//   ShowMode     DWORD, 1 shows Modify; with a system type any value but 0
//                does (default 0)
// With a system type whose name is a single key name, every value is read
// again below "<kEditorSystemKey>\Types\<type>", which overrides it. Nothing
// is written. Without Qt: the dialog's side is ApplySettings
// (MethodEditorServices.h).
#pragma once

#include <string>

struct EditorSettings {
    std::string systemType;
    std::string launch;
    std::string label = "Mode";
    int showConfig = 1;
    int showMode = 0;
};

// The settings as the registry holds them now; the Launch program as
// FindLaunchProgram finds it.
EditorSettings ReadEditorSettings();

// The root folder, "HTMLDirectory" below "Software\Halvor\Instruments",
// read as it stands: empty when missing or too long for a path, never
// written.
std::string ReadRootFolderSetting();

// The program that a Launch path names: the path itself when it is empty or
// names an existing file; else, when the root folder has a folder named
// html (in any case) below its first component, the file of that name in
// the "bin" folder beside that html folder when it exists
// ("/opt/tolk/html" and "edit.sh" give "/opt/tolk/bin/edit.sh"); else the
// path unchanged.
std::string FindLaunchProgram(const std::string& launch, const std::string& rootFolder);

// How the bottom row of the dialog looks for the settings.
struct BottomRow {
    bool showConfig = true;
    bool showModify = false;
    std::string modifyText = "Modify";
    // Config is hidden and Modify stands in its place.
    bool modifyInConfigPlace = false;
    // A system type is set: the system controls are placed above the pages
    // (the dialog grows by their height); else they are hidden.
    bool placeSystemControls = false;
};
BottomRow LayOutBottomRow(const EditorSettings& settings);
