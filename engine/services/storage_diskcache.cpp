#include "engine/services/storage_diskcache.h"

namespace rx {

void ReleaseSampleCachePages(SampleInfo* /*sample*/) {}

}  // namespace rx
