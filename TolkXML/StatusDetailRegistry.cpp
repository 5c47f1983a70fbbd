// The registry helpers of the status-detail document.
#include <optional>

#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryRead.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;

namespace {

// What the number reader asks for: a 32-bit value.
constexpr size_t kNumberSize = sizeof(uint32_t);

// Puts one backslash between the parts without looking at them, so nested calls build deeper
// paths: Join(Join("K", "S"), "N") gives "K\S\N". An empty part would leave a stray backslash.
std::string Join(const std::string& first, const std::string& second) {
    return first + "\\" + second;
}

// Stores a value, making its key when missing.
void Store(const std::string& path, const std::string& valueName, const RegistryValue& value) {
    // When the key cannot be made, the value is dropped without a log entry, and the callers get
    // no status to tell them so.
    RegistryKey handle;
    if (RegistryKey::Create(path, handle) == RegistryStatus::Ok) handle.SetValue(valueName, value);
}

// The three registry types the text readers accept; a value of another type is logged as no text.
bool IsText(RegistryType type) {
    return type == RegistryType::String || type == RegistryType::ExpandString ||
           type == RegistryType::MultiString;
}

// A value that is there but cannot be read in the form asked for is the
// user's setting all the same: it is kept, and the log says why it is not used.
void LogUnusable(const std::string& path, const std::string& valueName, const char* reason) {
    // The precisions bound the entry: at most 100 bytes of the key path and 40 of the value name
    // are written.
    DiagnosticLog(DiagEvent, "Registry", "'%.100s\\%.40s' %s; the default is used", path.c_str(),
                  valueName.c_str(), reason);
}

// The text of a value that is read as text: nothing when it is missing or
// unusable (logged).
std::optional<std::string> ReadText(const RegistryKey& key, const std::string& valueName,
                                    RegistryStatus& status) {
    RegistryValue value;
    // The status goes back to the caller because an empty result alone does not tell a missing
    // value (NotFound), which may be filled with a default, from an unusable one, which must stay.
    status = key.QueryValue(valueName, value, tolk::kRegistryBufferSize);
    bool text = IsText(value.type);
    if (status == RegistryStatus::Ok && text) {
        return tolk::TextInBuffer(value, tolk::kRegistryBufferSize);
    }
    // MoreData means the value exceeds the buffer size, so the type picks the reason: an oversized
    // text "is too long", anything else "is no text". Other statuses, NotFound among them, are not
    // logged.
    if (status == RegistryStatus::Ok || status == RegistryStatus::MoreData) {
        LogUnusable(key.Path(), valueName, text ? "is too long" : "is no text");
    }
    return std::nullopt;
}

}  // namespace

// Creates the key when it is missing, so that the default can be stored in it; a first read thus
// leaves the default in the registry for later reads.
uint32_t ZolanXmlStatusDetail::GetValueFromRegistry(const std::string& key, const std::string& sub,
                                                    const std::string& valueName,
                                                    uint32_t defaultValue) {
    RegistryKey handle;
    if (RegistryKey::Create(Join(key, sub), handle) != RegistryStatus::Ok) return defaultValue;
    RegistryValue value;
    RegistryStatus status = handle.QueryValue(valueName, value, kNumberSize);
    // A Dword value that yields no number falls through with status Ok and is logged below like a
    // value of the wrong type.
    if (status == RegistryStatus::Ok && value.type == RegistryType::Dword) {
        if (auto number = value.Dword()) return *number;
    }
    // Only a missing value is filled in. Writing the default on any other status would overwrite a
    // setting the user made in another form.
    if (status == RegistryStatus::NotFound) {
        handle.SetValue(valueName, RegistryValue::FromDword(defaultValue));
    } else if (status == RegistryStatus::Ok || status == RegistryStatus::MoreData) {
        LogUnusable(handle.Path(), valueName, "is no 32-bit number");
    }
    return defaultValue;
}

// The text counterpart of the number reader: a missing value is stored as defaultText, while one
// of another type or too long is kept and defaultText is only returned.
std::string ZolanXmlStatusDetail::GetValueFromRegistry(const std::string& key,
                                                       const std::string& sub,
                                                       const std::string& valueName,
                                                       const std::string& defaultText) {
    RegistryKey handle;
    if (RegistryKey::Create(Join(key, sub), handle) != RegistryStatus::Ok) return defaultText;
    RegistryStatus status;
    if (auto text = ReadText(handle, valueName, status)) return *text;
    // ReadText has set the status by now, since it does so before each of its returns.
    if (status == RegistryStatus::NotFound) {
        handle.SetValue(valueName, RegistryValue::FromString(defaultText));
    }
    return defaultText;
}

// Opens the key instead of creating it, so reading without a default leaves the registry as it
// was. An empty result can mean a missing key, a missing value or an unusable one.
std::string ZolanXmlStatusDetail::GetValueFromRegistry(const std::string& key,
                                                       const std::string& sub,
                                                       const std::string& valueName) {
    RegistryKey handle;
    if (RegistryKey::Open(Join(key, sub), handle) != RegistryStatus::Ok) return "";
    RegistryStatus status;
    return ReadText(handle, valueName, status).value_or("");
}

// The result tells only whether the key could be opened. When its default value is missing or
// unusable, *defaultValue keeps what the caller put there and the result is still true.
bool ZolanXmlStatusDetail::FindKeyInRegistry(const std::string& key, const std::string& sub,
                                             const std::string& name, std::string* defaultValue) {
    // Without this case an empty sub would give "K\\N" with two backslashes instead of "K\N".
    std::string path = sub.empty() ? Join(key, name) : Join(Join(key, sub), name);
    RegistryKey handle;
    if (RegistryKey::Open(path, handle) != RegistryStatus::Ok) return false;
    RegistryStatus status;
    if (defaultValue != nullptr) {
        if (auto text = ReadText(handle, "", status)) *defaultValue = *text;
    }
    return true;
}

// With create set, makes the key and stores text as its default value; otherwise removes the key
// name below sub, and text is not used.
void ZolanXmlStatusDetail::PutKeyInRegistry(bool create, const std::string& key,
                                            const std::string& sub, const std::string& name,
                                            const std::string& text) {
    if (create) {
        Store(Join(Join(key, sub), name), "", RegistryValue::FromString(text));
        return;
    }
    RegistryKey handle;
    // The parent is opened, not created, so removing a key below a missing parent does not bring
    // that parent into being.
    if (RegistryKey::Open(Join(key, sub), handle) == RegistryStatus::Ok) handle.DeleteSubKey(name);
}

// Stores without reading first, so unlike GetValueFromRegistry it does not spare a value that is
// already there.
void ZolanXmlStatusDetail::SetRegistryValue(const std::string& key, const std::string& sub,
                                            const std::string& valueName, uint32_t value) {
    Store(Join(key, sub), valueName, RegistryValue::FromDword(value));
}

void ZolanXmlStatusDetail::SetRegistryValue(const std::string& key, const std::string& sub,
                                            const std::string& valueName, const std::string& text) {
    Store(Join(key, sub), valueName, RegistryValue::FromString(text));
}

void ZolanXmlStatusDetail::DeleteRegistryValue(const std::string& key, const std::string& sub,
                                               const std::string& valueName) {
    // A key that cannot be opened counts as nothing to delete; using Create here would leave an
    // empty key behind.
    RegistryKey handle;
    if (RegistryKey::Open(Join(key, sub), handle) == RegistryStatus::Ok) {
        handle.DeleteValue(valueName);
    }
}
