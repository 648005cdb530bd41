/*
 * Both functions are empty, so calling them in any order changes nothing.
 */
#include "io/online/internet_services.h"

namespace rx {

void InitInternetServices() {}
void FreeInternetServices() {}

}  // namespace rx
