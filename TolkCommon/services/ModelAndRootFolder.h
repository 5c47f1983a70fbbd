// The product a process serves (model identifier, model name, resource name)
// and the suite's root folder, from which every other folder is derived.
#pragma once

#include <string>

// Sets the process-wide names. An empty model name stands for the model id,
// an empty resource name for the model name.
void SetInstrumentModelID(const std::string& modelId, const std::string& modelName = {},
                          const std::string& resourceName = {});
// The model id ("" until one is set); copies the model name into `modelName`
// when it is given.
std::string GetInstrumentModelID(std::string* modelName = nullptr);
// The prefix of the language resource document.
std::string GetInstrumentResourceName();

// The root folder of an installation that names none: $TOLK_HOME/html.
std::string GetDefaultRootXMLPath();
// Fills `path` with the root folder, the value "HTMLDirectory" below
// "Software\Halvor\Instruments". The path starts as the default
// ($TOLK_HOME/html); false when the key cannot be opened or the value cannot
// be read. A missing value is written with the default, and the result is
// then whether that write succeeded.
bool GetRootXMLPath(std::string& path);
// Writes `path` as "HTMLDirectory"; false when the key cannot be opened.
bool SetXMLPath(const std::string& path);
// The "bin" folder beside the root's html folder (the last component named
// html in any case; the root folder value read without writing a default),
// or empty when the root has no html folder. The suite's console programs
// and its component file lie there.
std::string GetRootBinPath();
// The installation folder: the root folder up to its "html" folder (the last
// component named so in any case), or the root itself when it has none.
std::string GetRootIcsPath();
