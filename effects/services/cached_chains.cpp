/*
 * Looks up effect chains in one static table, so that a chain made for a key by one call is handed
 * out again by later ones. The public calls that work on a key first fill the table if nothing has
 * done so yet, then search it; a lookup that may create also claims a free entry and builds the
 * chain. Releasing works the other way: the pointers are cleared first, then the chain is released
 * once. The table has no lock, so calls must not overlap.
 */
#include "effects/services/cached_chains.h"

#include <algorithm>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"

namespace rx::effects {

namespace {

// Key 0 marks a free entry. A listed entry keeps its key and ids when its chain is released; an
// unlisted one is wiped back to this state.
struct Entry {
  int key = 0;
  CAudioEffect* chain = nullptr;
  int count = 1;
  int32_t ids[kCachedChainMaxIds] = {};
  bool listed = false;
};

struct Listed {
  int key;
  int count;
  int32_t ids[2];
};

// The rack effects applied destructively. The thirteenth entry repeats
// key 35 and is never found: the first one answers.
constexpr Listed kListed[] = {
    {78, 1, {101, 0}}, {77, 1, {84, 0}},  {79, 1, {171, 0}}, {34, 1, {350, 0}}, {35, 1, {201, 0}},
    {80, 2, {24, 46}}, {76, 1, {237, 0}}, {37, 2, {238, 400}}, {32, 1, {362, 0}}, {36, 1, {235, 0}},
    {89, 1, {243, 0}}, {25, 1, {150, 0}}, {35, 1, {201, 0}},
};

Entry g_table[kCachedChainSlots];
bool g_ready = false;

void Ready() {
  if (!g_ready) InitEffectChainCache();
}

// Key 0 must be refused here, or the first free entry would be returned as a match.
Entry* Find(int key) {
  if (key == 0) return nullptr;
  for (Entry& e : g_table)
    if (e.key == key) return &e;
  return nullptr;
}

// An answer of 3 from the lookup, also assumed for more than one id, means the ids go into the
// chain as they are. Otherwise the result is a chain the caller owns, or null.
CAudioEffect* Make(int sampleRate, int idCount, const int32_t* ids) {
  TAFXStreamInfo stream;
  stream.sampleRate = sampleRate > 0 ? sampleRate : 44100;
  const AudioEffectId compound = idCount == 1 && ids ? GetCompoundIdOfMember(ids[0]) : 3;
  if (compound == 3) return CreateAudioEffectChain(ids, idCount, &stream);
  // The member alone is a facade of its compound: the compound goes into
  // the chain and the member asked for is the one that is on.
  const int32_t made[1] = {compound};
  CAudioEffChain* chain = CreateAudioEffectChain(made, 1, &stream);
  // The member is found inside the chain and is not released separately; if it is missing, the
  // chain just made has to be given back.
  CAudioEffect* member = chain ? chain->FindEffect(ids[0], 0) : nullptr;
  if (!member) {
    if (chain) chain->Release();
    return nullptr;
  }
  member->SetOn(true);
  return chain;
}

}  // namespace

// Overwrites every entry without releasing anything, so chains still held must be released first,
// as FreeEffectChainCache does. The 13 listed entries leave 7 of the 20 for other keys.
void InitEffectChainCache() {
  for (Entry& e : g_table) e = Entry{};
  size_t i = 0;
  for (const Listed& l : kListed) {
    Entry& e = g_table[i++];
    e.key = l.key;
    e.count = l.count;
    std::copy(l.ids, l.ids + l.count, e.ids);
    e.listed = true;
  }
  g_ready = true;
}

CAudioEffect** GetCachedEffectChainSlot(int key, bool create, int sampleRate, int idCount, const int32_t* ids) {
  Ready();
  Entry* e = Find(key);
  if (e == nullptr) {
    if (!create || key == 0 || idCount <= 0 || ids == nullptr) return nullptr;
    for (Entry& f : g_table)
      if (f.key == 0) {
        e = &f;
        break;
      }
    if (e == nullptr) return nullptr;
    e->key = key;
    e->listed = false;
  }
  // A chain already there is returned as it is: the rate and the ids of this call count only when
  // a chain has to be made.
  if (e->chain != nullptr) return &e->chain;
  if (!create) return nullptr;
  if (idCount > 0 && ids != nullptr) {
    // Ids past the fifth are dropped: with seven given, the first five are kept.
    e->count = std::min(idCount, kCachedChainMaxIds);
    std::copy(ids, ids + e->count, e->ids);
  }
  e->chain = Make(sampleRate, e->count, e->ids);
  if (e->chain == nullptr) {
    // The entry was claimed before the chain was made, so a failure has to free it again; a listed
    // one stays for the next try.
    if (!e->listed) *e = Entry{};
    return nullptr;
  }
  return &e->chain;
}

CAudioEffect* GetCachedEffectChain(int key, bool create, int sampleRate, int idCount, const int32_t* ids) {
  CAudioEffect** slot = GetCachedEffectChainSlot(key, create, sampleRate, idCount, ids);
  return slot != nullptr ? *slot : nullptr;
}

void ReleaseCachedEffectChain(int key) {
  Ready();
  Entry* e = Find(key);
  if (e == nullptr) return;
  CAudioEffect* chain = e->chain;
  e->chain = nullptr;
  if (!e->listed) *e = Entry{};
  if (chain == nullptr) return;
  // Another entry holding the same chain lets it go without a release.
  for (Entry& other : g_table)
    if (other.chain == chain) other.chain = nullptr;
  chain->Release();
}

void FreeEffectChainCache() {
  Ready();
  for (size_t i = 0; i < kCachedChainSlots; ++i) {
    CAudioEffect* chain = g_table[i].chain;
    if (chain == nullptr) continue;
    // Searching the later entries is enough, since the outer loop has already emptied the earlier
    // ones.
    for (size_t j = i + 1; j < kCachedChainSlots; ++j)
      if (g_table[j].chain == chain) g_table[j].chain = nullptr;
    g_table[i].chain = nullptr;
    chain->Release();
  }
  InitEffectChainCache();
}

void ReleaseAllCachedEffectChains() { FreeEffectChainCache(); }

}  // namespace rx::effects
