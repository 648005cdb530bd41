#pragma once
// The floating visualisation windows of the playback group at the start's
// end and the program's exit: their places are stored, their buffers freed.
// None of these windows exists yet, so both keep what is stored.
// User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

void StoreVisualisationWindowRects(BOOL onlyOpen);
void ReleaseVisualisationBuffers();

}  // namespace rx
