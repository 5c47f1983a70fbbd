// The language of the installation, from the registry value `SetupVersion`
// of the maker's data system: its suffix ("5.00-J" gives "-J") selects the
// culture of the language resources and help files and the encoding of
// saved XML documents. Without a model id, or without a suffix, the language
// is English.
#pragma once

#include <string>

// With `form` 3 the three-letter code ("ENU", "JPN", ...), with any other
// form the suffix itself ("-J", "" when there is none). `culture`, when
// given, receives the culture name ("en", "ja", ...); other forms than 3
// leave it untouched when there is no suffix.
std::string GetLocalLanguageSuffix(int form, std::string* culture = nullptr);
// The encoding named in saved XML documents; `multiByte` is false for
// "UTF-8" only.
std::string GetLocalLanguageEncoding(bool& multiByte);
// The code page of the language; 0 for English.
int GetLocalLanguageCodePage();

// The language resource file "<model name>Res.dll": with `full`, in
// "<installation folder>/bin/<culture>/", else "./<file>".
std::string GetResDllFullPathName(bool full);
// Once per process: when the language resource file exists, its texts
// become the ones the caller's dialogs show (GetLanguageResourceFile). The
// file is data; no code is loaded from it.
void InitCommonDLLResources();
// The language resource file in force; empty when none.
std::string GetLanguageResourceFile();
