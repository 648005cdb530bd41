#pragma once
// The bounce of a project into a wave file, as the program's bounce
// dialog starts it. This version offers no choices of format or channels
// yet: the mixdown's own save dialog asks for the file, which gets 16-bit
// stereo of the marked range, or without one up to the last object and the
// effects' tail. User-interface thread.

namespace rx {

struct ProjektInfo;

// mode 1: from the processing and format commands; 0: the bounce of an
// arrangement. The new wave project, or null when nothing was made
// (cancelled or failed; the mixdown tells the user why).
ProjektInfo* ShowBounceDialog(ProjektInfo* project, int mode);

}  // namespace rx
