#include "engine/services/project_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "effects/services/project_objectfx.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/compute/dynamics_state.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/mixing/eq_handover.h"
#include "engine/mixing/mix_job.h"
#include "engine/edit/arr_copies.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_state.h"
#include "engine/services/object_mix.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "platform/base/cpu.h"
#include "engine/core/runtime.h"

namespace rx {

// ---- playback and mix ------------------------------------------------------------

void CopyTrackMixState(const SampleInfo* from, SampleInfo* to, uint32_t chainFlags) {
  if (from == nullptr || to == nullptr || from == to) return;
  const TrackMixSettings& a = from->si_MixSettings;
  TrackMixSettings& b = to->si_MixSettings;
  b.flags = a.flags;
  b.stripWords[0] = a.stripWords[0];
  b.stripWords[1] = a.stripWords[1];
  b.pan = a.pan;
  b.stripWord0 = a.stripWord0;
  std::memcpy(b.slotOrder, a.slotOrder, sizeof b.slotOrder);
  std::copy(std::begin(a.reverbParams), std::end(a.reverbParams), b.reverbParams);
  b.volume = a.volume;
  b.stripWord1 = a.stripWord1;
  b.gain = a.gain;
  b.output = a.output;
  b.lastWord = a.lastWord;
  // A turn handed to the mix before this copy is older than it: a later
  // buffer must not put it back over the copied EQ.
  DiscardHandedOverEq(&b.eq);
  b.eq = a.eq;
  b.dynamics = a.dynamics;
  // The distortion table is shared by reference; a copy builds its own.
  b.dynamics.distortionTable = nullptr;
  // Echo and reverb settings travel; their buffers stay with their track.
  b.echo = a.echo;
  b.echo.buffer = nullptr;
  b.echo.bufferBytes = 0;
  b.reverb = a.reverb;
  b.reverb.buffer = nullptr;
  b.reverb.bufferLength = 0;
  // The set-up's words travel; its live block and panner window stay with
  // their own track.
  CopySurroundSetupWords(GetTrackSurroundSetup(&b), *GetTrackSurroundSetup(const_cast<TrackMixSettings*>(&a)));
  // The target's chains are its own: let go of them before taking copies,
  // so a snapshot and its project never free each other's chains.
  ReleaseEffectChainArray(b.fxChains, b.fxChainCount);
  b.fxChains = CopyEffectChainArray(a.fxChains, a.fxChainCount, nullptr, chainFlags);
  if (b.fxChains != nullptr) b.fxChainCount = a.fxChainCount;
}

void CopyTrackRouting(const SampleInfo* from, SampleInfo* to, uint32_t keptFlags) {
  if (from == nullptr || to == nullptr || from == to) return;
  to->si_OutputNumber = from->si_OutputNumber;
  to->si_InputDevice = from->si_InputDevice;
  to->si_InputMode = from->si_InputMode;
  to->si_MixFlags = (from->si_MixFlags & ~keptFlags) | (to->si_MixFlags & keptFlags);
}

namespace {
std::atomic<bool> gRecording{false};
std::function<void(ProjektInfo*)>& Restarter() {
  static std::function<void(ProjektInfo*)> f;
  return f;
}
}  // namespace

ProjektInfo* GetPlayingProjekt() { return Playback().playProject.load(); }
void SetPlayingProjekt(ProjektInfo* project) { SetPlaybackProject(project); }
bool IsPlaybackRunning() { return Playback().playing.load() != 0; }
void SetPlaybackRestarter(std::function<void(ProjektInfo*)> restarter) {
  Restarter() = std::move(restarter);
}
namespace {
std::atomic<bool> gRestartRequest{false};
// Automatic input monitoring stays off while the units restart, so it does
// not open inputs for a play that is about to begin again.
constexpr uint32_t kRuntimeAutoMonitoring = 0x4;

// Plays `project` from its cursor: the view's start where a view installed
// one, else the transport's own preload and start.
void StartFromCursor(ProjektInfo* project) {
  if (Restarter()) {
    Restarter()(project);
    return;
  }
  if (PreLoadPlay(project, 1.0, 1)) StartPreLoadedPlay(project, 0);
}
}  // namespace

void RestartPlaybackAtCursor(ProjektInfo* project, int deferred) {
  if (project == nullptr || project != GetPlayingProjekt() || !IsPlaybackRunning()) return;
  const bool monitoring = (RuntimeFlags.load() & kRuntimeAutoMonitoring) != 0;
  SetRuntimeFlag(kRuntimeAutoMonitoring, false);
  ResetAllAudioOutUnits(nullptr);
  StopPlayback(0x20);
  // An arrangement that records while it plays keeps recording; it does
  // not start playing again under the running take.
  if (project->pi_Kind == kProjektVirtual && (GetTransportSettings().flags & 0xC) != 0 && IsRecordingRunning()) {
    Playback().ftil.store(0);
  } else if (deferred != 0) {
    gRestartRequest.store(true);
  } else {
    StartFromCursor(project);
  }
  SetRuntimeFlag(kRuntimeAutoMonitoring, monitoring);
}

void RunDeferredPlaybackRestart() {
  if (!gRestartRequest.load()) return;
  const bool monitoring = (RuntimeFlags.load() & kRuntimeAutoMonitoring) != 0;
  SetRuntimeFlag(kRuntimeAutoMonitoring, false);
  if (ProjektInfo* project = GetPlayingProjekt()) StartFromCursor(project);
  gRestartRequest.store(false);
  SetRuntimeFlag(kRuntimeAutoMonitoring, monitoring);
}
namespace {
UnitTable gRecordUnits;
}  // namespace

void RegisterRecordUnitTable(const void* base, size_t unitSize) { gRecordUnits = {base, unitSize}; }
UnitTable GetOutputUnitTable() { return {OutputUnits(), sizeof(AudioOutUnit)}; }
UnitTable GetRecordUnitTable() { return gRecordUnits; }

bool IsRecordingRunning() { return gRecording.load(); }
void SetRecordingRunning(bool running) {
  gRecording.store(running);
  // The mix reads the state from its own words: an object being recorded
  // into is silent, armed tracks keep their meters for the inputs.
  MixEnv().recordingActive.store(running ? 1 : 0);
}

void ScheduleOverviewUpdate(ProjektInfo* project, SampleInfo* sample) {
  if (sample == nullptr || !(sample->si_Flags & kSiDisk)) return;
  if (project == nullptr && SysBase != nullptr) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p && !project; p = ListNextAs(p)) {
      for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
        if (s == sample) project = p;
      }
    }
  }
  if (project == nullptr) return;
  sample->si_Flags3 |= kSiOverviewPending;
  project->pi_Flags |= kPiOverviewInvalid;
  project->pi_StateFlags |= kPiStateOverviewScheduled;
  WakeOverviewWorker();
}

