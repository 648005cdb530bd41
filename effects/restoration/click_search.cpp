/*
 * Finds clicks in an object's material with the automatic cleaning's declick measurement and turns
 * them into named markers on the project's timeline. FindObjectClicks lends the measurement a
 * position list through the click record, then maps each source position with ClickMarkerPosition,
 * which allows for the object's start and tempo. ReplaceClickMarkers swaps the old markers for
 * such a list. The search changes the program-wide keep bits while it runs, so nothing else may
 * use them in the meantime.
 */
#include "effects/restoration/click_search.h"

#include <cmath>

#include "effects/automation/effect_automation.h"
#include "effects/restoration/cleaning_records.h"
#include "effects/restoration/object_cleaning.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/services/edit_markers.h"

namespace {

constexpr rx::ArrStepText kSearchClicksStep{0, "Search clicks"};
constexpr uint32_t kStageKeepBits = autoclean::kKeepDeclicker | autoclean::kKeepDecrackler |
                                    autoclean::kKeepDenoiser | autoclean::kKeepDehisser;
constexpr float kAnalysisStartSeconds = 0.1f;

// Keeps every stage but the declicker for one analysis and gives the
// user's keep bits back afterwards, also on an early return.
class DeclickerOnlyAnalysis {
 public:
  // Only the four keep bits are saved and given back; on and hum bits changed in the meantime stay
  // as they are.
  DeclickerOnlyAnalysis() : saved_(AutoCleanFlags() & kStageKeepBits) {
    AutoCleanFlags() = (AutoCleanFlags() & ~kStageKeepBits) | (kStageKeepBits & ~autoclean::kKeepDeclicker);
  }
  ~DeclickerOnlyAnalysis() { AutoCleanFlags() = (AutoCleanFlags() & ~kStageKeepBits) | saved_; }
  DeclickerOnlyAnalysis(const DeclickerOnlyAnalysis&) = delete;
  DeclickerOnlyAnalysis& operator=(const DeclickerOnlyAnalysis&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace

int64_t ClickMarkerPosition(int64_t objectStart, int64_t sourceIn, int64_t click, float tempoFactor) {
  // With an object at 1000, a first source sample of 200, a click at 500 and a factor of 2, 300
  // samples shrink to 150 and the marker lands at 1150.
  const double k = std::fabs(tempoFactor) >= 1e-6f ? 1.0 / tempoFactor : 1.0;
  return objectStart + static_cast<int64_t>(static_cast<double>(click - sourceIn) * k + 0.5);
}

std::vector<int64_t> FindObjectClicks(rx::ProjektInfo* project, rx::PlayListEntry* object, float sensitivity,
                                      bool masterMode) {
  std::vector<int64_t> found;
  if (project == nullptr || object == nullptr || object->ple_PI == nullptr || object->ple_SI == nullptr ||
      object->ple_PI->pi_Rate <= 0)
    return found;
  // In source samples: a stretched object's source time is not its material.
  const ObjectSourceSpan span = ObjectSourceSamples(object);
  const int64_t sourceIn = span.in;
  const double minutes = static_cast<double>(span.out - span.in) / object->ple_PI->pi_Rate / 60.0;
  const float factor = GetObjectTempoFactor(object, 256);
  std::vector<int32_t> clicks;
  ClickStatistics record;
  record.sensitivity = sensitivity;
  record.positions = &clicks;
  {
    // The guard lives only as long as this block, so the keep bits are back before the positions
    // are mapped.
    DeclickerOnlyAnalysis only;
    if (!AutoSetObjectCleaning(project, object, static_cast<float>(minutes), kAnalysisStartSeconds, masterMode,
                               nullptr, &record))
      return found;
  }
  found.reserve(clicks.size());
  for (int32_t p : clicks) found.push_back(ClickMarkerPosition(object->ple_StartZeit, sourceIn, p, factor));
  return found;
}

int ReplaceClickMarkers(rx::ProjektInfo* project, const rx::PlayListEntry* object,
                        const std::vector<int64_t>& clicks) {
  if (project == nullptr || clicks.empty()) return 0;
  const bool arrangement = project->pi_Kind == rx::kProjektVirtual && !(project->pi_Flags & rx::kPiWaveView);
  rx::ArrangementEditStep step;
  if (arrangement && !step.BeginWithMarkers(project)) return -1;
  (void)rx::DeleteNamedMarkers(project, kClickMarkerName, object, 0);
  // Counted after the deletion, so that markers left outside the object's span are not taken for
  // new ones: 5 before and 8 after gives 3, even when 4 clicks were handed in and two share a
  // frame.
  const int before = rx::CountMarkersNamed(project, kClickMarkerName, 0);
  for (size_t i = 0; i < clicks.size(); ++i)
    (void)rx::AddNamedMarker(project, kClickMarkerName, clicks[i], nullptr, i + 1 == clicks.size() ? 1 : 0);
  // Clicks of both channels at one frame share their marker.
  const int added = rx::CountMarkersNamed(project, kClickMarkerName, 0) - before;
  if (step.Active()) (void)step.Commit(kSearchClicksStep);
  return added;
}
