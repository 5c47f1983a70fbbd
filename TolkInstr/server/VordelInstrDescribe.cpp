// The host's describe and function operations (Describe, GetFunctions) and
// the optional features this server does not offer: no control panel,
// post-run report, configuration text or instrument images.
#include <cstring>

#include "Platform/com/ComError.h"
#include "Platform/com/TaskMemory.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/system/ZolanSystem.h"

namespace {

// A new BSTR of `text`, or null for an empty text.
BSTR TextOrNull(const std::string& text) {
    return text.empty() ? nullptr : tolk::BstrFromUtf8(text);
}

// The caller passes a cleared record, which takes over the new strings; nothing here frees them.
// The system's flags are numbered from 1 and the record's from 0, so m_bDescriptionFlag1 lands in
// flags[0] and m_bDescriptionFlag5 in flags[4].
void CopyDescription(const InstrumentObjectCommon& system, _InstrDescription& description) {
    description.fullName = TextOrNull(system.m_strFullName);
    description.shortName = TextOrNull(system.m_strShortName);
    description.serialNumber = TextOrNull(system.m_strSerialNumber);
    description.version1 = TextOrNull(system.m_strVersion1);
    description.version2 = TextOrNull(system.m_strVersion2);
    description.hostClass = system.m_nHostClass;
    description.flags[0] = system.m_bDescriptionFlag1;
    description.flags[1] = system.m_bDescriptionFlag2;
    description.flags[2] = system.m_bDescriptionFlag3;
    description.flags[3] = system.m_bDescriptionFlag4;
    description.flags[4] = system.m_bDescriptionFlag5;
    description.value = system.m_nDescriptionValue;
    description.text1 = TextOrNull(system.m_strDescriptionText1);
    description.text2 = TextOrNull(system.m_strDescriptionText2);
    description.text3 = TextOrNull(system.m_strDescriptionText3);
}

// The system's interface identifiers up to the first all-zero one, in a new
// task array; false when it cannot be allocated.
bool CopyInterfaces(const InstrumentObjectCommon& system, SHORT& count, IID*& interfaces) {
    // Counts the identifiers before the first all-zero one: with two set and the third all zero,
    // listed is 2, and whatever follows the gap is ignored. A list without a zero entry ends at
    // the array's own bound.
    SHORT listed = 0;
    for (const GUID& iid : system.m_SupportedInterfaces) {
        if (iid == GUID{}) break;
        ++listed;
    }
    // Task memory, because the array leaves the server through an out-parameter and the receiver
    // frees it. An IID has 16 bytes, so three identifiers take 48.
    auto* copy = static_cast<IID*>(CoTaskMemAlloc(sizeof(IID) * static_cast<size_t>(listed)));
    if (!copy) return false;
    std::memcpy(copy, system.m_SupportedInterfaces, sizeof(IID) * static_cast<size_t>(listed));
    // The outputs change only once the copy exists; on false the caller keeps the zero count and
    // null pointer it set beforehand.
    count = listed;
    interfaces = copy;
    return true;
}

// The immediate functions the server offers: the pump flow of every pump on
// and off.
struct OfferedFunction {
    int32_t id;
    const char* name;
    // RunFunctions sees only this text and never the id, so each text must parse there and carry a
    // Pump value. Only the exact value "On" starts the flow.
    const char* functionXml;
};
constexpr OfferedFunction kFunctions[] = {
    {1, "Flow On",
     "<ZolanFunction version=\"1\"><Vordel1><Pump>On</Pump></Vordel1></ZolanFunction>"},
    {2, "Flow Off",
     "<ZolanFunction version=\"1\"><Vordel1><Pump>Off</Pump></Vordel1></ZolanFunction>"},
};
// Taken from the table, so a new row also enlarges the array in GetFunctions and the count given
// to the host; the two rows above give 2.
constexpr LONG kFunctionCount = static_cast<LONG>(std::size(kFunctions));

// Frees the strings but not the array that holds them. SysFreeString accepts null, so records that
// were only partly filled may be passed.
void FreeFunctionTexts(_InstrFunction* functions, LONG count) {
    for (LONG i = 0; i < count; ++i) {
        SysFreeString(functions[i].name);
        SysFreeString(functions[i].functionXml);
    }
}

}  // namespace

