/*
 * Composes the path of a help topic from root folder, culture, help file type and topic, and hands
 * it to a launcher. The type and the launcher are process-wide. With no launcher installed, the
 * path is taken apart again into file and topic, and a viewer found on PATH is started detached.
 */
#include "TolkCommon/controls/EditorHelp.h"

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "Platform/paths/Paths.h"
#include "Platform/process/StartProgram.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// Used on the GUI thread only.
HelpFileType g_helpFileType = StandardHelp;
HelpLauncher g_launcher;

// The first of the viewers that PATH holds, as an absolute file.
std::string FindViewer() {
    // The order is the preference: kchmviewer comes first, and it is the one that ShowInViewer
    // also gives the topic.
    for (const char* viewer : {"kchmviewer", "xchm"}) {
        std::string file = FindOnPath(viewer);
        if (!file.empty()) return file;
    }
    return {};
}

std::string ShowInViewer(const std::string& path) {
    std::string viewer = FindViewer();
    if (viewer.empty()) return {};
    // "<folder>//<file>.chm::<topic>": the help file ends at ".chm".
    size_t end = path.find(".chm");
    std::string file = path.substr(0, end == std::string::npos ? path.size() : end + 4);
    // For "/h/en//a.chm::/b.chm::/c.htm" the file is "/h/en//a.chm" and the topic, once its
    // leading "::" is gone, "/b.chm::/c.htm".
    std::string topic = end == std::string::npos ? "" : path.substr(end + 4);
    if (topic.rfind("::", 0) == 0) topic.erase(0, 2);
    std::error_code ignored;
    // The error_code overload does not throw; a file that cannot be examined counts as missing.
    if (!std::filesystem::exists(file, ignored)) return "Cannot open the help file " + file + ".";
    std::vector<std::string> arguments{viewer};
    if (viewer.ends_with("/kchmviewer") && !topic.empty()) {
        arguments.insert(arguments.end(), {"-showPage", topic});
    }
    arguments.push_back(file);
    StartDetachedProgram(arguments);
    return {};
}

}  // namespace

const char* const kDefaultHelpTopic =
    "Getting_Started_with_the_TESSAN_Kestov_Console/"
    "monitoring_system_status_and_performance_from_the_console.htm";

void SetHelpFileType(int type) {
    g_helpFileType = type == MirlHelp ? MirlHelp : StandardHelp;
}

HelpFileType GetHelpFileType() {
    return g_helpFileType;
}

std::string ConsoleHelpFile() {
    return g_helpFileType == MirlHelp ? "mirltsnconsl" : "tsnconsl";
}

std::string HelpFolder(const std::string& rootFolder) {
    size_t html = FindHtmlComponent(rootFolder);
    std::string base = html == std::string::npos ? rootFolder : rootFolder.substr(0, html);
    return base + "/Help";
}

std::string HelpInFilePart(const std::string& file, const std::string& inner,
                           const std::string& topic) {
    if (!file.empty()) return Format("/%s.chm::%s", file.c_str(), topic.c_str());
    std::string console = ConsoleHelpFile();
    if (inner.empty()) return Format("/%s.chm::%s", console.c_str(), topic.c_str());
    const char* form =
        g_helpFileType == MirlHelp ? "/%s.chm::/mirl%s.chm::%s" : "/%s.chm::/%s.chm::%s";
    // With type 1 and the inner file "abc" this gives "/mirltsnconsl.chm::/mirlabc.chm::" followed
    // by the topic.
    return Format(form, console.c_str(), inner.c_str(), topic.c_str());
}

std::string HelpTopicPath(const std::string& helpFolder, const std::string& culture,
                          const std::string& inFilePart) {
    // The in-file part from HelpInFilePart brings its own slash, hence the "//" before the file
    // name, which the file system reads as one.
    return helpFolder + "/" + culture + "/" + inFilePart;
}

std::string LaunchHelp(const std::string& path) {
    return g_launcher ? g_launcher(path) : ShowInViewer(path);
}

HelpLauncher SetHelpLauncher(HelpLauncher launcher) {
    // Handing back the old launcher lets the caller reinstall it afterwards.
    return std::exchange(g_launcher, std::move(launcher));
}

}  // namespace tolk
