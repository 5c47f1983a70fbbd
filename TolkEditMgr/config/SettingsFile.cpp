/*
 * Finds the settings file from the root folder and removes one stored form layout from it. Each
 * step that finds nothing ends the update, so the file is saved only after a removal.
 */
#include "TolkEditMgr/config/SettingsFile.h"

#include "Platform/paths/Paths.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

constexpr const char* kSystemForm = "//Settings/Forms/System_none";

}  // namespace

std::string SettingsFilePath(const std::string& rootFolder) {
    const size_t html = tolk::FindHtmlComponent(rootFolder);
    if (html == std::string::npos) return {};
    // The text is cut before the separator in front of the html component, which is why the
    // appended path brings its own slash.
    return rootFolder.substr(0, html) + "/Settings/TessanSettings.xml";
}

void UpdateSettingsFile() {
    const std::string path =
        SettingsFilePath(GetRegistryString(kInstrumentsKey, "HTMLDirectory", "", 0));
    if (path.empty()) return;
    tolk::XmlDocument document = tolk::XmlDocument::Create();
    if (!document.Load(path)) return;
    const tolk::XmlNode form = document.SelectSingleNode(kSystemForm);
    if (!form) return;
    const tolk::XmlNode config = form.SelectSingleNode("Config");
    if (!config) return;
    form.RemoveChild(config);
    document.Save(path);
}
