/*
 * Checks that constructing HDHCPServerInfo fills its three address strings from DHCP.XML, which
 * lies beside the HTML folder named in the registry. A test builds an installation with InstallAt,
 * writes the file or leaves it out, then constructs the object and compares the strings. InstallAt
 * has to run first: the constructor takes no path, so the registry value is what leads it to the
 * folder.
 */
#include "TolkCommon/network/DHCPServerInfo.h"

#include <filesystem>

#include "RegistryFixture.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

namespace fs = std::filesystem;

const char kFullFile[] =
    "<?xml version=\"1.0\"?>\n"
    "<DHCPServer><Settings>\n"
    "  <ServerAddress>192.168.1.1</ServerAddress>\n"
    "  <StartAddress>192.168.1.100</StartAddress>\n"
    "  <EndAddress>192.168.1.200</EndAddress>\n"
    "</Settings></DHCPServer>\n";

class DHCPServerInfoTest : public RegistryFixture {
protected:
    // Makes the root folder <home>/Suite/<html> and returns the installation
    // folder, where DHCP.XML belongs.
    std::string InstallAt(const std::string& html) {
        std::string installation = Home() + "/Suite";
        fs::create_directories(installation + "/" + html);
        PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory",
                    tolk::RegistryValue::FromString(installation + "/" + html));
        return installation;
    }
    static std::string Addresses(const HDHCPServerInfo& info) {
        return info.m_strServerAddress + "|" + info.m_strStartAddress + "|" + info.m_strEndAddress;
    }
};

TEST_F(DHCPServerInfoTest, ReadsTheFileBesideTheHtmlFolderThroughACopyInTemp) {
    for (const char* html : {"HTML", "html"}) {
        std::string installation = InstallAt(html);
        WriteFile(installation + "/DHCP.XML", kFullFile);
        HDHCPServerInfo info;
        EXPECT_EQ(Addresses(info), "192.168.1.1|192.168.1.100|192.168.1.200") << html;
        EXPECT_EQ(ReadFile(installation + "/temp/DHCP.XML"), kFullFile) << "the copy stays";
        // The second pass uses the same installation folder, so a copy left in temp could satisfy
        // the check above without a new read.
        fs::remove_all(installation);
    }
}

TEST_F(DHCPServerInfoTest, MissingElementsStayEmpty) {
    std::string installation = InstallAt("HTML");
    WriteFile(installation + "/DHCP.XML",
              "<DHCPServer><StartAddress>10.0.0.10</StartAddress><EndAddress/></DHCPServer>");
    EXPECT_EQ(Addresses(HDHCPServerInfo()), "|10.0.0.10|");
}

TEST_F(DHCPServerInfoTest, MissingOrBrokenFileLeavesEveryAddressEmpty) {
    std::string installation = InstallAt("HTML");
    // A copy left in the temporary folder by an earlier read is not used.
    fs::create_directories(installation + "/temp");
    WriteFile(installation + "/temp/DHCP.XML", kFullFile);
    EXPECT_EQ(Addresses(HDHCPServerInfo()), "||");

    // Cut off inside the element: the address text is complete, but an unclosed document must give
    // nothing, not the part read so far.
    WriteFile(installation + "/DHCP.XML", "<DHCPServer><ServerAddress>192.168.1.1");
    EXPECT_EQ(Addresses(HDHCPServerInfo()), "||");
}

}  // namespace
