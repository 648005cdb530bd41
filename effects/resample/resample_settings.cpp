/*
 * Keeps the processing's global settings together with one remembered copy, and works out from a
 * project how many frames a run covers and at what rate. Storing the copy and comparing with it
 * work as a pair: until the first store, the comparison is against the struct's defaults. Both
 * progress starters go through one helper and differ only in the text id they pass.
 */
#include "effects/resample/resample_settings.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

double ResampleRatio = 1.0;
int ResampleMode = 0;
int SpliceFadeLength = 0;
int Dspc4BlockSize = 3;
ResampleSettingsValues ResampleSettings;

namespace {

ResampleSettingsValues g_snapshot;

struct AlgorithmName {
  int stringId;
  const char* fallback;
  int kind;
};
// The position is the public index less one, so the order matters and differs from the kinds:
// index 3 gives kind 7, index 8 gives kind 6.
constexpr AlgorithmName kAlgorithmNames[] = {
    {41627, "Resample", 0},
    {41628, "Standard", 2},
    {41636, "Beat Marker Stretching Smoothed", 7},
    {41630, "string fehlt in res", 3},
    {41629, "string fehlt in res", 1},
    {41631, "string fehlt in res", 5},
    {41633, "string fehlt in res", 4},
    {41632, "Multiband beatmarker stretching", 6},
};

// With several objects selected, the first in track order and then in list order wins; bit 0 of
// ple_Flags is the selection test.
const rx::PlayListEntry* SelectedObject(const rx::ProjektInfo* project) {
  for (const rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples); t; t = rx::ListNextAs(t))
    for (const rx::PlayListEntry* o = rx::ListFirstAs<rx::PlayListEntry>(&t->si_Objects); o; o = rx::ListNextAs(o))
      if (o->ple_Kind == rx::kEntryObject && (o->ple_Flags & 1)) return o;
  return nullptr;
}

bool ShownAsWave(const rx::ProjektInfo* project) {
  return project->pi_Kind == rx::kProjektWave || (project->pi_Flags & rx::kPiWaveView);
}

void StartProgressFor(rx::VPointer* cursor, int64_t start, int64_t count, int textId, int a, int b) {
  if (cursor) {
    cursor->vp_ProgressStart = start;
    cursor->vp_ProgressEnd = start + count;
  }
  rx::StartProgressEx(&rx::DefaultProgressRecord(), start, start + count, textId, a, b, 0);
}

}  // namespace

const char* GetStretchAlgorithmName(int index, int* kindOut) {
  // Cleared before the range check, so a caller that ignores the null result still finds a defined
  // kind.
  if (kindOut) *kindOut = 0;
  if (index < 1 || index > 8) return nullptr;
  const AlgorithmName& n = kAlgorithmNames[index - 1];
  if (kindOut) *kindOut = n.kind;
  return rx::LoadResString(n.stringId, n.fallback);
}

int IsStretchAlgorithmAllowed(int flags, int kind) {
  // Only the low byte counts: flags 0x100 leaves kind 5 allowed, 0x101 refuses it.
  return ((flags & 0xFF) != 0 && kind >= 5 && kind <= 7) ? 0 : 1;
}

int64_t GetProcessingLength(const rx::ProjektInfo* project) {
  if (!project) return 0;
  if (ShownAsWave(project)) return project->pi_RangeInfo.ri_Right - project->pi_RangeInfo.ri_Left;
  const rx::PlayListEntry* o = SelectedObject(project);
  return o ? o->ple_SourceEnd - o->ple_SourceOffset : 0;
}

int GetProcessingSampleRate(const rx::ProjektInfo* project) {
  if (!project) return 0;
  if (project->pi_Kind == rx::kProjektWave) return project->pi_Rate;
  const rx::PlayListEntry* o = SelectedObject(project);
  if (o && o->ple_PI && o->ple_PI->pi_Rate > 0) return o->ple_PI->pi_Rate;
  // Reached without a selected object, or when its source has no positive rate.
  return project->pi_Rate;
}

int ResampleSettingsUnchanged() {
  const ResampleSettingsValues& a = ResampleSettings;
  const ResampleSettingsValues& b = g_snapshot;
  // Exact comparison, floating-point values included; pitch, mode, previewTaps and crossfade are
  // copied but not compared.
  return a.formant == b.formant && a.timeFactor == b.timeFactor && a.pitchFactor == b.pitchFactor &&
                 a.algorithm == b.algorithm && a.qualityIndex == b.qualityIndex && a.sincTaps == b.sincTaps &&
                 a.engineOption == b.engineOption && a.spare == b.spare
             ? 1
             : 0;
}

void RememberResampleSettings() { g_snapshot = ResampleSettings; }

void StartResampleProgress(rx::VPointer* cursor, int64_t start, int64_t count, int a, int b) {
  StartProgressFor(cursor, start, count, 21302, a, b);
}

void StartStretchProgress(rx::VPointer* cursor, int64_t start, int64_t count, int a, int b) {
  StartProgressFor(cursor, start, count, 21404, a, b);
}
