// The parameter exchanges of an instrument: one parameter set or read in the
// version-0 layout or in the version-2 layout.
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/instrument/InstrumentService.h"
#include "TolkCommon/packets/GenericItems.h"

namespace {

// The length word of a parameter request that does not carry the item's size.
constexpr uint16_t kParameterLengthField = 1;

// One parameter from the caller's arrays; `textAt(k)` is the k-th text.
template <typename Int, typename TextAt>
GenericCommand ParameterOf(unsigned short id, int floatCount, const float* floats, int intCount,
                           const Int* ints, TextAt textAt) {
    // A null array is accepted as long as its count is zero. Negative counts and missing arrays
    // are rejected before anything is read.
    if (floatCount < 0 || intCount < 0 || (floatCount > 0 && !floats) || (intCount > 0 && !ints))
        throw std::invalid_argument("Invalid Parameters");
    GenericCommand parameter;
    parameter.m_wId = id;
    if (floatCount > 0) parameter.m_Floats.assign(floats, floats + floatCount);
    // Each integer gets exactly one text, so m_Ints and m_Strings have the same length. HandOver
    // relies on this when it sizes both arrays by the integers.
    for (int k = 0; k < intCount; ++k) {
        parameter.m_Ints.push_back(ints[k]);
        parameter.m_Strings.push_back(textAt(k));
    }
    return parameter;
}

// The entry values of the version-2 operations: the counts, *floats, *ints
// and the texts strings[k].
GenericCommand ParameterOfVer2(unsigned short id, const int* floatCount, const int* intCount,
                               float* const* floats, int* const* ints,
                               std::string* const* strings) {
    // The counts and array pointers are dereferenced in the next statement, so they are checked
    // first. The texts are checked per pair inside the lambda, which lets a caller without
    // integers pass null for them.
    ThrowIfNull(floatCount, intCount, floats, ints);
    return ParameterOf(id, *floatCount, *floats, *intCount, *ints, [&](int k) {
        ThrowIfNull(strings);
        ThrowIfNull(strings[k]);
        // On entry, strings is an array of pointers with one text behind each. HandOver later
        // stores a single array of texts in strings[0], so the two directions use the same
        // argument differently.
        return *strings[k];
    });
}

// Hands decoded values to the caller as new arrays, which the caller deletes;
// with `nullWhenEmpty` an array of no values is null.
void HandOver(const GenericCommand& values, bool nullWhenEmpty, int* floatCount, int* intCount,
              float** floats, int** ints, std::string** strings) {
    // The new arrays are built completely before any output is written. If an allocation or copy
    // throws, the unique pointers free what exists and the caller's variables keep their old
    // values. Whatever those variables pointed to before is overwritten and not deleted here.
    const size_t floatTotal = values.m_Floats.size();
    const size_t pairTotal = values.m_Ints.size();
    std::unique_ptr<float[]> newFloats;
    std::unique_ptr<int[]> newInts;
    std::unique_ptr<std::string[]> newStrings;
    // Without nullWhenEmpty an empty result is still a real array of length zero, which the caller
    // has to delete like any other.
    if (floatTotal > 0 || !nullWhenEmpty) {
        newFloats = std::make_unique<float[]>(floatTotal);
        std::copy(values.m_Floats.begin(), values.m_Floats.end(), newFloats.get());
    }
    // Integers and texts are created together, so either both arrays are null or neither is.
    if (pairTotal > 0 || !nullWhenEmpty) {
        newInts = std::make_unique<int[]>(pairTotal);
        newStrings = std::make_unique<std::string[]>(pairTotal);
        std::copy(values.m_Ints.begin(), values.m_Ints.end(), newInts.get());
        std::copy(values.m_Strings.begin(), values.m_Strings.end(), newStrings.get());
    }
    *floatCount = static_cast<int>(floatTotal);
    *intCount = static_cast<int>(pairTotal);
    *floats = newFloats.release();
    *ints = newInts.release();
    *strings = newStrings.release();
}

// The head of a parameter reply; none, with the log line
// "<operation> returns incorrect id.", when it is another parameter's.
std::optional<generic::ItemHead> ParameterHead(HStream& stream, unsigned short id,
                                               const char* operation) {
    // Decoding the head also moves the stream on to the values, so the caller can decode them next
    // without any positioning.
    generic::ItemHead head = generic::DecodeItemHead(stream);
    if (head.id == id) return head;
    DiagnosticLog(DiagError, "Error", "%s returns incorrect id.", operation);
    return std::nullopt;
}

}  // namespace

// Succeeds when the exchange took place; the error code of the reply is not examined, unlike in
// the reads, which go through SendCommand.
bool CInstrument::SendParameterV0(const GenericCommand& parameter) {
    CInstrMsg request("SetParameter");
    CInstrMsg reply("SetParameter");
    // The length and the item are computed with the same flag. The two must stay equal, or the
    // length word no longer describes the item that follows.
    generic::EncodeItemV0(request.GetStream(), generic::ItemLengthV0(parameter, true), parameter,
                          true);
    return SendBuiltRequest(Commands().m_nSetParameter, request, reply);
}

