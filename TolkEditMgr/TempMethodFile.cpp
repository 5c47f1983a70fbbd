/*
 * Passes a method through a fixed file below the root folder, in either direction. TempMethodFile
 * gets the path first, and an empty one ends the call before the method is touched. Saving writes
 * the method's document as a whole; loading goes through ReadMethodFile, which parses and checks
 * the file in a document of its own. Failures leave as ComError, while a missing root folder is
 * only a false result.
 */
#include "TolkEditMgr/TempMethodFile.h"

#include "Platform/com/ComError.h"
#include "Platform/paths/Paths.h"
#include "Platform/xml/XmlDom.h"
#include "TolkEditMgr/EditorSettings.h"
#include "TolkXML/ZolanMethod.h"

namespace {

constexpr const char* kMethodRoot = "ZolanMethod";

[[noreturn]] void Fail(const std::string& description) {
    throw ComError(E_FAIL, description);
}

// The method that the file holds, parsed on its own.
tolk::XmlDocument ReadMethodFile(const std::string& path) {
    tolk::XmlDocument file = tolk::XmlDocument::Create();
    if (!file.Load(path)) {
        const tolk::XmlParseError& error = file.ParseError();
        Fail(path + " holds no method (line " + std::to_string(error.line) + "): " + error.reason);
    }
    const tolk::XmlNode root = file.DocumentElement();
    if (!root || root.Name() != kMethodRoot) Fail(path + " holds no method.");
    return file;
}

}  // namespace

std::string TempMethodFilePath() {
    const std::string root = ReadRootFolderSetting();
    if (root.empty()) return {};
    return tolk::JoinPath(tolk::JoinPath(root, "Zolan"), kTempMethodFileName);
}

bool TempMethodFile(ZolanMethod& method, bool save) {
    const std::string path = TempMethodFilePath();
    if (path.empty()) return false;
    tolk::XmlDocument document = method.DomPtr();
    if (!document) throw ComError(E_POINTER, "The method has no document.");
    if (save) {
        if (!document.Save(path)) Fail("The method could not be written to " + path + ".");
        return true;
    }
    // Parsing into a separate document keeps the method unchanged when the file is malformed or
    // has another root element, since ReadMethodFile throws before LoadXml runs.
    const tolk::XmlDocument file = ReadMethodFile(path);
    if (!document.LoadXml(file.Xml())) Fail(path + " holds no method.");
    return true;
}
