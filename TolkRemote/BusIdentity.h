// What an instrument on the IEEE-488 bus says about itself, as the bus scan
// reads it: the table of the models the scan knows, and the readings of the
// replies to "ID" and to the Tamber head-size query "PU,R,10".
//
// An "ID" reply echoes the query and, after a comma, names the model by its
// identification name; the Varrow detector gives its version in the next
// field ("ID,PMPTamber,3.21", "ID,DETVarrow,5"). A Varrow detector from
// version 5 on is the Quillon detector; an older one is not listed. A name
// the table lacks is listed as reported.
//
// Bounds: a reply is read within the bytes received and up to its first
// NUL; each text keeps at most 83 characters (its FlashHeader field).
#pragma once

#include <cstdint>
#include <string_view>

#include "TolkRemote/FlashHeader.h"

// The model identifiers of the table; 0 for a model it lacks.
enum BusModelId : uint32_t {
    BusModelUnknown = 0,
    BusModelPexin = 1,
    BusModelTamber = 2,
    BusModelSethra = 3,
    BusModelVarrow = 4,
    BusModelQuillon = 5,
    BusModelFennick = 6,
    BusModelCorrin = 7,
};

struct BusModel {
    BusModelId id;
    const char* identificationName;  // as the instrument reports it on the bus
    const char* displayName;         // as the search lists it
};

// The row whose identification name is `name` (compared whole, with case),
// walking the table in order; null when none.
const BusModel* FindBusModel(std::string_view identificationName);
// The row of `id`; null for an identifier the table lacks.
const BusModel* FindBusModel(BusModelId id);

enum class IdReading {
    NotAnIdReply,   // the reply does not begin with "ID"
    NotIdentified,  // an "ID" reply of nothing the search lists
    Identified,     // `identity` names the instrument
};

// Reads a reply to "ID" into `identity`'s name, version, serial number and
// model identifier (left as they were unless Identified). A model of the
// table gets its display name and identifier, any other name stays as
// reported; version and serial number are "?", but a Varrow detector keeps
// the version it reports.
IdReading ReadIdReply(std::string_view reply, FlashHeader& identity);

// The head size that a reply to "PU,R,10" gives after "PU,R,": its leading
// decimal number (held to the range of int); 0 when the reply does not
// begin so or no digit follows.
int ReadHeadSize(std::string_view reply);
