/*
 * Answers, from two static tables and a few fixed lists, how an effect kind is named, which option
 * bit governs it and whether its result goes into a new file. On top of these lookups it finds the
 * FX file for a result, labels processed audio with a marker and a range, pairs objects of a
 * two-track source, and hangs an effect chain on the objects of a wave view. The option words, the
 * chain id map and the clock are shared by all callers. LoadFxOptionWords replaces the undo word,
 * which has every bit set until then, and InstallFxFileNames registers the long names for FX file
 * names.
 */
#include "engine/edit/fx_kinds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "effects/framework/audio_effect.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "effects/services/project_objectfx.h"
#include "engine/core/pools.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/marker_list.h"
#include "engine/playback/object_positions.h"
#include "engine/project/tempprojects.h"
#include "engine/recording/punch_markers.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

struct KindName {
  int kind;
  const char* longName;
  const char* shortName;
  int undoText;
};

// The search stops at the first match, so a second row for a kind would never be seen. Kinds may
// share texts: 5 and 34 have the same names and undo text 525, while 4, 69 and 76 share 519.
constexpr KindName kNames[] = {
    {2, "Equalizer", "Par.Eq.", 521},         {3, "GrafEq", "Graf.Eq.", 522},
    {4, "Dynamics", "Dynam.", 519},           {5, "NoiseRed", "NoiseRed.", 525},
    {8, "RemoveDC", "Effect", 592},           {10, "Declip", "Declip.", 528},
    {15, "Timestr", "Timestr.", 533},         {16, "Pitch", "Pitch.", 532},
    {17, "Resam", "Resam.", 531},             {24, "Specmend", "Specmend", 592},
    {27, "Backwards", "Backwards", 592},      {28, "Normal", "Normal.", 518},
    {30, "RoomSim", "Room Sim.", 529},        {31, "Convolution", "Convol.", 530},
    {32, "FFT-Filter", "FFT-Filt.", 526},     {34, "NoiseRed", "NoiseRed.", 525},
    {35, "Dehisser", "Dehiss.", 527},         {36, "StereoEnh", "Stereo.Enh.", 523},
    {37, "Multi-Dyn", "Multi-Dyn.", 520},     {38, "PlugIn", "PlugIn", 524},
    {82, "PlugIn", "PlugIn", 592},            {39, "Delay&Reverb", "Delay/Reverb.", 585},
    {69, "Distortion", "Dist.", 519},         {76, "Dynamics", "Dynam.", 519},
    {83, "VevOra", "VevOra", 592},            {84, "Vocoder", "Vocoder", 592},
    {89, "SpectrInt", "SpectrInt", 592},
};

const KindName* FindName(int kind) {
  for (const KindName& n : kNames)
    if (n.kind == kind) return &n;
  return nullptr;
}

struct KindBit {
  int kind;
  uint32_t bit;
  bool crossfadeOnly;
};

// One table serves both option words, so a bit has to stay unique across all rows. The last column
// marks bits without meaning in the undo word: kind 18 owns 0x1000, and although that bit is set
// in the default undo word, UsesNewFileForKind still answers 0 for it.
constexpr KindBit kBits[] = {
    {28, 0x1, false},       {2, 0x2, false},        {3, 0x4, false},         {49, 0x10, true},
    {4, 0x20, false},       {5, 0x40, false},       {10, 0x100, false},      {15, 0x200, true},
    {16, 0x400, true},      {17, 0x800, true},      {18, 0x1000, true},      {34, 0x2000, false},
    {30, 0x4000, false},    {31, 0x8000, false},    {32, 0x10000, false},    {14, 0x20000, true},
    {35, 0x40000, false},   {36, 0x80000, false},   {37, 0x100000, false},   {38, 0x200000, false},
    {39, 0x400000, false},  {69, 0x800000, false},  {76, 0x2000000, false},  {83, 0x4000000, false},
    {84, 0x8000000, false}, {25, 0x10000000, false}, {89, 0x20000000, false},
};

const KindBit* FindBit(int kind) {
  for (const KindBit& b : kBits)
    if (b.kind == kind) return &b;
  return nullptr;
}