// ---- editing ----------------------------------------------------------------------

bool CopyEnvelopePoints(const RubberBand& from, RubberBand& to) {
  for (const RubberListEntry* p = ListFirstAs<RubberListEntry>(&from.points); p;
       p = ListNextAs(p)) {
    RubberListEntry* c = CreateRubberListEntry(__FILE__, __LINE__);
    if (c == nullptr) return false;
    c->position = p->position;
    c->value = p->value;
    c->pointFlags = p->pointFlags;
    c->clickMark = p->clickMark;
    c->relative = p->relative;
    ListAddTail(&to.points, &c->node, &to.count, -1);
  }
  return true;
}

namespace {

// The header words of an envelope, with its own empty point list.
void CopyEnvelopeHeader(const RubberBand& from, RubberBand& to) {
  ListInit(&to.points, &to.count);
  to.laneFlags = from.laneFlags;
  to.number = from.number;
  to.cursor = nullptr;
  to.marked = nullptr;
  to.valueMin = from.valueMin;
  to.valueMax = from.valueMax;
  std::memcpy(to.laneName, from.laneName, sizeof to.laneName);
}

void CopyObjectExtension(const PlayListEntry* from, PlayListEntry* to) {
  if (from->ple_Ext == nullptr) return;
  ObjectExtension* ext = GetObjectExtension(to, 1);
  if (ext == nullptr) return;
  ext->oe_Mark = from->ple_Ext->oe_Mark;
  ext->oe_SavedGroup = from->ple_Ext->oe_SavedGroup;
  ext->oe_Envelopes = nullptr;
  const RubberBand* src = from->ple_Ext->oe_Envelopes;
  if (src == nullptr) return;
  auto* block = static_cast<RubberBand*>(
      MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(RubberBand)) * 4, mem::kWorkBuffer));
  if (block == nullptr) return;
  for (int i = 0; i < 4; ++i) CopyEnvelopeHeader(src[i], block[i]);
  ext->oe_Envelopes = block;
  for (int i = 0; i < 4; ++i) {
    if (!CopyEnvelopePoints(src[i], block[i])) return;
  }
}

