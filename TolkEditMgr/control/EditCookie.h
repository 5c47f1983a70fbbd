// The cookie of one edit: drawn by every EditMethod of the method editor
// control, handed to its editor dialog and back to the host in the edit
// notification. The control never compares cookies.
#pragma once

#include <functional>

inline constexpr int kMaxEditCookie = 0x7FFF;

// Gives the next cookie, 0 to kMaxEditCookie.
using EditCookieSource = std::function<int()>;

// A new cookie from the installed source. The default source seeds a
// pseudo-random generator with the processor time used so far and takes
// its next value, as the control always did.
int DrawEditCookie();

// Installs a source (tests pass a fixed sequence); an empty one goes back
// to the default. Returns the source it replaced. GUI thread only.
EditCookieSource SetEditCookieSource(EditCookieSource source);
