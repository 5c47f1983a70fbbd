// The packed form in which documents hand their XML text to the host: the
// text's UTF-8 bytes two to a BSTR character (the first byte low), a zero
// byte added when their number is odd.
#pragma once

#include <string>
#include <string_view>

#include "Platform/com/Bstr.h"

// The packed form of the UTF-8 text; null for an empty text. The caller
// frees it.
BSTR PackXmlText(std::string_view utf8);
// The UTF-8 text of a packed form, up to its first zero byte; empty for null.
std::string UnpackXmlText(BSTR packed);