// Floating-point fields compare by their bits: a copy holds the very same
// bits, and a NaN (a field never set, or one read from a damaged file) must
// still equal itself, or an object would never match its own copy.
template <typename Float>
bool SameBits(Float a, Float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameEnvelope(const RubberBand& a, const RubberBand& b) {
  if (a.count != b.count || a.laneFlags != b.laneFlags || a.number != b.number ||
      !SameBits(a.valueMin, b.valueMin) || !SameBits(a.valueMax, b.valueMax) ||
      std::strncmp(a.laneName, b.laneName, sizeof a.laneName) != 0)
    return false;
  const RubberListEntry* p = ListFirstAs<RubberListEntry>(&a.points);
  const RubberListEntry* q = ListFirstAs<RubberListEntry>(&b.points);
  for (; p != nullptr && q != nullptr; p = ListNextAs(p), q = ListNextAs(q)) {
    if (p->position != q->position || !SameBits(p->value, q->value) || p->pointFlags != q->pointFlags ||
        p->clickMark != q->clickMark || !SameBits(p->relative, q->relative))
      return false;
  }
  return p == nullptr && q == nullptr;
}

bool SameLanes(const PlayListEntry* a, const PlayListEntry* b) {
  if (a->ple_EnvelopeCount != b->ple_EnvelopeCount) return false;
  const RubberBand* x = ListFirstAs<RubberBand>(&a->ple_Envelopes);
  const RubberBand* y = ListFirstAs<RubberBand>(&b->ple_Envelopes);
  for (; x != nullptr && y != nullptr; x = ListNextAs(x), y = ListNextAs(y)) {
    if (!SameEnvelope(*x, *y)) return false;
  }
  return x == nullptr && y == nullptr;
}

bool SameExtension(const ObjectExtension* a, const ObjectExtension* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->oe_Mark != b->oe_Mark || a->oe_SavedGroup != b->oe_SavedGroup) return false;
  if (a->oe_Envelopes == nullptr || b->oe_Envelopes == nullptr) return a->oe_Envelopes == b->oe_Envelopes;
  for (int i = 0; i < 4; ++i) {
    if (!SameEnvelope(a->oe_Envelopes[i], b->oe_Envelopes[i])) return false;
  }
  return true;
}

template <typename Record>
bool SameRecord(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::memcmp(a, b, sizeof(Record)) == 0;
}

// The set-ups' words: their live blocks are each object's own.
bool SameSurroundWords(const SurroundSetup* a, const SurroundSetup* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::memcmp(a, b, kSurroundRecordWords * 4) == 0;
}

