/*
 * Applies the wizard's settled tempo to the project. RunWizardActions is the entry: it stores the
 * tempo in the wave, rewrites the named markers, then either cuts the object into remix pieces or
 * adapts a tempo, as the option word says. The steps share the state from GetBeatWizardState,
 * reading the file tempo and options there and setting or clearing option bits as they finish. Bar
 * positions come from the wave's beat grid, so the grid must still be complete while they run.
 */
#include "effects/beats/wizard_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "effects/beats/beat_info.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/wave_chunks.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/strings.h"

namespace rx {

namespace {

constexpr uint32_t kPieceSelected = 0x1;  // ple_Flags
constexpr uint32_t kObjectLooped = 0x40;
// Kept in ple_Flags1, while the two bits above belong to ple_Flags.
constexpr uint32_t kObjectRemixPiece = 0x2000000;

bool AskUser(int textId, const char* text);
// Never null, so callers need no check: SetWizardQuestion puts AskUser back when given null.
WizardQuestion g_ask = &AskUser;

// OK goes on; Cancel, the default, leaves the project alone.
bool AskUser(int textId, const char* text) {
  return TwoReqTexts(ResString(textId, text).c_str(), "OK", "Cancel", nullptr, 0) == 1;
}

double Rate(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100.0; }

// The null check must come first, since a std::string cannot be built from a null name.
bool NamedIs(const MarkerListEntry* m, const char* name) {
  return m->ml_Name != nullptr && std::string(m->ml_Name) == name;
}

void DeleteNamed(ProjektInfo* p, const char* name) {
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr;) {
    // The next entry is fetched before the deletion, because a deleted entry's link can no longer
    // be followed.
    MarkerListEntry* next = ListNextAs(m);
    if (NamedIs(m, name)) DeleteMarker(p, m, 0);
    m = next;
  }
}

// The grid entries of a kind in position order.
std::vector<int64_t> GridPositions(const ProjektInfo* p, uint32_t kind) {
  std::vector<int64_t> out;
  const MarkerListEntry* it = nullptr;
  int dummy = 0;
  // The search ends at a negative position or a null entry. Only strictly rising positions are
  // kept, so 0, 22050, 22050, 44100 gives 0, 22050, 44100.
  for (int64_t at = FindFirstBeatGridMarker(p, &it, &dummy, kind, 0, 0); at >= 0 && it != nullptr;
       at = FindNextBeatGridMarker(p, &it, &dummy, kind, 0, 0))
    if (out.empty() || at > out.back()) out.push_back(at);
  return out;
}

// Without an "S" marker the result is 0, so no bar at or after sample 0 is held back.
int64_t StartMarkerPosition(const ProjektInfo* p) {
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs(m))
    if (NamedIs(m, "S")) return m->ml_Position;
  return 0;
}

// The track and the piece of the track that starts at `start` and plays
// the same source as `like`.
PlayListEntry* PieceStartingAt(ProjektInfo* arrangement, const PlayListEntry* like, int64_t start) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t != nullptr; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o))
      if (o->ple_StartZeit == start && o->ple_SI == like->ple_SI) return o;
  return nullptr;
}

// Each of the low three bytes is shifted by itself and clamped, so nothing carries into its
// neighbour; the top byte comes out 0. For example 0x0020F0 with +64 gives 0x4060FF.
uint32_t Shade(uint32_t colour, int delta) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = static_cast<int>((colour >> shift) & 0xFF) + delta;
    out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
  }
  return out;
}

// Channels are mixed in signed 64-bit, so a light value below the dark one works too. i = 0 gives
// dark and i = n gives light; n must not be 0. From 0 to 128, step 1 of 4 gives 32.
uint32_t Blend(uint32_t dark, uint32_t light, int64_t i, int64_t n) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int64_t d = (dark >> shift) & 0xFF, l = (light >> shift) & 0xFF;
    out |= static_cast<uint32_t>(d + (l - d) * i / n) << shift;
  }
  return out;
}

}  // namespace

