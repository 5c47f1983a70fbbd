/*
 * Parses a serial mode text in two steps: an optional port prefix is cut from the lower-cased
 * text, then the rest goes to one of two parsers, chosen by whether it contains an equals sign.
 * Small functions each turn one word into one setting and return an empty optional for a word they
 * do not know, which fails the whole text. The parsers work on a copy, which replaces the caller's
 * settings only when everything has parsed.
 */
#include "Platform/serial/SerialModeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace tolk {

namespace {

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for a negative char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<uint32_t> Number(const std::string& text) {
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be digits: from_chars stops at the first other character, so 96x fails
    // the end check. A sign or a leading blank is refused, and so is a value over 32 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<SerialParity> ParityOf(const std::string& text) {
    static const std::pair<const char*, SerialParity> kParities[] = {
        {"n", SerialParity::None}, {"e", SerialParity::Even},  {"o", SerialParity::Odd},
        {"m", SerialParity::Mark}, {"s", SerialParity::Space},
    };
    for (auto [name, parity] : kParities) {
        if (text == name) return parity;
    }
    return std::nullopt;
}

std::optional<uint8_t> DataBitsOf(const std::string& text) {
    auto bits = Number(text);
    if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
    return static_cast<uint8_t>(*bits);
}

std::optional<SerialStopBits> StopBitsOf(const std::string& text) {
    if (text == "1") return SerialStopBits::One;
    if (text == "1.5") return SerialStopBits::OnePointFive;
    if (text == "2") return SerialStopBits::Two;
    return std::nullopt;
}

std::optional<bool> SwitchOf(const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

// `toggle` says whether tg is allowed: ApplyPair passes true for rts alone, so dtr=tg is refused.
std::optional<LineControl> LineControlOf(const std::string& text, bool toggle) {
    if (text == "on") return LineControl::On;
    if (text == "off") return LineControl::Off;
    if (text == "hs") return LineControl::Handshake;
    if (toggle && text == "tg") return LineControl::Toggle;
    return std::nullopt;
}

// The baud rate of the short form: two digits stand for the usual rates.
std::optional<uint32_t> ShortFormBaud(const std::string& text) {
    // Only the whole word matches, so 96 gives 9600 while 57600 falls through and is taken as
    // written. A two-digit number that is not listed is literal too: 57 means 57 baud.
    static const std::pair<const char*, uint32_t> kShort[] = {
        {"11", 110},  {"15", 150},  {"30", 300},  {"60", 600},   {"12", 1200},
        {"24", 2400}, {"48", 4800}, {"96", 9600}, {"19", 19200},
    };
    for (auto [name, baud] : kShort) {
        if (text == name) return baud;
    }
    return Number(text);
}

// One "key=value" of the long form into `s`; false when it is not one.
bool ApplyPair(const std::string& key, const std::string& value, SerialSettings& s) {
    if (key == "baud") {
        auto baud = ShortFormBaud(value);
        if (!baud) return false;
        s.baudRate = *baud;
    } else if (key == "parity") {
        auto parity = ParityOf(value);
        if (!parity) return false;
        s.parity = *parity;
    } else if (key == "data") {
        auto bits = DataBitsOf(value);
        if (!bits) return false;
        s.dataBits = *bits;
    } else if (key == "stop") {
        auto stop = StopBitsOf(value);
        if (!stop) return false;
        s.stopBits = *stop;
    } else if (key == "dtr" || key == "rts") {
        auto control = LineControlOf(value, key == "rts");
        if (!control) return false;
        (key == "dtr" ? s.dtrControl : s.rtsControl) = *control;
    } else {
        // The remaining keys share on and off as values, so the value is checked before the key is
        // known to exist; an unknown key fails in the last branch. For the same reason to=5 is
        // refused although `to` itself has no effect.
        auto on = SwitchOf(value);
        if (!on) return false;
        if (key == "xon") {
            s.xonXoffInput = s.xonXoffOutput = *on;
        } else if (key == "odsr") {
            s.dsrOutputFlow = *on;
        } else if (key == "octs") {
            s.ctsOutputFlow = *on;
        } else if (key == "idsr") {
            s.dsrSensitivity = *on;
        } else if (key != "to") {
            return false;
        }
    }
    return true;
}

// Words are applied from left to right, so the last of a repeated key counts: baud=96 baud=1200
// ends at 1200. When a later word fails, earlier ones have already changed `s`, which is why the
// caller passes a copy.
bool ParseLongForm(const std::string& text, SerialSettings& s) {
    std::istringstream words(text);
    std::string word;
    bool any = false;
    while (words >> word) {
        size_t equals = word.find('=');
        // Blanks separate words, so "baud = 9600" fails here on its first word.
        if (equals == std::string::npos) return false;
        if (!ApplyPair(word.substr(0, equals), word.substr(equals + 1), s)) return false;
        any = true;
    }
    return any;
}

bool ParseShortForm(const std::string& text, SerialSettings& s) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream parts(text);
    // getline yields no field after a final comma, so "9600,n,8,1," has four fields and names no
    // handshake. A gap in the middle gives an empty field, which its own parser refuses.
    while (std::getline(parts, field, ',')) {
        // Blanks go from anywhere in a field, so "9600, n, 8, 1" parses, and so does one left
        // after the port prefix.
        field.erase(std::remove_if(field.begin(), field.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; }),
                    field.end());
        fields.push_back(field);
    }
    if (fields.size() < 4 || fields.size() > 5) return false;
    auto baud = ShortFormBaud(fields[0]);
    auto parity = ParityOf(fields[1]);
    auto bits = DataBitsOf(fields[2]);
    auto stop = StopBitsOf(fields[3]);
    std::string handshake = fields.size() == 5 ? fields[4] : "";
    if (!baud || !parity || !bits || !stop ||
        (handshake != "" && handshake != "x" && handshake != "p")) {
        return false;
    }
    s.baudRate = *baud;
    s.parity = *parity;
    s.dataBits = *bits;
    s.stopBits = *stop;
    bool hardware = handshake == "p";
    // The flow fields are assigned even when no handshake is named, so one from the earlier
    // settings does not linger. dsrSensitivity has no place in this form and keeps its value.
    s.xonXoffInput = s.xonXoffOutput = handshake == "x";
    s.ctsOutputFlow = s.dsrOutputFlow = hardware;
    s.dtrControl = hardware ? LineControl::Handshake : LineControl::On;
    s.rtsControl = hardware ? LineControl::Handshake : LineControl::On;
    return true;
}

}  // namespace

bool ParseSerialMode(const std::string& mode, SerialSettings& settings) {
    std::string text = Lower(mode);
    // An optional "COM<n>:" (or "COM<n>" before a blank) names the port.
    if (text.rfind("com", 0) == 0) {
        size_t end = 3;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
            ++end;
        }
        // The prefix needs at least one digit. The number is only skipped, not compared with a
        // port: "com3:9600,n,8,1" leaves "9600,n,8,1".
        if (end == 3) return false;
        if (end < text.size() && text[end] == ':') ++end;
        text = text.substr(end);
    }
    SerialSettings changed = settings;
    bool ok = text.find('=') != std::string::npos ? ParseLongForm(text, changed)
                                                  : ParseShortForm(text, changed);
    if (ok) settings = changed;
    return ok;
}

}  // namespace tolk