// A copy of a chain is a chain of its own, so two objects have the same
// chains only when they hold the very same ones.
bool SameChains(const PlayListEntry* a, const PlayListEntry* b) {
  if (a->ple_EffectCount != b->ple_EffectCount) return false;
  for (int32_t i = 0; i < a->ple_EffectCount; ++i) {
    const ::CAudioEffect* x = a->ple_Effects != nullptr ? a->ple_Effects[i] : nullptr;
    const ::CAudioEffect* y = b->ple_Effects != nullptr ? b->ple_Effects[i] : nullptr;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

namespace {

// The lanes of the fade envelopes (0 to 3) and of the paired pan and volume
// envelopes (6 to 13); the first lane of each pair carries 0, 1 and 6 to 9.
bool IsFadeOrPairLane(int32_t id) { return (id >= 0 && id <= 3) || (id >= 6 && id <= 13); }
bool IsFirstLaneOfPair(int32_t id) { return id == 0 || id == 1 || (id >= 6 && id <= 9); }

// Bits of the second flags word that belong to one object at one moment:
// the duplicate and recording marks of an edit, the mix's running state
// and the mark of a destructive apply. A copy never takes them over.
constexpr uint32_t kStateTransient = 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x1000000 | 0x4000000;

void CopyLanes(const PlayListEntry* from, PlayListEntry* to, uint32_t mask) {
  for (const RubberBand* lane = ListFirstAs<RubberBand>(&from->ple_Envelopes); lane;
       lane = ListNextAs(lane)) {
    if ((mask & 0x20000000) && IsFadeOrPairLane(lane->number)) continue;
    if ((mask & 0x600) && IsFirstLaneOfPair(lane->number)) continue;
    auto* c = AllocRecord<RubberBand>(mem::kEffectRecord);
    if (c == nullptr) return;
    CopyEnvelopeHeader(*lane, *c);
    ListAddTail(&to->ple_Envelopes, &c->node, &to->ple_EnvelopeCount, -1);
    if (!CopyEnvelopePoints(*lane, *c)) return;
  }
}

}  // namespace

int CopyObjectProperties(ProjektInfo* project, PlayListEntry* target, const PlayListEntry* source,
                         uint32_t mask) {
  if (target == nullptr || source == nullptr || target == source) return 0;
  if (!(mask & 0x8000)) {
    const ListNode node = target->node;
    const int32_t id = target->ple_Id;
    SampleInfo* si = target->ple_SI;
    ProjektInfo* pi = target->ple_PI;
    ResetObjectName(target);
    std::memcpy(static_cast<void*>(target), source, sizeof *target);
    // The target stays where it is linked (a copy never takes over the
    // source's neighbours), keeps its own id unless it is a true clone,
    // and its source when asked.
    target->node = node;
    if (!(mask & 0x3000)) target->ple_Id = id;
    if (mask & 0x8000000) {
      target->ple_SI = si;
      target->ple_PI = pi;
    }
    target->ple_Kind = kEntryObject;
    target->ple_Changed = 0;
    target->ple_Name = target->ple_NameBuf;
    target->ple_NameBuf[0] = 0;
    SetObjectName(target, source->ple_Name != nullptr ? source->ple_Name : "");
    // Plug-in slots, filter graphs and video links belong to their object;
    // the other owned parts are copied below.
    target->ple_FilterGraph = nullptr;
    target->ple_Fade = nullptr;
    target->ple_Aux = nullptr;
    ListInit(&target->ple_Envelopes, &target->ple_EnvelopeCount);
    target->ple_PluginSlots = nullptr;
    target->ple_Effects = nullptr;
    target->ple_EffectCount = 0;
    target->objectEq = nullptr;
    target->objectDynamics = nullptr;
    target->ple_Video = nullptr;
    target->ple_Surround = nullptr;
    target->ple_Ext = nullptr;
  } else {
    target->ple_State = (target->ple_State & ~0x2500u) | (source->ple_State & 0x2500u);
  }
  target->ple_RefCount = 1;
  if (source->ple_Fade != nullptr && target->ple_Fade == nullptr) {
    auto* fade = static_cast<ObjectFadeRecord*>(
        MyGlobalAllocMemPtr(sizeof(ObjectFadeRecord), mem::kPoolMemory));
    if (fade != nullptr) {
      std::memcpy(fade, source->ple_Fade, sizeof *fade);
      target->ple_Fade = fade;
    }
  }
  if (source->ple_Surround != nullptr) {
    if (SurroundSetup* s = GetObjectSurroundSetup(target, 1)) CopySurroundSetupWords(s, *source->ple_Surround);
  }
  // The EQ and dynamics are the copy's own; a dynamics copy shares the
  // distortion curve by reference.
  if (source->objectEq == nullptr) {
    FreeObjectEq(target);
  } else if (ChannelEq* eq = GetOrCreateObjectEq(target)) {
    *eq = *source->objectEq;
  }
  if (target->objectDynamics != source->objectDynamics) {
    FreeObjectDynamics(target);
    if (source->objectDynamics != nullptr) (void)GetOrCreateObjectDynamics(target, 2, source->objectDynamics, project);
  }
  // The copy owns its chains, so freeing either object (a snapshot dropped,
  // an undo applied) never touches the other's. A chain that cannot be
  // copied fails the copy: an object without its effects would sound
  // different from the one it stands for.
  if (target->ple_Effects == nullptr && !CopyObjectAudioFX(source, target)) return 0;
  if (!(mask & 0x8000)) {
    CopyLanes(source, target, mask);
    CopyObjectExtension(source, target);
    if (!(mask & 0x3000)) {
      uint32_t keep = ~kStateTransient;
      if (!(mask & 0x10000)) keep &= ~0x3u;
      if (!(mask & 0x800)) keep &= ~0x200000u;
      target->ple_State = source->ple_State & keep;
    }
  }
  return 1;
}

PlayListEntry* CopyObject(const PlayListEntry* from) {
  if (from == nullptr) return nullptr;
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (o == nullptr) return nullptr;
  if (!CopyObjectProperties(nullptr, o, from, 0x3000 | 0x10000 | 0x800)) {
    FreePlayListEntry(o, 0);
    return nullptr;
  }
  if (o->ple_SI != nullptr && FindProjektOfSample(o->ple_SI) != nullptr) LockSample(o->ple_SI);
  return o;
}

namespace {

// The plain fields an object's copy must hold equal, in one list so that
// the comparison and the fingerprint read exactly the same ones.
#define RX_OBJECT_PLAIN_FIELDS(F)                                                                            \
  F(ple_Id) F(ple_SI) F(ple_PI) F(ple_SourceOffset) F(ple_SourceEnd) F(ple_StartZeit) F(ple_EndZeit)        \
  F(ple_SourceFrom) F(ple_SourceTo) F(ple_RangeLow) F(ple_RangeHigh) F(ple_Colour1) F(ple_Colour)            \
  F(ple_Flags) F(ple_Flags1) F(ple_Flags2) F(ple_FadeIn) F(ple_FadeOut) F(ple_Gain) F(ple_FadeShape[0])      \
  F(ple_FadeShape[1]) F(ple_Tag) F(ple_Crossfade) F(ple_Crossfade2) F(ple_Stretch) F(ple_Pan) F(ple_Width)   \
  F(ple_Group) F(ple_FadeInOffset) F(ple_FadeOutOffset) F(ple_OrigSourceStart) F(ple_OrigSourceEnd)          \
  F(ple_LoopStart) F(ple_LoopEnd) F(ple_LoopStartSamples) F(ple_LoopEndSamples) F(ple_Hotspot) F(ple_SavedGroup)  \
  F(ple_Formant) F(ple_AutomationSmoothing) F(ple_TempoPitchFlags)         \
  F(ple_HarmonizerVoices) F(ple_HarmonizerOffset) F(ple_OriginalTime) F(ple_TakeCreated) F(ple_RecordTrack)

// A field as its bits (floating-point fields compare by their bits, as
// SameBits says).
template <typename T>
uint64_t FieldBits(const T& v) {
  uint64_t bits = 0;
  static_assert(sizeof(T) <= sizeof bits);
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

uint64_t Fold(uint64_t h, uint64_t v) {
  v *= 0x9E3779B97F4A7C15ull;
  h ^= v ^ (v >> 29);
  h = (h << 27) | (h >> 37);
  return h * 0xFF51AFD7ED558CCDull + 0x165667B19E3779F9ull;
}

}  // namespace

bool ObjectsEqual(const PlayListEntry* a, const PlayListEntry* b) {
  if (a == nullptr || b == nullptr) return a == b;
#define RX_SAME(f) &&FieldBits(a->f) == FieldBits(b->f)
  const bool same = true RX_OBJECT_PLAIN_FIELDS(RX_SAME);
#undef RX_SAME
  if (!same) return false;
  const char* na = a->ple_Name != nullptr ? a->ple_Name : "";
  const char* nb = b->ple_Name != nullptr ? b->ple_Name : "";
  if (std::strcmp(na, nb) != 0) return false;
  // What the object owns counts too: a snapshot that shared an object whose
  // lanes, fades or chains changed since would bring back the old ones.
  return SameLanes(a, b) && SameExtension(a->ple_Ext, b->ple_Ext) &&
         SameRecord<ObjectFadeRecord>(a->ple_Fade, b->ple_Fade) &&
         SameSurroundWords(a->ple_Surround, b->ple_Surround) && SameChains(a, b) &&
         ObjectEqDiffers(a, b) == 0 && ObjectDynamicsDiffers(a->objectDynamics, b->objectDynamics) == 0;
}

// The fingerprint reads the object's bytes in two spans that hold every
// plain field the comparison reads (checked below), leaving out the links,
// the changed mark, the reference count and what the audio thread and the
// owners write (filter graph, state, owned records).
constexpr size_t kPrintA = offsetof(PlayListEntry, ple_Name);
constexpr size_t kPrintAEnd = offsetof(PlayListEntry, ple_FilterGraph);
constexpr size_t kPrintB = offsetof(PlayListEntry, ple_LoopStart);
constexpr size_t kPrintBEnd = (offsetof(PlayListEntry, ple_OriginalTime) + sizeof(int64_t) + 7) / 8 * 8;
static_assert(kPrintA % 8 == 0 && kPrintAEnd % 8 == 0 && kPrintB % 8 == 0);
static_assert(kPrintBEnd <= sizeof(PlayListEntry));
#define RX_IN_SPANS(f)                                                                                    \
  static_assert(offsetof(PlayListEntry, f) == offsetof(PlayListEntry, ple_Id) ||                          \
                    (offsetof(PlayListEntry, f) >= kPrintA && offsetof(PlayListEntry, f) < kPrintAEnd) || \
                    (offsetof(PlayListEntry, f) >= kPrintB && offsetof(PlayListEntry, f) < kPrintBEnd),   \
                "a compared field outside the fingerprint's spans");
RX_OBJECT_PLAIN_FIELDS(RX_IN_SPANS)
#undef RX_IN_SPANS

// Two words multiplied to 128 bits, the halves folded: one multiply for
// sixteen bytes.
inline uint64_t Mum(uint64_t a, uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

constexpr size_t kPrintAWords = (kPrintAEnd - kPrintA) / 8;
constexpr size_t kPrintBWords = (kPrintBEnd - kPrintB) / 8;
constexpr size_t kPrintWords = kPrintAWords + kPrintBWords + 1;  // the spans and the id
constexpr size_t kPrintPairs = (kPrintWords + 1) / 2;

// One key per word (splitmix64), fixed at compile time.
constexpr std::array<uint64_t, 2 * kPrintPairs> kPrintKeys = [] {
  std::array<uint64_t, 2 * kPrintPairs> keys{};
  uint64_t x = 0x243F6A8885A308D3ull;
  for (uint64_t& key : keys) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    key = z ^ (z >> 31);
  }
  return keys;
}();

// The spans' words in order: the first span, the second, the id.
inline uint64_t PrintWord(const PlayListEntry* o, size_t i) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(o);
  uint64_t v = 0;
  if (i < kPrintAWords) {
    std::memcpy(&v, bytes + kPrintA + 8 * i, 8);
  } else if (i < kPrintAWords + kPrintBWords) {
    std::memcpy(&v, bytes + kPrintB + 8 * (i - kPrintAWords), 8);
  } else if (i == kPrintWords - 1) {
    std::memcpy(&v, &o->ple_Id, sizeof o->ple_Id);
  }
  return v;
}

uint64_t MultipliedPrint(const PlayListEntry* o) {
  // Each pair with its own keys, the products summed: they do not wait on
  // each other.
  uint64_t h = 0;
#pragma GCC unroll 32
  for (size_t i = 0; i < kPrintPairs; ++i) {
    h += Mum(PrintWord(o, 2 * i) ^ kPrintKeys[2 * i], PrintWord(o, 2 * i + 1) ^ kPrintKeys[2 * i + 1]);
  }
  return h;
}

#if defined(__x86_64__)
// Three CRC-32C runs over every third word: a few bits changed anywhere in
// a run always change it, and the runs do not wait on each other.
__attribute__((target("sse4.2"))) uint64_t CrcPrint(const PlayListEntry* o) {
  uint64_t c[3] = {0x243F6A88u, 0x85A308D3u, 0x13198A2Eu};
#pragma GCC unroll 40
  for (size_t i = 0; i < kPrintWords; ++i) c[i % 3] = __builtin_ia32_crc32di(c[i % 3], PrintWord(o, i));
  return ((c[0] << 32) | c[1]) ^ (c[2] * 0x9E3779B97F4A7C15ull);
}
#endif

uint64_t ObjectFingerprint(const PlayListEntry* o) {
#if defined(__x86_64__)
  static const bool crc = platform::GetCpuInfo().sse42;
  uint64_t h = crc ? CrcPrint(o) : MultipliedPrint(o);
#else
  uint64_t h = MultipliedPrint(o);
#endif
  // A name in its own block is not in the spans.
  if (o->ple_Name != nullptr && o->ple_Name != o->ple_NameBuf) {
    for (const char* c = o->ple_Name; *c != 0; ++c) h = Fold(h, static_cast<unsigned char>(*c));
  }
  return h;
}

#undef RX_OBJECT_PLAIN_FIELDS

const PlayListEntry* ResolveEntry(const void* entry) {
  const auto* e = static_cast<const PlayListEntry*>(entry);
  if (e == nullptr) return nullptr;
  if (e->ple_Kind == kEntryUndoObject) return static_cast<const UndoPlayListEntry*>(entry)->ple_Object;
  return e->ple_Kind == kEntryObject ? e : nullptr;
}

int CopyTrackObjectsInRange(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                            int64_t from, int64_t to, uint32_t mask) {
  if (sourceTrack == nullptr || targetTrack == nullptr) return 0;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&sourceTrack->si_Objects); e;
       e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o == nullptr) return 0;  // a reference that points nowhere
    if (o->ple_EndZeit <= from || o->ple_StartZeit >= to) continue;
    if (CopyObjectIntoTrack(project, sourceTrack, targetTrack, o,
                            ListLastAs<PlayListEntry>(&targetTrack->si_Objects), from, to,
                            mask | 0x800) == nullptr) {
      return 0;
    }
  }
  return 1;
}

