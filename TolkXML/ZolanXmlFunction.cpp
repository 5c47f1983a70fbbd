/*
 * Binds `Pump` to its element below Vordel1 at construction.
 */
#include "TolkXML/ZolanXmlFunction.h"

ZolanXmlFunction::ZolanXmlFunction()
    : HalvorXmlDocument("Function"), Pump(this, "Vordel1", "Pump", nullptr) {}

ZolanXmlFunction::~ZolanXmlFunction() = default;