bool OneOf(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

std::time_t (*g_clock)() = nullptr;

std::string LongName(int kind) { return FxKindLongName(kind); }

// Finds the track by walking every object and comparing pointers. Null means that the object is
// not in this project.
SampleInfo* TrackOf(const ProjektInfo* project, const PlayListEntry* object) {
  if (project == nullptr || object == nullptr) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
      if (o == object) return t;
  return nullptr;
}

}  // namespace

const char* FxKindLongName(int kind) {
  const KindName* n = FindName(kind);
  return n != nullptr ? n->longName : "Effect";
}

const char* FxKindShortName(int kind) {
  const KindName* n = FindName(kind);
  return n != nullptr ? n->shortName : "Effect";
}

void GetFxKindName(int kind, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  // Goes through "%s" so that a name is never read as a format; snprintf cuts a long name and
  // still ends it with a zero.
  std::snprintf(buffer, size, "%s", FxKindLongName(kind));
}

int GetFxUndoTextId(const ProjektInfo*, int kind) {
  const KindName* n = FindName(kind);
  return n != nullptr ? n->undoText : kFxUndoTextEffect;
}

const char* FxUndoText(int textId) {
  switch (textId) {
    case 518: return "Normalisation";
    case 519: return "Dynamic edition";
    case 520: return "Multiband Dynamic edition";
    case 521: return "Parametrical Equalizer";
    case 522: return "Graphic Equalizer";
    case 523: return "Stereo-Enhancer";
    case 524: return "Plug-In (DirectX)";
    case 525: return "Noise Reduction";
    case 526: return "FFT-Filter";
    case 527: return "Dehisser";
    case 528: return "Declipper";
    case 529: return "Space simulator";
    case 530: return "Fold";
    case 531: return "Resampling";
    case 532: return "Pitch Shifting";
    case 533: return "Time Stretching";
    case 585: return "Echo & Hall";
    // Also the way 592 gets its text, as it has no case of its own.
    default: return "Effect";
  }
}

uint32_t FxKindBit(int kind) {
  const KindBit* b = FindBit(kind);
  return b != nullptr ? b->bit : 0;
}

bool FxKindBitIsCrossfadeOnly(int kind) {
  const KindBit* b = FindBit(kind);
  return b != nullptr && b->crossfadeOnly;
}

FxOptionWords& GetFxOptionWords() {
  static FxOptionWords words;
  return words;
}

// Replaces only the undo word; the crossfade word and the other options keep their values.
void LoadFxOptionWords(const std::string& programIni) {
  const std::string ini = programIni.empty() ? std::string(platform::kProgramIni) : programIni;
  const std::string text = platform::GetProfileString(ini, "Factors", "UndoFunctionFlags", "-1");
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // A missing entry reads as "-1", which the cast turns into 0xFFFFFFFF; text without leading
  // digits gives the same. A value of 3 sets 0x1 and 0x2, so only kinds 28 and 2 have their bit.
  GetFxOptionWords().undoFunctionFlags = end != text.c_str() ? static_cast<uint32_t>(value) : 0xFFFFFFFFu;
}

namespace {
std::map<int, int>& ChainOptionKinds() {
  static std::map<int, int> kinds;
  return kinds;
}
}  // namespace

void SetFxChainOptionKind(int effectId, int kind) {
  if (kind == 0) {
    ChainOptionKinds().erase(effectId);
  } else {
    ChainOptionKinds()[effectId] = kind;
  }
}

int FxChainOptionKind(int effectId) {
  const auto it = ChainOptionKinds().find(effectId);
  return it != ChainOptionKinds().end() ? it->second : 200;
}

