/*
 * Sends ASCII commands and queries through the Remote, with each public path wrapped by
 * Transaction, which runs the work as one exchange and turns an unobtained bus, a failed exchange
 * or a standard exception into false. Send is the raw write and is called from inside those
 * exchanges, so it takes no lock of its own.
 */
#include "TolkRemote/gpib/AsciiBusController.h"

#include <exception>

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"

AsciiBusController::AsciiBusController(Remote* remote, const char* logCategory)
    : m_pRemote(remote), m_logCategory(logCategory) {}

AsciiBusController::~AsciiBusController() = default;

bool AsciiBusController::Send(const std::string& command) {
    return m_pRemote->SendASCII(command.data(), static_cast<int>(command.size())) != 0;
}

bool AsciiBusController::Transaction(const std::string& command, const char* operation,
                                     const std::function<bool()>& exchange) {
    try {
        const BusOutcome outcome =
            m_bus.Exchange(BusPort::kSingleTry, [&](int) { return exchange(); });
        if (outcome == BusOutcome::NotObtained) {
            DiagnosticLog(DiagError, m_logCategory, "Bus lock not obtained for \"%s\"",
                          command.c_str());
        }
        return outcome == BusOutcome::Passed;
    } catch (const std::exception&) {
        DiagnosticLog(DiagDebug, m_logCategory, "Exception thrown in %s", operation);
        return false;
    }
}

bool AsciiBusController::sendBuffer(const std::string& command) {
    return Transaction(command, "sendBuffer", [&] { return Send(command); });
}

bool AsciiBusController::sendReceiveBuffer(const std::string& command, std::string& reply) {
    // Cleared before anything is sent, so a failed query leaves an empty reply. For the same
    // reason `command` and `reply` must not be the same string.
    reply.clear();
    return Transaction(command, "sendReceiveBuffer", [&] {
        const bool sent = Send(command);
        // The extra zeroed byte ends the text even when 600 bytes arrive.
        char buffer[kReplyLength + 1] = {};
        const bool received = m_pRemote->ReceiveASCII(buffer, kReplyLength) != 0;
        if (!sent || !received) return false;
        reply = buffer;
        return true;
    });
}
