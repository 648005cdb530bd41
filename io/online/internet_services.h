#pragma once
// The online services' start and end. restorix reaches no service yet, so
// nothing is opened and nothing is to be freed. User-interface thread.

namespace rx {

void InitInternetServices();
void FreeInternetServices();

}  // namespace rx
