#pragma once
// The automatic cleaning of the objects of an arrangement: an object's own
// material is measured (a stretch of it for the clicks, the rest for the
// noise and hum) and the decisions go into the object's chains, or into
// the master chain. UI thread.
#include <functional>

#include "effects/restoration/cleaning_records.h"

namespace rx {
struct ProjektInfo;
struct PlayListEntry;
}  // namespace rx

// An object's window into its source in source samples: its source time
// scaled by its speed (the stored sample fields may lag behind an edit).
struct ObjectSourceSpan {
  int64_t in = 0, out = 0;
};
[[nodiscard]] ObjectSourceSpan ObjectSourceSamples(const rx::PlayListEntry* object);

// Keys of the offline chains in the cached-chain table.
inline constexpr int kCleaningDeclickChainKey = 200;
inline constexpr int kCleaningDenoiseChainKey = 34;
// The declick chain that renders a decision for its check.
inline constexpr int kCleaningDecidedChainKey = 201;

// One object: `minutes` of material from `startSeconds` into it are
// declicked; the noise of its wave project is measured from there to the
// object's end by an analysis engine (with the engines' analysis
// installed, see InstallCleaningAnalyser). False
// when nothing was measured or applied (no sample, nothing in range, a
// failed read, no chains); the effects are then left as they were.
// `clicks` (may be null) is the measurement's click record (see
// CleaningMeasurement): with a position list it receives the source frame
// of every click found.
bool AutoSetObjectCleaning(rx::ProjektInfo* arrangement, rx::PlayListEntry* object, float minutes,
                           float startSeconds, bool masterMode, const CleaningDisplay& display = nullptr,
                           ClickStatistics* clicks = nullptr);

// The analyse commands. scope 0 every object in track order, 1 the first
// selected object (in master mode the first object when none is), 2 every
// selected one; mode 1 forces master mode, as does a rack without an object
// page. `stop` is asked between objects (null: the Esc key while the
// program is in front); the command returns once Esc is released.
// Whether an object was analysed.
bool AnalyseObjectsCommand(rx::ProjektInfo* mixerProject, int scope, int mode, bool rackHasObjectPage,
                           const std::function<bool()>& stop = nullptr);
