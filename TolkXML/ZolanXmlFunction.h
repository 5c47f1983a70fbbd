// ZolanXmlFunction: an immediate function request of the host, switching the
// pump flow on or off. The two requests are exactly
//   <ZolanFunction version="1"><Vordel1><Pump>On</Pump></Vordel1></ZolanFunction>
// and the same with "Off". A request is loaded with the inherited
// Initialize(text); `Pump` then gives "On" or "Off", and its WasParsed tells
// whether the element was there. The document has no schema and leaves the
// process's model identifier alone: the server that loads requests has set
// it ("Zolan") before.
#pragma once

#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"

class ZolanXmlFunction : public HalvorXmlDocument {
public:
    ZolanXmlFunction();
    ~ZolanXmlFunction() override;

    // The element Pump below the module element Vordel1.
    HalvorXmlEnum Pump;
};
