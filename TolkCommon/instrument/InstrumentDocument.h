// The base of the XML documents a module object hands to the host (the
// pump-system server's status document and system method), and the helpers
// for such documents in files: loading from the XML folder, the atomic
// locked write with optional rotation, message templates with value fields,
// and the tell-tales of the host that runs the suite.
//
// Ownership: every BSTR these functions return or store in `*xml` belongs to
// the caller (SysFreeString); a string they replace in `*xml` is freed.
#pragma once

#include <string>

#include "Platform/com/Bstr.h"
#include "Platform/xml/XmlDom.h"

class InstrumentDocument {
public:
    virtual ~InstrumentDocument() = default;

    // The document's DOM; a null document in this base.
    virtual tolk::XmlDocument GetDomPtr() { return {}; }
    // Loads the members from XML text; false in this base.
    virtual bool LoadFromXML(const OLECHAR* xml);
    // Copies the members into the DOM; false in this base.
    virtual bool CopyIntoXML() { return false; }
    // `*xml` <- the XML text of the document's root element, without a
    // declaration. Without a document the text in `*xml` is loaded with
    // LoadFromXML and the result is false (there is nothing to serialise).
    virtual bool GenerateXML(BSTR* xml, tolk::XmlDocument document);
    // The same in the packed form of GetCompressedXml; `*xml` becomes null
    // when there is no text.
    virtual bool GenerateCompressedXML(BSTR* xml, tolk::XmlDocument document);
    virtual void UpdateLastModified() {}

    // The text in the packed form (PackXmlText); null for an empty or null
    // text.
    static BSTR GetCompressedXml(const OLECHAR* xml);

    // Loads the file of that name in the XML folder through LoadFromXML(text).
    bool LoadFromXML(const char* fileName);

    // Writes the text to the file of that name in the XML folder with
    // WriteLockedXMLFile.
    static bool SaveXMLAsFile(const char* fileName, const OLECHAR* xml);
    // The same, with rotation 2 or more, to "<n>-<fileName>" where n runs
    // 1 .. rotation and starts again, one counter for the whole process.
    static bool SaveXMLFile(const char* fileName, const OLECHAR* xml, int rotation);
    // Replaces the file at `path` with the text (UTF-8) in one step: the text
    // goes into a new file beside the target, which is synced and renamed over
    // it, under the machine-wide mutex "HALVORDRAVICCONFIG_STATUS" (500 ms).
    // False for an empty text, a failed write, or a lock not obtained; the
    // file at `path` is then unchanged and no temporary file is left. `folder`
    // is kept for the callers; the new file is always made beside the target.
    static bool WriteLockedXMLFile(const char* folder, const char* path, const OLECHAR* xml);
    // The same without the mutex and without syncing: for the status-detail
    // file, which is rewritten at every poll (a crash of the machine may
    // lose its last version; a reader still never sees a part of it).
    static bool WriteXMLFile(const char* folder, const char* path, const OLECHAR* xml);

    // Fills the value fields of a message template ("{N:D}" integer, "{N:Fp}"
    // p decimals, N 0..2 choosing the value) and removes the variable tags
    // ("#<number>#") that follow them. Returns the length of the text before
    // the tags were removed; 0 with `result` unchanged for a field of a value
    // other than 0, 1 or 2.
    static int FormatMessageText(const std::string& text, std::string& result, float value0,
                                 float value1, float value2);
    // Lists the variable numbers of the tags that follow value fields, in
    // order, at most `maximum`; returns how many (also in `*count`).
    static int GetMessageVariables(const std::string& text, int* ids, int* count, int maximum);

    // Whether the Orvane host ("Hollin.exe") or the Quisk data system
    // ("QuiskServer.exe") runs; asked on the first call and when `refresh`,
    // otherwise answered from a cache of the process.
    static bool IsOrvane(bool refresh);
    static bool IsQuisk(bool refresh);
    // Whether the method name stands for a method not yet stored: empty, or
    // "UNTITLED" (any case); under Orvane also a path whose file name without
    // extension is untitled or default.
    static bool IsNewMethod(std::string& name, int unused = 0);

protected:
    InstrumentDocument() = default;
    InstrumentDocument(const InstrumentDocument&) = default;
    InstrumentDocument& operator=(const InstrumentDocument&) = default;

private:
    static bool WriteXMLFileInternal(const char* folder, const char* path, const OLECHAR* xml,
                                     bool locked);
};

// The folder of the suite's XML files: the per-product folder, or the default
// root when no product is named.
std::string InstrumentXmlFolder();
