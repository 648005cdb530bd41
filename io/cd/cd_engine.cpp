#include "io/cd/cd_engine.h"

namespace rx {

BOOL CheckCdEngineLibraries() { return TRUE; }

}  // namespace rx