int64_t SnapToBarGrid(int64_t length, int64_t position, double tempo, int beatsPerBar, double rate,
                      int64_t* gridPosition, double* barLength) {
  // At 120 BPM, 4 beats and 44100 Hz a bar is 4 x 44100 x 60 / 120 = 88200 samples. A tempo of 0
  // or less gives 0, which returns below without a snap.
  const double bar = tempo > 0.0 ? beatsPerBar * std::max(rate, 1.0) * 60.0 / tempo : 0.0;
  if (barLength != nullptr) *barLength = bar;
  if (gridPosition != nullptr) *gridPosition = position;
  if (bar < 1.0) return 0;
  int64_t offset = 0;
  bool found = false;
  for (int64_t k = 0;; ++k) {
    // Each line is computed from k rather than by adding bars up, so rounding errors do not
    // accumulate.
    const int64_t g = static_cast<int64_t>(std::llround(static_cast<double>(k) * bar));
    // Lines at or beyond the arrangement's end are no targets. An exact hit leaves the offset at
    // 0, since the line before it is a whole bar away and was not taken.
    if (g >= length || g == position) break;
    if (std::llabs(g - position) < static_cast<int64_t>(bar)) {
      const int64_t candidate = g - position;
      if (!found) {
        offset = candidate;
        found = true;
        if (gridPosition != nullptr) *gridPosition = g;
        continue;
      }
      if (std::llabs(candidate) < std::llabs(offset)) {
        offset = candidate;
        if (gridPosition != nullptr) *gridPosition = g;
      }
      break;
    }
    if (found) break;
  }
  return offset;
}

std::string RemixPieceName(const std::string& name, int count) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, " R%03d", count);
  // " R001" takes 5 characters and leaves 122 for the name; from number 1000 on the suffix is
  // longer and the name loses another.
  const size_t room = static_cast<size_t>(kObjectNameMost) - std::string(suffix).size();
  return name.substr(0, std::min(name.size(), room)) + suffix;
}

bool RemixTempoNeedsQuestion(double fileTempo, double arrangementTempo) {
  // Without an arrangement tempo there is nothing to compare, and the division below would be by
  // zero.
  if (arrangementTempo <= 0.0) return false;
  const double ratio = fileTempo / arrangementTempo;
  return ratio < 0.5 || ratio > 2.0;
}

void SetWizardQuestion(WizardQuestion ask) { g_ask = ask != nullptr ? ask : &AskUser; }

int WriteGridNamedMarkers(ProjektInfo* wave, uint32_t options) {
  if (wave == nullptr) return 0;
  int made = 0;
  const struct {
    uint32_t option, kind;
    const char* name;
  } kinds[] = {// every beat is a quarter, the first of a bar too
               {kWizardBarMarkers, kBeatInfoBarStart, "Bar"}, {kWizardQuarterMarkers, kBeatInfoBarStart | kBeatInfoQuarter, "Quar"}};
  for (const auto& k : kinds) {
    if ((options & k.option) == 0) continue;
    // The old markers go first, so a repeated run replaces them instead of doubling them.
    DeleteNamed(wave, k.name);
    for (int64_t at : GridPositions(wave, k.kind))
      if (NewCursorEntry(wave, at, k.name, 0) != nullptr) ++made;
  }
  return made;
}

bool AdaptArrangementTempo(PlayListEntry* object, ProjektInfo* arrangement) {
  BeatWizardState& w = GetBeatWizardState();
  if (object == nullptr || arrangement == nullptr || w.fileTempo == 0.0) return false;
  (void)SetObjectTempoFactor(object, 1.0f, 0x1);
  if (w.IsOptionSet(kWizardTempoMap)) return false;
  object->ple_Stretch = 1.0f;
  arrangement->pi_Tempo = w.fileTempo;
  w.SetOption(kWizardArrangementChanged, true);
  w.ClearOption(kWizardFactorReset);
  return true;
}

