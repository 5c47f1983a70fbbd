/*
 * Connects the Pexin command set to one device on the IEEE-488 bus and offers the calls that
 * identify, configure, trigger and start the module. Commands of the protocol base arrive through
 * Put and Query, which hand them to the static GpibPut and GpibQuery. Identification calls
 * GpibQuery directly, so it also works on a temporary device that is no PumpLusk.
 * GetInstrumentConfig notes in the protocol state which pumps answered, and the status poll goes
 * by those notes.
 */
#include "Lusk/PumpLusk.h"

#include <cstring>
#include <utility>
#include <vector>

#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/PexinReplies.h"

namespace {

constexpr int kIdentifyBufferSize = 200;
constexpr int kConfigBufferSize = 100;
constexpr int kSoftwareTrigger = 1;
constexpr int kWireTrigger = 3;

pexin::TrovVariant LuskVariant() {
    pexin::TrovVariant variant;
    variant.logCategory = "Lusk";
    return variant;
}

// "I" at SA 0 into a buffer of `size` bytes; the reply received.
std::string Identification(IeeeDevice* device, int size, bool* passed) {
    std::vector<char> buffer(static_cast<size_t>(size));
    *passed = PumpLusk::GpibQuery(device, pexin::kSaIdentify, "I", 1, buffer.data(), size, nullptr,
                                  pexin::kIdentifyReplyLength);
    return std::string(buffer.data());
}

}  // namespace

// The bus given to TrovProtocol is this object's own TrovBus base, which is already built by then
// because it stands earlier in the list of base classes.
PumpLusk::PumpLusk(int address)
    : IeeeDevice(address, true, kLockTimeoutMs), TrovProtocol(*this, LuskVariant()) {}

PumpLusk::~PumpLusk() {
    while (m_alarms != nullptr) delete std::exchange(m_alarms, m_alarms->next);
}

bool PumpLusk::GpibPut(IeeeDevice* device, int secondary, const char* text, int length,
                       int* status) {
    if (status != nullptr) status[0] = status[1] = 0;
    return device->WriteData(text, length, secondary);
}

bool PumpLusk::GpibQuery(IeeeDevice* device, int secondary, const char* command, int length,
                         char* reply, int replySize, int* status, int expectedLength) {
    // The device stores a NUL after the reply: it may fill one byte less.
    int received = replySize - 1;
    const bool passed =
        device->ReadWriteData(command, length, reply, &received, secondary, expectedLength);
    if (status != nullptr) {
        status[0] = 0;
        status[1] = received;
    }
    return passed;
}

bool PumpLusk::Put(int secondary, std::string_view bytes) {
    return GpibPut(this, secondary, bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

bool PumpLusk::Query(int secondary, std::string_view command, std::string* reply, int capacity,
                     int expectedLength) {
    // One byte more than the capacity, because GpibQuery sets one byte of the size it is given
    // aside for the NUL.
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1);
    int status[2] = {};
    const std::string text(command);
    const bool passed = GpibQuery(this, secondary, text.c_str(), static_cast<int>(text.size()),
                                  buffer.data(), capacity + 1, status, expectedLength);
    // The length is the one the device reported, not the distance to a NUL, so a reply that
    // contains zero bytes stays whole.
    reply->assign(buffer.data(), static_cast<size_t>(status[1]));
    return passed;
}

bool PumpLusk::IsHeadSize(int size) {
    return size == 50 || size == 100 || size == 225;
}

bool PumpLusk::IsaPexin(int address, int timeout) {
    IeeeDevice probe(address, true, timeout);
    return TrovIdentify(&probe);
}

bool PumpLusk::TrovIdentify(IeeeDevice* device) {
    bool passed = false;
    return pexin::IdentifiesAsPexin(Identification(device, kIdentifyBufferSize, &passed));
}

bool PumpLusk::GetInstrumentConfig(const char** version, bool* hasA, bool* hasB, bool* hasC) {
    bool passed = false;
    const std::string reply = Identification(this, kConfigBufferSize, &passed);
    if (!passed) return false;
    // At most 7 characters are copied; the eighth byte keeps its initial zero and ends the text.
    // Callers get a pointer to this array, so a later call changes the text they hold.
    std::strncpy(m_version, pexin::VersionText(reply).c_str(), sizeof m_version - 1);
    if (version != nullptr) *version = m_version;
    bool* flags[pexin::kPumps] = {hasA, hasB, hasC};
    bool any = false;
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        const bool present =
            pexin::PumpPresent(Ask(pexin::PumpSecondary(pump), "PV", pexin::kPresentReplyLength));
        if (flags[pump] != nullptr) *flags[pump] = present;
        // Set but not cleared here: a pump that was present earlier and no longer answers keeps
        // its 1, which lets PollPumps notice the loss and raise the alarm.
        if (present) m_trov.present[pump] = 1;
        any = any || present;
    }
    // While this is 0, TrovPoll skips the pumps and the pressure limits.
    m_trov.pumpsConfigured = any ? 1 : 0;
    return true;
}

bool PumpLusk::SetHeadSize(int pump, int size) {
    if (pump < 0 || pump >= pexin::kPumps) return false;
    m_headSizes[pump] = size;
    return true;
}

double PumpLusk::FlowFactor(int pump) const {
    // A size of 0 gives 0 instead of a division by zero; a size of 50 gives a factor of 2, and 100
    // gives 1.
    if (pump < 0 || pump >= pexin::kPumps || m_headSizes[pump] == 0) return 0;
    return 100.0 / m_headSizes[pump];
}

void PumpLusk::InitPumps(bool reset) {
    if (!reset) return;
    SendInterfaceClear();
    TrovInit();
}

bool PumpLusk::EnableSoftwareTrigger(float runTime) {
    TrovEnable(runTime, kSoftwareTrigger);
    return true;
}

bool PumpLusk::EnableWireTrigger(float runTime) {
    TrovEnable(runTime, kWireTrigger);
    return true;
}

void PumpLusk::StartMethod() {
    TrovTrigger();
}
