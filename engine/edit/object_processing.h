#pragma once
// Processing a project through its objects' own settings into new audio
// (command 33367). Not part of this version yet. User-interface thread.

namespace rx {

struct ProjektInfo;

// Tells the user the processing is missing and changes nothing: 0.
int RunObjectProcessing(ProjektInfo* project);

}  // namespace rx
