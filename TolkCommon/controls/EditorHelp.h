// Context help of the editor pages: which compiled help file and topic F1
// opens, and the launcher that shows it.
//
// The help folder is the root folder with its html component replaced by
// "Help" (the folder Help beside HTML); below it a folder per culture
// ("en") holds the help files. The path handed to the viewer is
// "<help folder>/<culture>/<in-file part>", the in-file part being
// "/<file>.chm::<topic>", or "/<file>.chm::/<inner>.chm::<topic>" for a help
// file inside the console's help, whose inner name gets "mirl" in front for
// the help file type 1. The help file type is process-wide (0 at start) and
// selects the console help file: "tsnconsl" (0) or "mirltsnconsl" (1).
#pragma once

#include <functional>
#include <string>

namespace tolk {

enum HelpFileType : int { StandardHelp = 0, MirlHelp = 1 };

// The topic shown when a page names none.
extern const char* const kDefaultHelpTopic;

// Type 1 selects MirlHelp; any other value StandardHelp.
void SetHelpFileType(int type);
HelpFileType GetHelpFileType();
// The console help file of the current type.
std::string ConsoleHelpFile();

// The help folder of a root folder (see above); the root's own "Help" when
// it has no html component.
std::string HelpFolder(const std::string& rootFolder);
// The in-file part for a help file (empty: the console's), an inner file
// (used only with the console's) and a topic, under the current type.
std::string HelpInFilePart(const std::string& file, const std::string& inner,
                           const std::string& topic);
// The whole path handed to the viewer.
std::string HelpTopicPath(const std::string& helpFolder, const std::string& culture,
                          const std::string& inFilePart);

// Shows a help path; answers the viewer's description of what went wrong,
// empty when nothing did (or nothing could be shown).
using HelpLauncher = std::function<std::string(const std::string& path)>;
// The launcher in force: a compiled-help viewer found on PATH ("kchmviewer"
// or "xchm") started on the help file; without one it shows nothing. Its
// only error: the help file is missing.
std::string LaunchHelp(const std::string& path);
// Installs a launcher (tests); an empty one goes back to the viewer.
// Returns the one it replaced.
HelpLauncher SetHelpLauncher(HelpLauncher launcher);

}  // namespace tolk