bool StretchObjectToArrangement(PlayListEntry* object, ProjektInfo* arrangement, uint32_t algorithm) {
  BeatWizardState& w = GetBeatWizardState();
  ProjektInfo* wave = object != nullptr ? object->ple_PI : nullptr;
  if (wave == nullptr || arrangement == nullptr || !IsValidTempo(w.fileTempo)) return false;
  const std::vector<int64_t> bars = GridPositions(wave, kBeatInfoBarStart);
  // Without bar starts in the grid, the wizard's first beat serves as the bar to align.
  const int64_t a = bars.empty() ? w.firstBeat : bars.front();
  const double t = std::max(arrangement->pi_Tempo, 1.0);
  if (SetObjectTempoFactor(object, static_cast<float>(t / w.fileTempo), algorithm)) {
    // The factor is read back from the object and kept above 0 for the division. At factor 1.2
    // source sample 48000 plays at 40000, to which the object's start less its source offset is
    // added.
    const double e = std::max(static_cast<double>(GetObjectTempoFactor(object, 256)), 1e-6);
    const int64_t at = static_cast<int64_t>(std::llround(static_cast<double>(a) / e)) + object->ple_StartZeit -
                       object->ple_SourceOffset;
    const int64_t d = SnapToBarGrid(arrangement->pi_Length, at, t, 4, Rate(wave), nullptr, nullptr);
    if (d != 0) {
      object->ple_StartZeit += d;
      object->ple_EndZeit += d;
      // An object cannot start before 0, so the part in front is skipped in the source: start -500
      // becomes 0 and the offset grows by 500. Their difference is unchanged, which keeps the bar
      // on its line.
      if (object->ple_StartZeit < 0) {
        object->ple_SourceOffset -= object->ple_StartZeit;
        object->ple_StartZeit = 0;
      }
      arrangement->pi_Length = std::max(arrangement->pi_Length, object->ple_EndZeit);
    }
    w.SetOption(kWizardArrangementChanged, true);
    w.ClearOption(kWizardFactorReset);
  }
  return true;
}

bool AdaptObjectTempo(PlayListEntry* object, ProjektInfo* arrangement) {
  BeatWizardState& w = GetBeatWizardState();
  if (w.IsOptionSet(kWizardUseTimeStretch)) return StretchObjectToArrangement(object, arrangement, 0x211);
  if (w.IsOptionSet(kWizardUseResample)) return StretchObjectToArrangement(object, arrangement, 0x209);
  if (w.IsOptionSet(kWizardUseQuantise)) {
    // The quantised remix of the object; the wizard reports it as not done.
    w.SetOption(kWizardQuantise, true);
    // With kWizardAdaptArrangement cleared, CreateRemix snaps to the arrangement's tempo instead
    // of the file's.
    w.ClearOption(kWizardQuantiseResample | kWizardLooped | kWizardAdaptArrangement);
    if (object != nullptr && CreateRemix(object->ple_PI, arrangement, object, false))
      w.ClearOption(kWizardFactorReset);
  }
  return false;
}

