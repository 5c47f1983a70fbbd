// The service operations of an instrument: reset, diagnostics and their test
// results, the diagnostic text, the serial number. The parameter exchanges
// are in InstrumentParameters.cpp.
#include <stdexcept>
#include <vector>

#include "Platform/text/Format.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/instrument/InstrumentService.h"
#include "TolkCommon/packets/CommandRecords.h"
#include "TolkCommon/packets/GenericItems.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// The set-serial-number request always carries this number.
constexpr unsigned int kSetSerialNumberCommand = 257;
// The fixed length words of the diagnostic headers.
constexpr uint16_t kDiagnosticHeaderLengthV0 = 5;
constexpr uint16_t kDiagnosticHeaderLengthV1 = 1;
constexpr uint16_t kDiagnosticItemLengthV2 = 0;

}  // namespace

// True says that the request was exchanged, not that the instrument accepted it; the reply's error
// code is not read.
bool CInstrument::ResetInstrument() {
    return RunServiceOperation("ResetInstrument", [&] {
        CInstrMsg request("ResetInstrument");
        CInstrMsg reply("ResetInstrument");
        return SendBuiltRequest(Commands().m_nResetInstrument, request, reply);
    });
}

// The diagnostic version and the item layout are numbered differently: a version-1 diagnostic
// holds items in the version-2 layout, a version-0 diagnostic items in the version-0 layout. The
// header's count tells how many items follow, so items must hold at least that many.
bool CInstrument::SendDiagnostic(bool version1, unsigned short count, const GenericCommand* items) {
    ThrowIfNull(items);
    CInstrMsg request("RunDiagnostic");
    CInstrMsg reply("RunDiagnostic");
    HStream& stream = request.GetStream();
    if (version1) {
        generic::EncodeHeader(stream, generic::kVersion1, kDiagnosticHeaderLengthV1, count);
        for (unsigned short i = 0; i < count; ++i)
            generic::EncodeItemV2(stream, kDiagnosticItemLengthV2, items[i]);
    } else {
        generic::EncodeHeader(stream, generic::kVersion0, kDiagnosticHeaderLengthV0, count);
        for (unsigned short i = 0; i < count; ++i)
            generic::EncodeItemV0(stream, generic::ItemLengthV0(items[i], false), items[i], false);
    }
    // Too many items make the stream fail, and SendBuiltRequest then throws instead of sending a
    // part of them.
    return SendBuiltRequest(Commands().m_nRunDiagnostic, request, reply);
}

bool CInstrument::RunDiagnostic(unsigned short count, const GenericCommand* items) {
    return RunServiceOperation("RunDiagnostic",
                               [&] { return SendDiagnostic(false, count, items); });
}

bool CInstrument::RunDiagnosticVer1(unsigned short count, const GenericCommand* items) {
    return RunServiceOperation("RunDiagnosticVer1",
                               [&] { return SendDiagnostic(true, count, items); });
}

// On entry count is the room in items, on success the number of results. All checks and decoding
// come before the first write, so an error leaves both as they were.
bool CInstrument::ReadTestResults(bool version1, unsigned short* count, GenericCommand* items) {
    ThrowIfNull(count);
    ThrowIfNull(items);
    if (IsFakeInstrument()) {
        *count = 0;
        return true;
    }
    CInstrMsg request("GetTestResults");
    CInstrMsg reply("TestResults");
    if (!SendCommand(Commands().m_nGetTestResults, request, reply)) return false;

    HStream& stream = reply.GetStream();
    generic::Header header = generic::DecodeHeader(stream);
    // Only the version-1 read insists on its header version, because its items have to be decoded
    // in the version-2 layout.
    if (version1 && header.version != generic::kVersion1)
        throw generic::GenericReplyError("Invalid result version. Expecting version 1.");
    // With room for 3 and 5 results in the reply this throws; nothing is cut to fit.
    if (header.itemCount > *count)
        throw generic::GenericReplyError(
            tolk::Format("The instrument returned %u test results; the caller has room for %u.",
                         header.itemCount, *count));
    // Decoded into a local list first, so that an item that cannot be decoded does not leave the
    // caller with half of the results.
    std::vector<GenericCommand> results;
    for (unsigned i = 0; i < header.itemCount; ++i)
        results.push_back(version1 ? generic::DecodeItemV2(stream) : generic::DecodeItemV0(stream));

    for (size_t i = 0; i < results.size(); ++i) {
        GenericCommand& item = items[i];
        // The id is replaced but the values are appended: an item that already holds 2 floats and
        // receives 3 ends with 5. Callers that reuse items clear them first, for which
        // ClearGenericCommand serves.
        item.m_wId = results[i].m_wId;
        item.m_Floats.insert(item.m_Floats.end(), results[i].m_Floats.begin(),
                             results[i].m_Floats.end());
        item.m_Ints.insert(item.m_Ints.end(), results[i].m_Ints.begin(), results[i].m_Ints.end());
        item.m_Strings.insert(item.m_Strings.end(), results[i].m_Strings.begin(),
                              results[i].m_Strings.end());
    }
    *count = header.itemCount;
    return true;
}

bool CInstrument::GetTestResults(unsigned short* count, GenericCommand* items) {
    return RunServiceOperation("GetTestResults",
                               [&] { return ReadTestResults(false, count, items); });
}

bool CInstrument::GetTestResultsVer1(unsigned short* count, GenericCommand* items) {
    return RunServiceOperation("GetTestResultsVer1",
                               [&] { return ReadTestResults(true, count, items); });
}

bool CInstrument::GetDiagnosticString(std::string* text) {
    return RunServiceOperation("GetDiagnosticString", [&] {
        ThrowIfNull(text);
        if (IsFakeInstrument()) {
            // A fake instrument has no reply to decode, so the text is emptied and the call
            // succeeds.
            text->clear();
            return true;
        }
        CInstrMsg request("GetDiagnosticString");
        CInstrMsg reply("DiagnosticString");
        if (!SendCommand(Commands().m_nGetDiagnosticString, request, reply)) return false;
        HStream& stream = reply.GetStream();
        uint8_t version = 0;
        uint16_t length = 0;
        // The reply's stream is in decoding mode, so += reads here. Both fields are read only to
        // move the stream on to the text; their values are not used.
        stream += version;
        stream += length;
        *text = generic::DecodeText(stream);
        return true;
    });
}

bool CInstrument::SetSerialNumber(const char* serialNumber) {
    return RunServiceOperation("SetSerialNumber", [&] {
        // An instrument whose command set lacks this command gets no request. The support check
        // uses the number from the command set, while the request below is sent with the fixed
        // one.
        if (!Commands().IsSupportedCommand(Commands().m_nSetSerialNumber)) return false;
        CComRmtSerialNumber record(serialNumber);
        CInstrMsg request("SetSerialNumber");
        CInstrMsg reply("SetSerialNumber");
        record.EncodeDecode(request.GetStream());
        // Sent through SendCommand, so unlike a reset or SetParameter it succeeds only if the
        // instrument replies with the OK code.
        return SendCommand(kSetSerialNumberCommand, request, reply);
    });
}

// Empties an item so that it can take new results; null is accepted and does nothing. Exceptions
// are logged and do not reach the caller.
void CInstrument::ClearGenericCommand(GenericCommand* item) {
    try {
        if (!item) return;
        item->m_wId = 0;
        item->m_Floats.clear();
        item->m_Strings.clear();
        item->m_Ints.clear();
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception in ClearGenericCommand");
    }
}