void FreeTrackObjects(SampleInfo* track) {
  ObjectListEdit edit;
  if (track == nullptr || track->si_Objects.first == nullptr) return;
  while (ListNode* n = ListRemHeadLocked(&track->si_Objects, &track->si_ObjectCount,
                                         kListIndexLists)) {
    const PlayListEntry* o = ResolveEntry(n);
    if (o != nullptr && o->ple_SI != nullptr && FindProjektOfSample(o->ple_SI) != nullptr) {
      UnLockSample(o->ple_SI);
    }
    FreePlayListEntry(n, 0);
  }
}

SampleInfo* NewTrackSample(ProjektInfo* project, const SampleInfo* model, int32_t /*index*/) {
  if (project == nullptr) return nullptr;
  // Arrangement tracks hold no samples of their own: the data lives in the
  // objects' sources, the track keeps a token sample of its format.
  SampleRequest req;
  req.frames = 10;
  req.bits = model != nullptr && model->si_Bits > 0 ? model->si_Bits : 16;
  req.flags = kSiRam | (model != nullptr ? model->si_Flags & (kSiStereo | kSiMono | kSiMonoTrack) : 0);
  req.rate = project->pi_Rate;
  SampleInfo* t = CreateSample(project, req, "", 1);
  if (t == nullptr) return nullptr;
  t->si_Level = 0;
  t->si_Rate = project->pi_Rate;
  SetDefaultTrackMixSettings(&t->si_MixSettings);
  // Its objects' fade-outs are heard, as on the tracks of a new arrangement.
  t->si_MixFlags |= kTrackShapedFadeOut;
  if (model != nullptr) {
    std::copy(std::begin(model->si_Views), std::end(model->si_Views), t->si_Views);
    // The section comes from the model; a new track shows at its default
    // height even beside a folded or minimised one.
    for (ViewMapping& v : t->si_Views) v.vm_LaneState = 0;
  }
  return t;
}

