// An association text of the configuration dialog, which carries serial
// numbers and addresses that instruments reported: taken apart by
// ParseAssociation, its bus address by AddressOfAssociation and its hidden
// key by GetAssociationKey. Every part is a piece of the text (the keys its
// end), and a bus address is one from 2 to 32 that the text spells.
//
// Input: the text.
#include <string>

#include "Platform/text/Format.h"
#include "TolkEditMgr/config/AssociationText.h"
#include "fuzz/FuzzInput.h"

using tolk::fuzz::Check;

namespace {

bool IsPiece(const std::string& part, const std::string& text) {
    return text.find(part) != std::string::npos;
}

bool IsEnd(const std::string& part, const std::string& text) {
    return part.size() <= text.size() &&
           text.compare(text.size() - part.size(), part.size(), part) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const std::string text = input.RestAsText();

    std::string serial, address, model, key;
    ParseAssociation(text, serial, address, &model, &key);
    Check(IsPiece(serial, text), "a serial number that is not in the text");
    Check(IsPiece(address, text), "an address that is not in the text");
    Check(IsPiece(model, text), "a model that is not in the text");
    Check(IsEnd(key, text), "a key that does not end the text");
    Check(serial.empty() || address.empty(), "both a serial number and an address");

    const int bus = AddressOfAssociation(text);
    Check(bus == -1 || (bus >= 2 && bus <= 32), "a bus address out of range");
    Check(bus == -1 || text.find(tolk::Format("@ %d", bus), 1) != std::string::npos,
          "a bus address the text does not spell");

    Check(IsEnd(GetAssociationKey(text), text), "a hidden key that does not end the text");
    return 0;
}
