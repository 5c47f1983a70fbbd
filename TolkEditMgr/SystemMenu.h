// The profiles of the method editor dialog's system menu. With four pump
// systems in use (`MultiPumps` 4) and at least two distinct layouts among
// them (CountDistinctSystems), the menu offers one item per distinct
// system: "Profile <letter>: <signature>", followed by " only" when the
// signature names one module; command 497 + i selects system i
// ("Vordel_<i + 1>"). A system whose signature an earlier one has gets no
// item. Without Qt: the menu itself is BuildSystemMenu
// (MethodEditorServices.h).
#pragma once

#include <array>
#include <string>

#include "TolkEditMgr/config/SystemConfigRecord.h"

inline constexpr int kAboutCommand = 459;
inline constexpr int kFirstProfileCommand = 497;
inline constexpr int kProfileCount = kSystemCount;

// The menu text of each profile index; empty where the menu has no item.
using ProfileMenuTexts = std::array<std::string, kProfileCount>;

// The items of the systems whose signatures are `signatures`, of which
// `distinct` differ: none when fewer than 2 do.
ProfileMenuTexts MakeProfileMenuTexts(const std::array<std::string, kProfileCount>& signatures,
                                      int distinct);

// The items for the pump count `pumpCount`, from the registry
// configuration: none unless it is 4.
ProfileMenuTexts ReadProfileMenuTexts(int pumpCount);

// The profile index that the command `command` selects in a menu with the
// items `texts`: -1 when it is no profile command or the menu has no such
// item.
int ProfileOfCommand(const ProfileMenuTexts& texts, int command);
