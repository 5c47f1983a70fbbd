// An option area of a DHCP request (the options, or the file and server name
// fields when they carry options), read for the instrument's identity: the
// vendor class and the vendor sub-options.
//
// Input: the option area.
#include <cstring>

#include "TolkRemote/Remote.h"
#include "fuzz/FuzzInput.h"

namespace {

// The option reader of the DHCP responder.
class OptionReader : public Remote {
public:
    using Remote::GetOptions;
};

template <size_t N>
void CheckText(const char (&text)[N]) {
    tolk::fuzz::Check(strnlen(text, N) < N, "an option text ends inside its field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlashHeader identity;
    OptionReader::GetOptions(data, static_cast<int>(size), identity);
    CheckText(identity.name);
    CheckText(identity.version);
    CheckText(identity.serialNumber);
    return 0;
}