// In a wave project four kinds always take a new file and the resampling chain id asks its option
// bit; the rest work in place. In other projects the fixed list comes first, then the undo bit
// decides: kind 28 gives 1 while bit 0x1 is set.
int UsesNewFileForKind(const ProjektInfo* project, int kind) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektWave) {
    if (OneOf(kind, {15, 16, 17, 38})) return 1;
    if (kind == kFxResampleChainId) return (GetFxOptionWords().undoFunctionFlags & FxKindBit(kind)) != 0;
    return 0;
  }
  if (OneOf(kind, {15, 16, 17, 21, 24, 26, 27, 77, 78, 79, 80, 81, 200})) return 1;
  const KindBit* b = FindBit(kind);
  // Must come before the mask test, or a crossfade-only bit would be taken for an undo option.
  if (b == nullptr || b->crossfadeOnly) return 0;
  return (GetFxOptionWords().undoFunctionFlags & b->bit) != 0;
}

// Returns the masked bit itself, not 1: kind 16 yields 0x400 when switched on. Test it against
// zero.
uint32_t IsCrossfadeKind(int kind) { return GetFxOptionWords().crossfade & FxKindBit(kind); }

// Each kind listed here is also in IsCopyIntoNewFileKind.
bool IsCopyFirstKind(int kind) { return OneOf(kind, {5, 10, 27, 30, 31, 32, 34, 35}); }

bool IsCopyIntoNewFileKind(int kind) {
  return OneOf(kind, {4, 5, 8, 9, 10, 27, 28, 30, 31, 32, 34, 35, 37, 38, 69});
}

bool NeedsMoreThanEightBits(int kind) { return OneOf(kind, {5, 15, 16, 17, 22, 31, 32, 34, 35}); }

int CheckNotEightBit(const ProjektInfo* project, int kind) {
  if (!NeedsMoreThanEightBits(kind)) return 1;
  return Require16Bit(project);
}

// Hands the same clock to the file name code, so that labels and dated names agree on the time.
void SetFxClock(std::time_t (*clock)()) {
  g_clock = clock;
  SetFxFileNameClock(clock);
}

std::time_t FxNow() { return g_clock != nullptr ? g_clock() : std::time(nullptr); }

void InstallFxFileNames() { SetEffectShortNameLookup(LongName); }

std::string FindFxFileFor(const ProjektInfo* source, const ProjektInfo* arrangement, int kind,
                          const std::function<bool(ProjektInfo*)>& fits, ProjektInfo** open) {
  *open = nullptr;
  std::string path;
  for (int number = 0; number <= 999; ++number) {
    std::string candidate;
    MakeFxFileName(source, candidate, number, true, arrangement, kind);
    // A name no number changes (dated, or the next free number) is tried once.
    if (number > 0 && candidate == path) break;
    path = candidate;
    const size_t slash = candidate.rfind('/');
    // The folder keeps its slash: "a/b.wav" splits into "a/" and "b.wav".
    const std::string folder = slash == std::string::npos ? std::string() : candidate.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? candidate : candidate.substr(slash + 1);
    if (ProjektInfo* p = FindProjekt(name.c_str(), 1, 0, folder.c_str())) {
      if (fits(p)) {
        *open = p;
        return candidate;
      }
      // An open project that does not fit uses up the name, whatever is on the disk, so the next
      // number is tried.
      continue;
    }
    std::error_code ignored;
    if (!std::filesystem::exists(candidate, ignored)) return candidate;
  }
  return std::string();
}

