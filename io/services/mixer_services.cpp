/*
 * Frees the mixer control entries of a sample extension and clears pointer and count together, so
 * that a repeated call finds null and does nothing.
 */
#include "io/services/mixer_services.h"

#include "engine/core/memory.h"
#include "engine/core/records.h"

namespace rx {

void FreeSampleExtMixData(SampleExtension* extension) {
  if (extension == nullptr || extension->se_MixData == nullptr) return;
  // The byte size comes from the count, so the count may only be cleared afterwards.
  MyGlobalFreeMemPtr(extension->se_MixData,
                     static_cast<int64_t>(sizeof(MixerControlEntry)) * extension->se_MixDataCount,
                     mem::kMixerWindow);
  extension->se_MixData = nullptr;
  extension->se_MixDataCount = 0;
}

}  // namespace rx
