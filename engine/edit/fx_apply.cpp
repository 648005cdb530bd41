#include "engine/edit/fx_apply.h"

#include <map>

#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"

namespace rx {

namespace {

std::map<int, FxDialogStep>& DialogSteps() {
  static std::map<int, FxDialogStep> steps;
  return steps;
}
std::function<double(int)>& StoredFactor() {
  static std::function<double(int)> f;
  return f;
}
FxChainDialog& ChainDialog() {
  static FxChainDialog d;
  return d;
}
std::function<int64_t(const char*)>& FreeBytesProbe() {
  static std::function<int64_t(const char*)> p;
  return p;
}

}  // namespace

FxDialogStep SetFxDialogStep(int kind, FxDialogStep step) {
  FxDialogStep old = DialogSteps()[kind];
  DialogSteps()[kind] = std::move(step);
  return old;
}

void SetFxStoredSpeedFactor(std::function<double(int)> factor) { StoredFactor() = std::move(factor); }
void SetFxChainDialog(FxChainDialog dialog) { ChainDialog() = std::move(dialog); }
void SetFxFreeBytesProbe(std::function<int64_t(const char*)> probe) { FreeBytesProbe() = std::move(probe); }

int ApplyEffectDestructive(ProjektInfo* project, int kind, int useLastSettings, int effectId, int keepTempo,
                           PlayListEntry* object) {
  (void)project;
  (void)kind;
  (void)useLastSettings;
  (void)effectId;
  (void)keepTempo;
  (void)object;
  return 0;
}

}  // namespace rx
