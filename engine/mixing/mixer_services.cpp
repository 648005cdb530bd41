#include "engine/mixing/mixer_services.h"

#include <algorithm>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/services/mix_records.h"

namespace rx {

void FreeSampleExtMixData(SampleExtension* extension) {
  if (extension == nullptr || extension->se_MixData == nullptr) return;
  MyGlobalFreeMemPtr(extension->se_MixData,
                     static_cast<int64_t>(sizeof(MixerControlEntry)) * extension->se_MixDataCount,
                     mem::kMixerWindow);
  extension->se_MixData = nullptr;
  extension->se_MixDataCount = 0;
}

namespace {
int64_t AuxSendBytes(const int32_t* sends) { return static_cast<int64_t>(sizeof(int32_t)) * (2 + 3 * sends[0]); }
}  // namespace

void FreeAuxSends(TrackMixSettings* tms) {
  if (tms == nullptr || tms->auxSends == nullptr) return;
  auto* sends = static_cast<int32_t*>(tms->auxSends);
  MyGlobalFreeMemPtr(sends, AuxSendBytes(sends), mem::kMixerWindow);
  tms->auxSends = nullptr;
}

int CopyAuxSends(const TrackMixSettings* from, TrackMixSettings* to) {
  if (from == nullptr || to == nullptr || from == to) return 0;
  FreeAuxSends(to);
  const auto* sends = static_cast<const int32_t*>(from->auxSends);
  if (sends == nullptr) return 1;
  // A count below 0 is an empty array.
  int32_t header[2] = {std::max(sends[0], 0), sends[1]};
  const int64_t bytes = AuxSendBytes(header);
  auto* copy = static_cast<int32_t*>(MyGlobalAllocMemPtr(bytes, mem::kMixerWindow));
  if (copy == nullptr) return 0;
  std::memcpy(copy, header, sizeof header);
  std::memcpy(copy + 2, sends + 2, static_cast<size_t>(bytes) - sizeof header);
  to->auxSends = copy;
  return 1;
}

}  // namespace rx