bool CreateRemix(ProjektInfo* wave, ProjektInfo* arrangement, PlayListEntry* object, bool coloured) {
  BeatWizardState& w = GetBeatWizardState();
  if (wave == nullptr || arrangement == nullptr || object == nullptr || !IsValidTempo(w.fileTempo)) return false;
  const double target = w.IsOptionSet(kWizardAdaptArrangement) ? w.fileTempo : arrangement->pi_Tempo;
  // Asked before anything is changed, so Cancel leaves the object and arrangement as they were.
  if (!w.IsOptionSet(kWizardAdaptArrangement) && RemixTempoNeedsQuestion(w.fileTempo, arrangement->pi_Tempo) &&
      !g_ask(1990, "The file tempo and the arrangement tempo differ by more than a factor of two. Continue?"))
    return false;
  const std::string name = object->ple_Name != nullptr ? object->ple_Name : "";
  const std::vector<int64_t> bars = GridPositions(wave, kBeatInfoBarStart);
  if (bars.empty()) return true;
  const int64_t s = StartMarkerPosition(wave);
  size_t k0 = 0;
  while (k0 < bars.size() && bars[k0] < s) ++k0;
  if (k0 == bars.size()) return true;
  // The object moves so that its first bar falls on the arrangement's grid.
  const int64_t d = object->ple_StartZeit - object->ple_SourceOffset;
  // d turns a source position into an arrangement position, so d + bars[k0] is where the first
  // usable bar plays now.
  const int64_t snap =
      SnapToBarGrid(arrangement->pi_Length, d + bars[k0], target, 4, Rate(wave), nullptr, nullptr);
  if (snap != 0) {
    object->ple_StartZeit += snap;
    object->ple_EndZeit += snap;
    if (object->ple_StartZeit < 0) {
      object->ple_SourceOffset -= object->ple_StartZeit;
      object->ple_StartZeit = 0;
    }
    arrangement->pi_Length = std::max(arrangement->pi_Length, object->ple_EndZeit);
  }
  // The splits cut the selected objects: this one.
  object->ple_Flags |= kPieceSelected;
  const uint32_t a = w.remixForeColour, dark = Shade(a, -64), light = Shade(a, 64);
  const int64_t n = static_cast<int64_t>(bars.size() - k0);
  // Read before the first split, because `object` itself becomes the leftmost piece.
  const int64_t objectEnd = object->ple_EndZeit;
  PlayListEntry* left = object;
  int pieces = 0;
  int64_t lastSplit = object->ple_StartZeit;
  for (size_t i = k0; i < bars.size(); ++i) {
    const int64_t x = bars[i] + d + snap;
    // Unusable bars are skipped without ending the loop. As lastSplit begins at the object's
    // start, a bar exactly there cuts no empty piece.
    if (bars[i] <= 0 || x >= objectEnd || x <= lastSplit || x >= arrangement->pi_Length) continue;
    if (SplitSelectedObjectsAt(arrangement, x) == 0) break;
    PlayListEntry* right = PieceStartingAt(arrangement, object, x);
    if (right == nullptr) break;
    ++pieces;
    left->ple_Flags1 |= kObjectRemixPiece;
    right->ple_Flags1 |= kObjectRemixPiece;
    // The number counts cuts made, not bars, so skipped bars leave no gaps; the leftmost piece
    // keeps the object's name.
    SetObjectName(right, RemixPieceName(name, pieces).c_str());
    if (coloured) {
      left->ple_Colour1 = n > 0 ? Blend(dark, light, static_cast<int64_t>(i - k0), n) : a;
      left->ple_Colour = w.remixBackColour;
    }
    left->ple_Flags = w.IsOptionSet(kWizardLooped) ? (left->ple_Flags | kObjectLooped) : (left->ple_Flags & ~kObjectLooped);
    // The selection passes from the left piece to the right one, so the next split cuts only the
    // remainder.
    left->ple_Flags &= ~kPieceSelected;
    right->ple_Flags |= kPieceSelected;
    left = right;
    lastSplit = x;
  }
  // The last piece has no cut after it and is finished here; if no cut was made, this is the whole
  // object.
  left->ple_Flags1 |= kObjectRemixPiece;
  left->ple_Flags &= ~kPieceSelected;
  if (coloured) {
    left->ple_Colour1 = a;
    left->ple_Colour = w.remixBackColour;
  }
  w.ClearOption(kWizardFactorReset);
  return true;
}

bool RunWizardActions(PlayListEntry* object, ProjektInfo* arrangement) {
  BeatWizardState& w = GetBeatWizardState();
  ProjektInfo* wave = object != nullptr ? object->ple_PI : w.project;
  if (wave == nullptr) return false;
  // Stays set until the end of the function, so a return added in between must clear it as well.
  w.SetOption(kWizardActionsRunning, true);
  if (IsValidTempo(w.fileTempo)) {
    (void)SetLoopInfoTempo(wave->pi_LoopInfo, w.fileTempo, false);
    wave->pi_Tempo = w.fileTempo;
  }
  (void)WriteGridNamedMarkers(wave, w.options);
  bool ok = true;
  if (w.IsOptionSet(kWizardSplitObject)) {
    if (object != nullptr && arrangement != nullptr && HasQuarterGridMarkers(wave, 1)) {
      // Runs before the split, and its failure prevents the split.
      if (w.IsOptionSet(kWizardAdaptArrangement)) ok = AdaptArrangementTempo(object, arrangement);
      if (ok) ok = CreateRemix(wave, arrangement, object, true);
    }
  } else if (w.IsOptionSet(kWizardAdaptSpeed)) {
    if (w.IsOptionSet(kWizardAdaptToArrangement)) ok = AdaptArrangementTempo(object, arrangement);
    else if (w.IsOptionSet(kWizardAdaptObject)) ok = AdaptObjectTempo(object, arrangement);
  }
  // Comes last because the quarter check and the marker writing above still read these grid
  // entries.
  if (w.IsOptionSet(kWizardMarkersRewritten)) {
    (void)DeleteBeatGridMarkers(wave, 0, 0, true, kBeatInfoQuarter);
    w.ClearOption(kWizardMarkersRewritten);
  }
  w.ClearOption(kWizardActionsRunning);
  return ok;
}

}  // namespace rx