SampleInfo* CreateTrackLike(ProjektInfo* project, const SampleInfo* model) {
  SampleInfo* t = NewTrackSample(project, model, project != nullptr ? project->pi_Mode : 0);
  if (t == nullptr) return nullptr;
  if (model != nullptr) t->si_Created = model->si_Created;
  ListAddTail(&project->pi_Samples, &t->node, &project->pi_Mode, kListIndexLists);
  t->si_TrackNumber = project->pi_Mode;
  SetTrackName(project, t, project->pi_Mode - 1, 0, -1);
  return t;
}

uint16_t GetUnusedGroupId() {
  if (SysBase == nullptr) return 1;
  static std::vector<bool> used;
  used.assign(60000, false);
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p)) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject) continue;
        // A saved number comes back when its group is dissolved again.
        if (o->ple_Group < 60000) used[o->ple_Group] = true;
        if (o->ple_SavedGroup < 60000) used[o->ple_SavedGroup] = true;
      }
    }
  }
  for (uint16_t g = 1; g < 60000; ++g) {
    if (!used[g]) return g;
  }
  return 0;
}

int IsTrackFreeInRange(const ProjektInfo* arrangement, int32_t index, int64_t start, int64_t length,
                       SampleInfo** outTrack) {
  if (outTrack != nullptr) *outTrack = nullptr;
  if (arrangement == nullptr || arrangement->pi_Mode <= 0) return 0;
  index = std::clamp(index, 0, arrangement->pi_Mode - 1);
  SampleInfo* track = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  for (int32_t i = 0; i < index && track != nullptr; ++i) track = ListNextAs(track);
  if (outTrack != nullptr) *outTrack = track;
  if (track == nullptr || (track->si_MixFlags & kTrackMixFrozen) != 0) return 0;
  const int64_t end = start + length;
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&track->si_Objects); e; e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o != nullptr && o->ple_StartZeit < end && o->ple_EndZeit > start) return 0;
  }
  return 1;
}

// Curve kind 0 is the linear fade.
void ApplyDefaultFadeIn(PlayListEntry* object) {
  if (object != nullptr) object->ple_FadeShape[0] = 0;
}
void ApplyDefaultFadeOut(PlayListEntry* object) {
  if (object != nullptr) object->ple_FadeShape[1] = 0;
}

}  // namespace rx
