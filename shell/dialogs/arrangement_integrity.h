#pragma once
// The repair of an arrangement's track and object records after a gesture:
// a broken link, a wrong count or an object with no place on its track
// would make the drawing, the mix and the next edit walk into nothing.
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// For an arrangement only, and at most once a second by the window
// layer's clock (a repair costs a walk of every object, and the mouse
// release calls it at every button up): the track list and each object
// list are walked and put right. A link that does not point back is set
// back; a list that loops or ends in nothing ends at the last good entry;
// a count is set to the entries found; an object that starts before 0
// moves to 0 with its length; one that ends beyond the largest length an
// arrangement holds ends there; one without length (and an entry that is
// no object) leaves its track. `flags`: 1 from the mouse release. The
// number of repairs; 0 when all was sound or the check did not run.
int CheckVirtualProjektIntegrity(ProjektInfo* project, int flags);
// Tests: the next call runs whatever the clock says.
void ResetIntegrityCheckTime();

}  // namespace rx
