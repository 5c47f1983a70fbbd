// The configuration text that ZolanConfig loads for a registry configuration.
//
// Registry keys (below the local-machine hive): Z is
// "Software\Halvor\Instruments\Zolan\Configurations", R is
// "Software\Halvor\Instruments". A slot value is the default value of a slot
// key Z\<configuration>\<slot>; it names the module configuration of that
// slot. A slot value "<type>#<name>" (the '#' after the first character)
// names a module configuration of another type: its key is
// R\<type>\Configurations\<slot value>; any other slot value v has the key
// Z\v. The model word of a module configuration name is the name up to its
// first '_' ("Drevin_1" gives "Drevin").
//
// Every read is a plain read (TolkCommon/services/RegistryAccess.h): nothing
// is written. Names that would not stay one key name give the defaults.
#pragma once

#include <string>

inline constexpr const char* kConfigSchemaFile = "Zolan-Config-r100.xsd";

// The configuration text of `configuration`: the XML declaration, the root
// ZolanConfig (version "1", the 2000/10 schema-instance namespace, the
// schema file) and the module elements Vordel1 to Vordel4 (Enable, Name,
// Type), Rivok, PexinA to PexinC, Brannock and Corrin (Enable, Name), every
// tag on a line of its own ended by CR LF, the root's end tag without one.
// Names and types are escaped as element text.
//
// With `MultiPumps` (below "Software\Dunmere\Vozodo") above 1, the slots
// of a system of several single-pump configurations are read from
// "Vordel_1" .. "Vordel_4": the configuration name with its last character
// changed to the slot's digit (an empty name counts as "Vordel_1").
std::string RegistryConfigurationXml(const std::string& configuration);

// `MultiPumps` below "Software\Dunmere\Vozodo": the number of single-pump
// systems that make up one system; 1 when not set.
int ReadMultiPumps();
