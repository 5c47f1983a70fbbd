// The suite's installed data files (schemas, default documents, print style
// sheets) reach the folder the documents read them from: the root folder's
// "Zolan" folder. The installed copy is read-only; a file missing in the
// root folder is copied there, and a file that is there is never replaced,
// so a changed default document stays the user's.
#pragma once

#include <string>

// The folder the installed data files are copied from: the source tree's
// data folder when this library runs from its build tree, else the
// installation's "share/tolkware/html/Zolan", found from where this library
// is installed. Empty when neither exists.
std::string InstalledDataFolder();

// Makes "<root folder>/Zolan" and copies into it every installed data file
// it lacks, once a process for each root folder. False, with nothing
// written, when the root folder is empty; false when the folder cannot be
// made or a file not copied (the documents then miss that file as they
// would without an installation; the next call tries again).
bool ProvideInstalledData();
