#include "TolkRemote/BusIdentity.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Platform/text/Utf.h"

namespace {

constexpr BusModel kBusModels[] = {
    {BusModelPexin, "Pexin", "Pexin"},
    {BusModelTamber, "PMPTamber", "Tamber Pump"},
    {BusModelSethra, "DETSethra", "Sethra Photodiode Array Detector"},
    {BusModelVarrow, "DETVarrow", "Varrow Tunable Absorbance Detector"},
    {BusModelQuillon, "DETQuillon", "Quillon Dual Wavelength Absorbance Detector"},
    {BusModelFennick, "Fennick", "Fennick Binary HPLC Pump"},
    {BusModelCorrin, "TMPKELDON", "Corrin Column Heater"},
};

// The Varrow detector counts as the Quillon detector from this version on.
constexpr long long kFirstQuillonVersion = 5;

constexpr std::string_view kIdHead = "ID";
constexpr std::string_view kHeadSizeHead = "PU,R,";

// The reply as text: the bytes before its first NUL.
std::string_view AsText(std::string_view reply) {
    return reply.substr(0, reply.find('\0'));
}

// The field that begins `text`, up to the next comma or the end; `text`
// then stands after that comma (empty at the end).
std::string_view TakeField(std::string_view& text) {
    const size_t comma = text.find(',');
    std::string_view field = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    return field;
}

// The leading decimal number of `text` (an optional '-' and digits), held
// to the range of int; nothing read: 0.
long long LeadingInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return negative ? -value : value;
}

void SetText(char (&field)[FlashHeader::kTextSize], std::string_view text) {
    tolk::CopyText(field, std::string(text).c_str());
}

}  // namespace

const BusModel* FindBusModel(std::string_view identificationName) {
    for (const BusModel& model : kBusModels) {
        if (identificationName == model.identificationName) return &model;
    }
    return nullptr;
}

const BusModel* FindBusModel(BusModelId id) {
    for (const BusModel& model : kBusModels) {
        if (model.id == id) return &model;
    }
    return nullptr;
}

IdReading ReadIdReply(std::string_view reply, FlashHeader& identity) {
    std::string_view text = AsText(reply);
    if (text.substr(0, kIdHead.size()) != kIdHead) return IdReading::NotAnIdReply;
    text.remove_prefix(kIdHead.size());
    if (text.empty() || text.front() != ',') return IdReading::NotIdentified;
    text.remove_prefix(1);

    const std::string_view name = TakeField(text);
    std::string_view version = "?";
    const BusModel* model = FindBusModel(name);
    if (model != nullptr && model->id == BusModelVarrow) {
        version = TakeField(text);
        if (LeadingInteger(version) < kFirstQuillonVersion) return IdReading::NotIdentified;
        model = FindBusModel(BusModelQuillon);
    }
    SetText(identity.name, model != nullptr ? std::string_view(model->displayName) : name);
    // A reply without a name keeps the name of an unknown module.
    if (identity.name[0] == '\0') SetText(identity.name, "Unknown Module");
    SetText(identity.version, version);
    SetText(identity.serialNumber, "?");
    identity.modelId = model != nullptr ? model->id : BusModelUnknown;
    return IdReading::Identified;
}

int ReadHeadSize(std::string_view reply) {
    const std::string_view text = AsText(reply);
    if (text.substr(0, kHeadSizeHead.size()) != kHeadSizeHead) return 0;
    return static_cast<int>(LeadingInteger(text.substr(kHeadSizeHead.size())));
}