std::string FxRegionLabel(int kind) {
  const std::time_t now = FxNow();
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[96];
  // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: a tm_year of 105
  // prints as 05.
  std::snprintf(buf, sizeof buf, "%s %d/%d/%02d %d:%02d:%02d", FxKindShortName(kind), tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void MarkFxRegion(ProjektInfo*, ProjektInfo* source, PlayListEntry*, int64_t start, int64_t end, int kind) {
  if (source == nullptr) return;
  // Built once, so marker and range carry the same second. If no range can be made, the current
  // range stays as it was.
  const std::string label = FxRegionLabel(kind);
  NewCursorEntry(source, start, label.c_str(), 0);
  if (MarkerListEntry* r = NewFxRange(source, start, end, label.c_str(), 0x200)) source->pi_CurrentRangeEntry = r;
}

MarkerListEntry* NewFxRange(ProjektInfo* project, int64_t start, int64_t end, const char* name, uint32_t flags) {
  MarkerListEntry* r = project != nullptr ? CreateMarkerListEntry() : nullptr;
  if (r == nullptr) return nullptr;
  r->ml_Kind = kEntryRange;
  r->ml_Position = start;
  r->ml_End = end;
  r->ml_StartChannel = r->ml_EndChannel = -1;
  r->ml_Flags |= flags;
  SetMarkerName(r, name != nullptr ? name : "");
  // Linked last, when all fields are set, so the list never holds a half-filled entry.
  ListAddTail(&project->pi_Ranges, &r->node, &project->pi_RangeCount, kListIndexLists);
  return r;
}

// Matches by source project, source window and a differing source track; the position in the
// arrangement is not compared. The first match in track order wins.
PlayListEntry* FindStereoPartnerObject(ProjektInfo* arrangement, PlayListEntry* object) {
  if (arrangement == nullptr || object == nullptr || object->ple_PI == nullptr) return nullptr;
  int tracks = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&object->ple_PI->pi_Samples); t; t = ListNextAs(t)) ++tracks;
  if (tracks != 2) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o == object || (o->ple_Flags & kObjectSelected) == 0) continue;
      if (o->ple_PI == object->ple_PI && o->ple_SI != object->ple_SI &&
          o->ple_SourceOffset == object->ple_SourceOffset && o->ple_SourceEnd == object->ple_SourceEnd)
        return o;
    }
  return nullptr;
}

bool IsObjectOnFirstSourceTrack(const PlayListEntry* object) {
  return object != nullptr && object->ple_PI != nullptr &&
         object->ple_SI == ListFirstAs<SampleInfo>(&object->ple_PI->pi_Samples);
}

void MarkOtherTrackObjects(ProjektInfo* arrangement, PlayListEntry* object, bool on) {
  if (arrangement == nullptr) return;
  // Null when the object is not in the arrangement; switching on then marks the objects of all
  // tracks.
  SampleInfo* own = TrackOf(arrangement, object);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (!on)
        o->ple_Flags &= ~kObjOtherTrackDuringDialog;
      else if (t != own)
        o->ple_Flags |= kObjOtherTrackDuringDialog;
    }
}

namespace {

constexpr uint32_t kObjectResampleChain = 0x4000000;

// Does nothing unless the project has the wave view flag. The next object is read after the call,
// so f must not unlink or free the one it gets.
template <class F>
void ForFirstTrackObjects(ProjektInfo* project, F f) {
  if (project == nullptr || (project->pi_Flags & kPiWaveView) == 0) return;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (PlayListEntry* o = first ? ListFirstAs<PlayListEntry>(&first->si_Objects) : nullptr; o; o = ListNextAs(o)) f(o);
}

}  // namespace

void AttachChainToWaveViewObjects(ProjektInfo* project, CAudioEffect* chain, int effectId) {
  if (chain == nullptr) return;
  ForFirstTrackObjects(project, [&](PlayListEntry* o) {
    // Held until the lambda ends, so the old array's release and the new array's entry fall under
    // one lock.
    PlayLock lock(1);
    ReleaseEffectChainArray(o->ple_Effects, o->ple_EffectCount);
    auto** chains = static_cast<CAudioEffect**>(MyGlobalAllocMemPtr(sizeof(CAudioEffect*), mem::kEffectFramework));
    // Leaves only this object without the new chain; the walk goes on with the next.
    if (chains == nullptr) return;
    // Each object takes a reference of its own, which the release of its array is there to
    // balance. The caller's reference is left alone.
    chain->AddReference();
    chains[0] = chain;
    o->ple_Effects = chains;
    o->ple_EffectCount = 1;
    if (effectId == kFxResampleChainId) o->ple_Flags |= kObjectResampleChain;
  });
}

void DetachChainFromWaveViewObjects(ProjektInfo* project) {
  ForFirstTrackObjects(project, [](PlayListEntry* o) {
    PlayLock lock(1);
    ReleaseEffectChainArray(o->ple_Effects, o->ple_EffectCount);
    // Cleared without asking for the effect id, which is not known here; for other chains this
    // changes nothing.
    o->ple_Flags &= ~kObjectResampleChain;
  });
}

}  // namespace rx
