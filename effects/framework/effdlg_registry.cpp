/*
 * Keeps dialog openers by effect id in a map behind a mutex, and a single rack opener in an
 * atomic. Opening a dialog looks up the effect's id and runs the opener found.
 */
#include "effects/framework/effdlg_registry.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Registry {
  std::mutex lock;
  std::map<AudioEffectId, EffectDialogOpener> openers;
};

// Built on the first call, so registering during static initialisation works in any order.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

// A null opener removes the entry. The previous opener is returned, null if there was none, so a
// caller can restore it.
EffectDialogOpener RegisterEffectDialog(AudioEffectId id, EffectDialogOpener opener) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.openers.find(id);
  const EffectDialogOpener previous = it == r.openers.end() ? nullptr : it->second;
  if (opener)
    r.openers[id] = opener;
  else if (it != r.openers.end())
    r.openers.erase(it);
  return previous;
}

EffectDialogOpener FindEffectDialog(AudioEffectId id) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.openers.find(id);
  return it == r.openers.end() ? nullptr : it->second;
}

int OpenRegisteredEffectDialog(CAudioEffect* effect, EffectDialogContext* context) {
  if (!effect) return afx::kNotSupported;
  // Looked up under the lock, called outside it: a dialog runs its own loop
  // and may register further dialogs.
  const EffectDialogOpener opener = FindEffectDialog(effect->GetEffectId());
  return opener ? opener(effect, context) : afx::kNotSupported;
}

namespace {
std::atomic<RackModuleOpener> g_rackOpener{nullptr};
}  // namespace

RackModuleOpener SetRackModuleOpener(RackModuleOpener opener) { return g_rackOpener.exchange(opener); }

int ShowRackModule(EffectDialogContext* request, int module) {
  // Loaded once, so the null test and the call use the same opener even if another thread swaps it
  // in between.
  const RackModuleOpener opener = g_rackOpener.load();
  if (request == nullptr || opener == nullptr) return -1;
  return opener(request, module);
}
