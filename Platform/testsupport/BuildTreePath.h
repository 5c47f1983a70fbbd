// The files of the build and source trees that a test program starts, loads
// or reads. The build writes their places relative to the program into the
// program's header "BuildTreePaths.h" (cmake: tolk_build_tree_paths), so that
// no compile line holds the folder the trees lie in.
#pragma once

namespace tolk::testing {

// The absolute path of `relative`, taken from the folder of the running
// program; it stays valid as long as the process runs.
const char* BuildTreePath(const char* relative);

}  // namespace tolk::testing