// Here texts is one plain array of strings, not the array of pointers that SetParameterVer2 takes.
// It is checked only when there is an integer to pair with, so it may be null if intCount is 0.
bool CInstrument::SetParameter(unsigned short id, int floatCount, const float* floats, int intCount,
                               const unsigned short* ints, const std::string* texts) {
    return RunServiceOperation("SetParameter", [&] {
        return SendParameterV0(ParameterOf(id, floatCount, floats, intCount, ints, [&](int k) {
            ThrowIfNull(texts);
            return texts[k];
        }));
    });
}

bool CInstrument::SetParameter(unsigned short id, int floatCount, const float* floats) {
    return RunServiceOperation("SetParameter", [&] {
        // The typed null pointer lets the compiler deduce the template's integer type, which a
        // bare nullptr would not. With a count of 0 it is never read.
        const int* noInts = nullptr;
        return SendParameterV0(
            ParameterOf(id, floatCount, floats, 0, noInts, [](int) { return std::string(); }));
    });
}

// The counts and arrays are only read here, although their types would allow changes. The command
// number is the one used for the version-0 layout; only the encoding of the item differs.
bool CInstrument::SetParameterVer2(unsigned short id, int* floatCount, int* intCount,
                                   float** floats, int** ints, std::string** strings) {
    return RunServiceOperation("SetParameterVer2", [&] {
        GenericCommand parameter = ParameterOfVer2(id, floatCount, intCount, floats, ints, strings);
        CInstrMsg request("SetParameterVer2");
        CInstrMsg reply("SetParameterVer2");
        generic::EncodeItemV2(request.GetStream(), kParameterLengthField, parameter);
        return SendBuiltRequest(Commands().m_nSetParameter, request, reply);
    });
}

// Asks by id alone and returns the values in new arrays. The outputs are written only on success,
// so after false they hold what the caller put there.
bool CInstrument::GetParameter(unsigned short id, int* floatCount, int* intCount, float** floats,
                               int** ints, std::string** strings) {
    return RunServiceOperation("GetParameter", [&] {
        // All outputs have to exist before the fake instrument is answered, because that path
        // writes to them too.
        ThrowIfNull(floatCount, intCount, floats, ints, strings);
        if (IsFakeInstrument()) {
            HandOver({}, true, floatCount, intCount, floats, ints, strings);
            return true;
        }
        GenericCommand asked;
        asked.m_wId = id;
        CInstrMsg request("GetParameter");
        CInstrMsg reply("Parameter");
        generic::EncodeItemV0(request.GetStream(), kParameterLengthField, asked, false);
        // SendCommand accepts only a reply with the OK code, so the decoding below never runs on
        // an error reply.
        if (!SendCommand(Commands().m_nGetParameter, request, reply)) return false;

        HStream& stream = reply.GetStream();
        auto head = ParameterHead(stream, id, "GetParameter");
        if (!head) return false;
        GenericCommand values;
        // In this layout the two head bytes are the counts of floats and of integer-text pairs.
        generic::DecodeValues(stream, head->byte1, head->byte2, values);
        // Empty results are non-null arrays here, while GetParameterVer2 and the fake instrument
        // return null for them.
        HandOver(values, false, floatCount, intCount, floats, ints, strings);
        return true;
    });
}

bool CInstrument::GetParameterVer2(unsigned short id, int* floatCount, int* intCount,
                                   float** floats, int** ints, std::string** strings) {
    return RunServiceOperation("GetParameterVer2", [&] {
        // The arguments work in both directions: the caller's counts and arrays are copied into
        // the request first and replaced by the reply's values at the end. The caller needs other
        // pointers to its entry arrays to delete them afterwards.
        GenericCommand sent = ParameterOfVer2(id, floatCount, intCount, floats, ints, strings);
        // ParameterOfVer2 checks this pointer only if there are pairs, but HandOver writes through
        // it in any case.
        ThrowIfNull(strings);
        if (IsFakeInstrument()) {
            HandOver({}, true, floatCount, intCount, floats, ints, strings);
            return true;
        }
        CInstrMsg request("GetParameterVer2");
        CInstrMsg reply("ParameterVer2");
        generic::EncodeItemV2(request.GetStream(), kParameterLengthField, sent);
        if (!SendCommand(Commands().m_nGetParameter, request, reply)) return false;

        HStream& stream = reply.GetStream();
        auto head = ParameterHead(stream, id, "GetParameterVer2");
        if (!head) return false;
        // A version-2 reply should have zero in both head bytes and carry its counts as 32-bit
        // numbers behind the head. The bytes are kept as a fallback: an older reply with 3 floats
        // and no pairs causes two log lines, and its 3 floats are still decoded.
        uint32_t floatTotal = head->byte1;
        uint32_t pairTotal = head->byte2;
        for (uint32_t byteCount : {floatTotal, pairTotal}) {
            if (byteCount != 0)
                DiagnosticLog(DiagError, "Error",
                              "GetParameterVer2 data returned in version 0/1 channel.");
        }
        // These counts replace the ones from the head. They must be read before the values, since
        // they precede them in the stream.
        if (head->version >= generic::kVersion2) {
            generic::DecodeCounts32(stream, floatTotal, pairTotal);
        } else {
            DiagnosticLog(DiagError, "Error", "GetParameterVer2 Version 2 not returned.");
        }
        GenericCommand values;
        generic::DecodeValues(stream, floatTotal, pairTotal, values);
        HandOver(values, true, floatCount, intCount, floats, ints, strings);
        return true;
    });
}
