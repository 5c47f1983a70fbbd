/*
 * Turns XML documents into plain or packed BSTR text, and loads and saves XML text as files in one
 * folder. Both Generate methods take the root element's text from RootElementXml and replace the
 * caller's string only once the new one exists. Loading by file name reads the whole file,
 * converts it to UTF-16 and hands it to the overload that takes text. The save methods differ in
 * how they build the path and end in WriteXMLFileInternal; a rotation number shared by the process
 * keeps successive files apart.
 */
#include "TolkCommon/instrument/InstrumentDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "Platform/io/UniqueFd.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/PackedXml.h"

namespace {

// The number of the last rotated file this process wrote, 1 to the rotation.
std::mutex g_rotationLock;
int g_rotation = 0;
// Puts the count back to 0, so the next rotated file is number 1 again.
const tolk::ProcessStateReset g_forgetRotation([] {
    std::lock_guard<std::mutex> hold(g_rotationLock);
    g_rotation = 0;
});

// The root element's XML text, or an empty text when the document has none.
// Without a document, the caller's text is loaded into the members.
bool RootElementXml(InstrumentDocument& owner, BSTR* xml, const tolk::XmlDocument& document,
                    std::string& text) {
    if (!document) {
        // The string is input here, not output: it is read and left in place, and the false return
        // makes the Generate methods stop without replacing it.
        if (xml) owner.LoadFromXML(static_cast<const OLECHAR*>(*xml));
        return false;
    }
    tolk::XmlNode root = document.DocumentElement();
    if (!root) return false;
    text = root.Xml();
    return true;
}

// Takes ownership of the value and frees the old string, so the target must hold null or a valid
// BSTR.
void ReplaceBstr(BSTR* target, BSTR value) {
    SysFreeString(*target);
    *target = value;
}

bool ReadWholeFile(int fd, std::string& bytes) {
    char buffer[8192];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives; that is no error, so it is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

std::string InstrumentXmlFolder() {
    std::string folder;
    GetXMLPath(folder);
    // When no XML path is set, the html folder under the home folder serves instead.
    return folder.empty() ? tolk::JoinPath(tolk::TolkHome(), "html") : folder;
}

bool InstrumentDocument::LoadFromXML(const OLECHAR*) {
    return false;
}

bool InstrumentDocument::GenerateXML(BSTR* xml, tolk::XmlDocument document) {
    try {
        std::string text;
        if (!xml || !RootElementXml(*this, xml, document, text)) return false;
        BSTR generated = tolk::BstrFromUtf8(text);
        // On failure the caller keeps the old string, as it is freed only in ReplaceBstr.
        if (!generated) return false;
        ReplaceBstr(xml, generated);
        return true;
    } catch (...) {
        return false;
    }
}

bool InstrumentDocument::GenerateCompressedXML(BSTR* xml, tolk::XmlDocument document) {
    try {
        std::string text;
        if (!xml || !RootElementXml(*this, xml, document, text)) return false;
        // An empty root text counts as failure, but unlike the other failures it also frees the
        // caller's string and leaves null.
        if (text.empty()) {
            ReplaceBstr(xml, nullptr);
            return false;
        }
        BSTR packed = PackXmlText(text);
        if (!packed) return false;
        ReplaceBstr(xml, packed);
        return true;
    } catch (...) {
        return false;
    }
}

BSTR InstrumentDocument::GetCompressedXml(const OLECHAR* xml) {
    return PackXmlText(tolk::Utf16ToUtf8(xml));
}

bool InstrumentDocument::LoadFromXML(const char* fileName) {
    const std::string path = tolk::JoinPath(InstrumentXmlFolder(), fileName ? fileName : "");
    // Never waits in the open (a pipe put there); only a regular file is read.
    tolk::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // The check is made on the open descriptor, so it concerns the very file that is read next.
    if (!file || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        DiagnosticLog(DiagDebug, "Common", "Error opening '%.70s'", path.c_str());
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(file.Get(), bytes)) return false;
    std::u16string text = tolk::Utf8ToUtf16(bytes.c_str());  // ends at the first zero byte
    return LoadFromXML(text.c_str());
}

bool InstrumentDocument::SaveXMLAsFile(const char* fileName, const OLECHAR* xml) {
    const std::string folder = InstrumentXmlFolder();
    const std::string path = tolk::JoinPath(folder, fileName ? fileName : "");
    return WriteLockedXMLFile(folder.c_str(), path.c_str(), xml);
}

bool InstrumentDocument::SaveXMLFile(const char* fileName, const OLECHAR* xml, int rotation) {
    // A rotation below 2 leaves nothing to alternate, so the file keeps its plain name.
    if (rotation < 2) return SaveXMLAsFile(fileName, xml);
    int number;
    {
        std::lock_guard<std::mutex> hold(g_rotationLock);
        // With a rotation of 3 the numbers run 1, 2, 3, 1. The count is shared by all file names:
        // saving a.xml, then b.xml gives 1-a.xml and 2-b.xml. A count of 5 left by a larger
        // rotation also restarts at 1.
        if (g_rotation >= rotation) g_rotation = 0;
        // Copied under the lock, so that concurrent savers get their own numbers while the file
        // itself is written outside it.
        number = ++g_rotation;
    }
    const std::string folder = InstrumentXmlFolder();
    const std::string path =
        tolk::JoinPath(folder, tolk::Format("%d-%s", number, fileName ? fileName : ""));
    return WriteLockedXMLFile(folder.c_str(), path.c_str(), xml);
}

bool InstrumentDocument::WriteLockedXMLFile(const char* folder, const char* path,
                                            const OLECHAR* xml) {
    return WriteXMLFileInternal(folder, path, xml, true);
}

bool InstrumentDocument::WriteXMLFile(const char* folder, const char* path, const OLECHAR* xml) {
    return WriteXMLFileInternal(folder, path, xml, false);
}
