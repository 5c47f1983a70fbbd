// The address range of the instrument network's DHCP server (the maker's
// separate DHCP server program), as its configuration file "DHCP.XML"
// states it. The file lies in the installation folder, beside the root
// folder's html folder; it is copied to the temporary folder and read from
// the copy, which stays there.
#pragma once

#include <string>

class HDHCPServerInfo {
public:
    // Reads the file at once; addresses stay empty when it is missing, does
    // not parse or lacks an element.
    HDHCPServerInfo();

    std::string m_strServerAddress;  // "ServerAddress": the server's own address
    std::string m_strStartAddress;   // "StartAddress": the first address it hands out
    std::string m_strEndAddress;     // "EndAddress": the last address it hands out

private:
    void Refresh();
};
