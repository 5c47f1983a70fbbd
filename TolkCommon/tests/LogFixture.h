// A test fixture for the diagnostic log: log settings in the registry and
// the files of the default log folder ($TOLK_HOME/Log).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "TolkCommon/services/RegistryAccess.h"

class LogFixture : public RegistryFixture {
protected:
    static void LogSettings(uint32_t log, uint32_t maxKB = 1024, uint32_t minKB = 512) {
        PutRegistry(kInstrumentsRegistryKey, "Log", tolk::RegistryValue::FromDword(log));
        PutRegistry(kInstrumentsRegistryKey, "LogMaxKB", tolk::RegistryValue::FromDword(maxKB));
        PutRegistry(kInstrumentsRegistryKey, "LogMinKB", tolk::RegistryValue::FromDword(minKB));
    }
    std::string LogFile(const std::string& name) const { return Home() + "/Log/" + name; }
    std::string LogText(const std::string& name) const { return ReadFile(LogFile(name)); }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};
