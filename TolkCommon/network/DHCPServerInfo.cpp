/*
 * Loads the DHCP server's addresses by copying its XML file to the temporary folder and querying
 * the copy. Construction runs Refresh, which reports no failure; empty strings are the only sign
 * of one.
 */
#include "TolkCommon/network/DHCPServerInfo.h"

#include <filesystem>
#include <system_error>

#include "Platform/paths/Paths.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/XmlFunctions.h"

namespace {

const char kFileName[] = "DHCP.XML";

// The installation folder's DHCP.XML: the root folder up to its html
// folder; with no html folder in it, "/DHCP.XML".
std::string SourcePath() {
    std::string root;
    GetRootXMLPath(root);
    size_t html = tolk::FindHtmlComponent(root);
    return (html == std::string::npos ? std::string() : root.substr(0, html)) + "/" + kFileName;
}

}  // namespace

HDHCPServerInfo::HDHCPServerInfo() {
    Refresh();
}

// The addresses are cleared first, so each early return leaves them empty.
void HDHCPServerInfo::Refresh() {
    m_strServerAddress.clear();
    m_strStartAddress.clear();
    m_strEndAddress.clear();

    std::string temp;
    GetHalvorTempPath(temp);
    std::string copy = tolk::JoinPath(temp, kFileName);
    std::error_code error;
    std::filesystem::copy_file(SourcePath(), copy,
                               std::filesystem::copy_options::overwrite_existing, error);
    // The error_code overload reports a failed copy here instead of throwing. Returning now keeps
    // an older copy in the temporary folder from being read as current.
    if (error) return;

    tolk::XmlDocument document;
    if (!ReadXMLDocumentFromFile(document, copy.c_str())) return;
    struct {
        const char* xpath;
        // A reference, so the loop below writes straight into the members.
        std::string& address;
    } fields[] = {
        {"//ServerAddress", m_strServerAddress},
        {"//StartAddress", m_strStartAddress},
        {"//EndAddress", m_strEndAddress},
    };
    for (auto& field : fields) {
        if (tolk::XmlNode node = document.SelectSingleNode(field.xpath))
            field.address = node.Text();
    }
}