// The outcome of Call is not used, so the host gets S_OK even for a refused call and has to judge
// by the out-parameters.
HRESULT CVordelInstr::Describe(_InstrDescription* description, SHORT* count, IID** interfaces) {
    Call("Describe", Refusals::Logged, [&](std::string&) -> HRESULT {
        // All three pointers are checked before the first write, so one null pointer leaves the
        // other two targets untouched.
        if (!description || !count || !interfaces) throw ComError(E_POINTER);
        *description = {};
        *count = 0;
        *interfaces = nullptr;
        // Without a system object the host gets the cleared record and an empty interface list, as
        // a success.
        if (!m_system) return S_OK;
        CopyDescription(*m_system, *description);
        if (!CopyInterfaces(*m_system, *count, *interfaces)) throw ComError(E_OUTOFMEMORY);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::GetFunctions(LONG* count, _InstrFunction** functions) {
    Call("GetFunctions", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!count || !functions) throw ComError(E_POINTER);
        *count = 0;
        *functions = nullptr;
        // The records are built locally first, and zeroed so that a string that could not be made
        // stays null. The host sees either the whole list or the zero count and null pointer.
        _InstrFunction made[kFunctionCount] = {};
        bool complete = true;
        for (LONG i = 0; i < kFunctionCount; ++i) {
            made[i].id = kFunctions[i].id;
            made[i].name = tolk::BstrFromUtf8(kFunctions[i].name);
            made[i].functionXml = tolk::BstrFromUtf8(kFunctions[i].functionXml);
            // One failure keeps this false to the end. The loop still runs on, and the cleanup
            // below releases whatever was made.
            complete = complete && made[i].name && made[i].functionXml;
        }
        auto* records = static_cast<_InstrFunction*>(CoTaskMemAlloc(sizeof made));
        // Handles a missing string and a missing array alike; CoTaskMemFree accepts null, so
        // records needs no test of its own.
        if (!complete || !records) {
            FreeFunctionTexts(made, kFunctionCount);
            CoTaskMemFree(records);
            throw ComError(E_OUTOFMEMORY);
        }
        // The byte copy hands the BSTR pointers over to the task array. From here on they belong
        // to the host, and freeing those in made would leave it with dangling texts.
        std::memcpy(records, made, sizeof made);
        *count = kFunctionCount;
        *functions = records;
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::ShowControlPanel(LONG) {
    Call("ShowControlPanel", Refusals::Logged, [](std::string&) -> HRESULT { return S_OK; });
    return S_OK;
}

HRESULT CVordelInstr::GetPostRunReport(BSTR* report) {
    Call("GetPostRunReport", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!report) throw ComError(E_POINTER);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::PrintPostRunReport(LONG, LONG, BSTR* text) {
    Call("PrintPostRunReport", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!text) throw ComError(E_POINTER);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::GetConfiguration(LONG) {
    Call("GetConfiguration", Refusals::Logged, [](std::string&) -> HRESULT { return S_OK; });
    return S_OK;
}

// The host's text pointer is not looked at: there is no configuration text.
HRESULT CVordelInstr::PrintConfiguration(LONG, BSTR*) {
    Call("PrintConfiguration", Refusals::Logged, [](std::string&) -> HRESULT { return S_OK; });
    return S_OK;
}

HRESULT CVordelInstr::GetInstrumentImages(LONG, LONG* count, BSTR** images) {
    Call("GetInstrumentImages", Refusals::Logged, [&](std::string&) -> HRESULT {
        // The host gets an empty list rather than an error, since there are no images to offer.
        if (!count || !images) throw ComError(E_POINTER);
        *count = 0;
        *images = nullptr;
        return S_OK;
    });
    return S_OK;
}
