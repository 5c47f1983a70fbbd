// The method editor's own string table: the names of its control and
// property page, titles and errors of its dialog, the version text of its
// about box, the undo menu texts and step names of its grids, and the
// tooltips of page controls that are kept with no variable (looked up by
// the control's identifier).
#pragma once

#include <string>

namespace tolk {

// The text of string `id`, or an empty text when the table holds none.
std::string LoadEditorString(unsigned int id);

}  // namespace tolk
