// The common library's string table: the texts its classes show the user,
// looked up by resource number. The texts are English; several are printf
// templates that their users fill.
#pragma once

#include <string>

namespace tolk {

// The text of string `id`, or an empty text when the table holds none.
std::string LoadCommonString(unsigned int id);

}  // namespace tolk
