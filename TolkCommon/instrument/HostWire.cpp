/*
 * Puts the host interfaces' records on the wire field by field, reads them back and frees the
 * BSTRs they own. The header's codecs pick the overload by type: ValueOut calls the Value
 * functions for a description, ArrayOut the Record functions for each array element. The fields
 * carry no names on the wire, so a reader must take them in the order and width its writer used.
 */
#include "TolkCommon/instrument/HostWire.h"

namespace tolk::host_wire {

void WriteValue(WireWriter& out, const _InstrDescription& d) {
    for (BSTR text : {d.fullName, d.shortName, d.serialNumber, d.version1, d.version2})
        out.Bstr(text);
    out.Int32(d.hostClass);
    for (bool flag : d.flags) out.Bool(flag);
    out.Int32(d.value);
    for (BSTR text : {d.text1, d.text2, d.text3}) out.Bstr(text);
}

// Overwrites the text pointers without freeing them, so the record must own no texts on entry.
void ReadValue(WireReader& in, _InstrDescription& d) {
    for (BSTR* text : {&d.fullName, &d.shortName, &d.serialNumber, &d.version1, &d.version2})
        *text = in.Bstr();
    d.hostClass = in.Int32();
    for (bool& flag : d.flags) flag = in.Bool();
    d.value = in.Int32();
    for (BSTR* text : {&d.text1, &d.text2, &d.text3}) *text = in.Bstr();
}

void FreeValue(_InstrDescription& d) {
    for (BSTR* text : {&d.fullName, &d.shortName, &d.serialNumber, &d.version1, &d.version2,
                       &d.text1, &d.text2, &d.text3}) {
        // SysFreeString ignores null, and clearing the pointer afterwards makes a second call
        // harmless.
        SysFreeString(*text);
        *text = nullptr;
    }
}

// Takes at least 9 bytes, 4 + 4 for the numbers and 1 for the presence byte of a null text;
// kRecordBytes must follow any change of fields.
void WriteRecord(WireWriter& out, const _InstrErrorInfo& entry) {
    out.Int32(entry.level);
    out.Int32(entry.code);
    out.Bstr(entry.text);
}
void ReadRecord(WireReader& in, _InstrErrorInfo& entry) {
    entry.level = static_cast<_eInstrAlarmLevel>(in.Int32());
    entry.code = in.Int32();
    entry.text = in.Bstr();
}
void FreeRecord(_InstrErrorInfo& entry) {
    SysFreeString(entry.text);
    entry.text = nullptr;
}

void WriteRecord(WireWriter& out, const _InstrFunction& function) {
    out.Int32(function.id);
    out.Bstr(function.name);
    out.Bstr(function.functionXml);
    for (bool flag : function.flags) out.Bool(flag);
}
void ReadRecord(WireReader& in, _InstrFunction& function) {
    function.id = in.Int32();
    function.name = in.Bstr();
    function.functionXml = in.Bstr();
    for (bool& flag : function.flags) flag = in.Bool();
}
void FreeRecord(_InstrFunction& function) {
    SysFreeString(function.name);
    SysFreeString(function.functionXml);
    function.name = function.functionXml = nullptr;
}

void WriteRecord(WireWriter& out, const _InstrChannelInfo& channel) {
    for (uint32_t word : channel.words) out.UInt32(word);
}
void ReadRecord(WireReader& in, _InstrChannelInfo& channel) {
    for (uint32_t& word : channel.words) word = in.UInt32();
}
// Empty because the words own no memory, but FreeArray needs an overload for this type too.
void FreeRecord(_InstrChannelInfo&) {}

void WriteRecord(WireWriter& out, const IID& iid) {
    out.Guid(iid);
}
void ReadRecord(WireReader& in, IID& iid) {
    iid = in.Guid();
}
void FreeRecord(IID&) {}

void WriteRecord(WireWriter& out, const BSTR& text) {
    out.Bstr(text);
}
void ReadRecord(WireReader& in, BSTR& text) {
    text = in.Bstr();
}
// Frees one string of an array; the array itself is left to FreeArray.
void FreeRecord(BSTR& text) {
    SysFreeString(text);
    text = nullptr;
}

}  // namespace tolk::host_wire
