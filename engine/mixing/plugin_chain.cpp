/*
 * Hands chain lookups to the single installed reader; a null argument, a negative index or a
 * missing reader yields kPlugInChainNoEntry and leaves *out untouched.
 */
#include "engine/mixing/plugin_chain.h"

namespace rx {

namespace {
PlugInChainEntryReader gReader = nullptr;
}  // namespace

void SetPlugInChainEntryReader(PlugInChainEntryReader reader) { gReader = reader; }

int GetPlugInChainEntry(const void* chain, int index, PlugInChainEntry* out) {
  if (chain == nullptr || index < 0 || out == nullptr || gReader == nullptr) return kPlugInChainNoEntry;
  return gReader(chain, index, out);
}

}  // namespace rx
