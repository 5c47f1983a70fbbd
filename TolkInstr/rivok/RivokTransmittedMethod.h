// CRivokTransmittedMethod: the Rivok module of the method document
// (RivokParameters) as the organizer's method (RivokMethod.h), and back.
//
// The action of an event row is read and written under the choice list its
// event selects in the document's action column: list 0 (switch actions) for
// events 1 to 6, list 1 (valve positions) for events 7 to 9, no list for
// any other event. The system method sets the run time.
#pragma once

#include "TolkInstr/rivok/RivokMethod.h"

class RivokParameters;

class CRivokTransmittedMethod : public CRivokMethod {
public:
    // Switches, valves and run events from the module; the rows resized to
    // the document table's row limit and filled from its rows.
    const CRivokTransmittedMethod& operator=(RivokParameters& module);
    // Switches and valves back into the module, and its event rows replaced
    // by the method's; the module's run events are left as they are.
    void operator^=(RivokParameters& module) const;

    // The choice list of the action column that event `event` uses; -1 for
    // none.
    static int ActionList(int event);
};
