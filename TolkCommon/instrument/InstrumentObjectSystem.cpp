// The module object's system name, the broadcast setting that carries it to
// the instrument, and the console programs that show the system.
#include "Platform/os/ComputerName.h"
#include "Platform/process/StartProgram.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/ProcessCheck.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

// The broadcast-trigger request and its record.
constexpr unsigned int kBroadcastTriggerCommand = 273;
constexpr uint8_t kBroadcastRecordVersion = 1;
// Sent as a fixed number, whatever the length of the name; it is not computed from the fields
// written in SetBroadcastTrigger.
constexpr uint16_t kBroadcastRecordSize = 56;
constexpr uint16_t kBroadcastNameFieldSize = 36;
// Longest name in bytes; the buffer has one more for the terminator.
constexpr unsigned int kBroadcastNameBytes = 32;

// How many characters of one console argument are passed on.
constexpr size_t kConsoleArgumentBytes = 60;

// The code on the wire is not the number in the mode's name: TriggerMode1 is sent as 2, and
// TriggerMode2, like any other mode, as 1.
uint8_t TriggerCode(InstrumentObjectCommon::TriggerMode mode) {
    switch (mode) {
        case InstrumentObjectCommon::TriggerMode0:
            return 0;
        case InstrumentObjectCommon::TriggerMode1:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

// Null is stored as an empty name. With an instrument attached the new name is sent at once; its
// result is not passed on, so the name stays stored even if sending fails.
void InstrumentObjectCommon::SetSystemName(const char* name) {
    const std::string systemName = name ? name : "";
    DiagnosticLog(DiagDebug, "System", "Setting system name to '%.40s'", systemName.c_str());
    // Must come before the broadcast, which takes the name from SystemName() and not from an
    // argument.
    m_strSystemName = systemName;
    if (m_pInstrument) SetBroadcastTrigger(TriggerMode2, 0, -1);
}

// Sends one broadcast record with the current system name. True means that the exchange took
// place; the error code in the reply is not looked at here.
bool InstrumentObjectCommon::SetBroadcastTrigger(TriggerMode mode, float value, int flag) {
    const char* systemName = SystemName();
    DiagnosticLog(DiagDebug, "System", "Setting broadcast with system name '%.40s'", systemName);
    if (!m_pInstrument) return false;

    uint8_t version = kBroadcastRecordVersion;
    uint16_t recordSize = kBroadcastRecordSize;
    uint8_t code = TriggerCode(mode);
    float secondValue = 0;
    // Only 1 sets the byte; the -1 that SetSystemName passes is sent as 0, like any other value.
    uint8_t broadcast = flag == 1 ? 1 : 0;
    uint8_t reserved = 0;
    uint16_t nameFieldSize = kBroadcastNameFieldSize;
    char name[kBroadcastNameBytes + 1] = {};
    tolk::CopyText(name, sizeof name, systemName);

    CInstrMsg request("BroadcastTrigger");
    CInstrMsg reply;
    HStream& stream = request.GetStream();
    // The order of these lines is the layout of the record, and the types of the locals decide how
    // each field is encoded. A changed type or order shifts what the instrument reads.
    stream += version;
    stream += recordSize;
    stream += code;
    stream += value;
    stream += secondValue;
    stream += broadcast;
    stream += reserved;
    stream += nameFieldSize;
    stream += name;
    request.BuildRequest(kBroadcastTriggerCommand);
    return m_pInstrument->SendRequest(&request, &reply);
}

// Builds the argument text from the system name, the computer name and the numbered console
// arguments. Without a system name the text is empty, even if there are console arguments. Name
// "LabA" on computer "PC7" with the argument "x" gives System=LabA, Machine=PC7 and 1=x, separated
// by spaces.
BSTR InstrumentObjectCommon::GetConsoleArgs() {
    std::string text;
    if (!m_strSystemName.empty()) {
        const std::string computer = tolk::ComputerName();
        text = tolk::Format("System=%s ",
                            m_strSystemName == computer ? "none" : m_strSystemName.c_str());
        if (!computer.empty()) text += tolk::Format("Machine=%s ", computer.c_str());
        int number = 1;
        for (const std::string& argument : m_ConsoleArgs) {
            // The cut affects this text only; the stored argument keeps its full length.
            const std::string cut(tolk::TruncateUtf8(argument, kConsoleArgumentBytes));
            text += tolk::Format(" %d=%s ", number++, cut.c_str());
        }
    }
    return tolk::BstrFromUtf8(text);
}

void InstrumentObjectCommon::LaunchConsole(bool withConsole) {
    const std::string folder = GetRootBinPath();
    const std::string server = folder + "/TessanServer.exe";
    // The server decides for both programs: if it already runs, the console is not started either,
    // whatever withConsole says.
    if (IsProcessRunning(server, false)) return;
    // Each program sees its own path as its only argument and starts in the
    // program folder; this process keeps its current directory.
    tolk::StartDetachedProgram({server}, folder);
    if (withConsole) {
        const std::string console = folder + "/TessanConsole.exe";
        tolk::StartDetachedProgram({console}, folder);
    }
}
