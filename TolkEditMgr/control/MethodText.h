// The method text as the host hands it to the method editor control, read
// without loading it: what three plain searches find in it, whether the
// method's name makes it an untitled one, and the text edits that bring a
// method of an older version to version 3 before it is loaded again.
//
// Every search is case-sensitive and looks for the exact bytes (the
// search texts are ASCII, so UTF-8 text is searched as it is). Nothing here
// reads or writes past the text, whatever it holds.
#pragma once

#include <string>
#include <string_view>

// What the searches find in a method text.
struct MethodTextTraits {
    // The text "modified" occurs anywhere.
    bool hasModifiedAttribute = false;
    // The text modified="true" occurs at a position above 0.
    bool markedModified = false;
    // The decimal digits after ZolanMethod version=" (found at a position
    // above 0), up to the first non-digit; 0 otherwise. A number too large
    // for an int reads as the largest int.
    int version = 0;
};

MethodTextTraits AnalyzeMethodText(std::string_view text);

// The name "Untitled" exactly, or one that holds "Untitled.vordel".
bool IsUntitledName(std::string_view name);

// Whether the control starts a new method (the LaunchNew program or the
// default method) rather than loading the host's text: an untitled name,
// unless the text has the modified attribute, is marked modified and is of
// version 3 or later.
bool TakesNewMethodPath(std::string_view name, const MethodTextTraits& traits);

// The text with the edits of the version upgrade, in this order:
// - version 2: every version="2" becomes version="3", and nothing else;
// - any other version: every version="1" becomes version="3", every
//   Zolan-Method-r101.xsd becomes Zolan-Method-r102.xsd, the line
//   "\n\t<Comment>Method updated.</Comment>" follows the first </RunTime>
//   (after the line break that follows it, when one does; no comment
//   without a </RunTime>), and when the text holds "<Rivok" or "<Pexin",
//   the first <RunEvents> at or after it gets the empty column-name
//   element, or the three empty flow-contribution elements, before it.
std::string UpgradeMethodText(std::string text, int version);
