/*
 * Builds and looks up the records the surround panner works from: set-ups of tracks and objects,
 * their live blocks, and project speaker layouts. A set-up refers to its live block by a 32-bit
 * handle into a table of atomic pointers; the user-interface thread fills a block before storing
 * it there, so the playback thread can fetch it without a lock. Layouts sit in a second table
 * keyed by project serial. A track's set-up lies inside its mix settings, while an object's is
 * allocated on demand and must be freed together with its block. The geometry helpers keep no
 * state.
 */
#include "engine/mixing/surround_setup.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/mix_records.h"
#include "platform/dsp/eq_design.h"

namespace rx {

// A track's set-up is used in place inside the byte storage of its mix settings, so that storage
// must be aligned at least as strictly as the record.
static_assert(alignof(SurroundSetup) <= alignof(SurroundSetupStorage));

namespace {

constexpr double kPi = 3.14159265358979323846;

struct DefaultSpeaker {
  const char* name;
  int32_t x, y;
  PositionCode code;
  float angle;
  int32_t channel;
};

// The icon rows: with d = 70 / sqrt(3), the front row at 182 + d, the rear
// one at 484 - d, each cut to an integer (222 and 443).
int32_t FrontRow() { return static_cast<int32_t>(182.0 + 70.0 / std::sqrt(3.0)); }
int32_t RearRow() { return static_cast<int32_t>(484.0 - 70.0 / std::sqrt(3.0)); }

// The rear channel's band filter as made: the four cuts and the sections
// of their first design.
void PresetRearFilter(SurroundExtra* e) {
  const dsp::EqBandParams bands[4] = {
      {-20.0f, 10.0f, 0.1f, 0}, {-20.0f, 7000.0f, 3.0f, 0}, {-20.0f, 10000.0f, 0.3f, 0}, {-20.0f, 14000.0f, 0.3f, 0}};
  const float rows[4][3] = {{-0.999999f, 0.971907f, -1.9719f},
                            {-0.542547f, 0.514332f, -0.821596f},
                            {-0.14552f, 0.000074973f, -0.145531f},
                            {0.411286f, 0.0000016783f, 0.411286f}};
  // Word 0, 4 and 5 are the same in the four sections; only words 1 to 3 differ by band. The fill
  // clears whatever lies past them.
  for (int b = 0; b < 4; ++b) {
    e->bands[b] = bands[b];
    dsp::EqFilterSection& s = e->sections[b];
    std::fill(std::begin(s.w), std::end(s.w), 0.0f);
    s.w[0] = 0.55f;
    s.w[1] = rows[b][0];
    s.w[2] = rows[b][1];
    s.w[3] = rows[b][2];
    s.w[4] = 0.9090909f;
    s.w[5] = 0.0909091f;
  }
}

// The live blocks, named by handle (index + 1). Made and freed on the
// user-interface thread; the playback thread only loads a pointer.
constexpr uint32_t kMostExtras = 16384;
// An entry is null while its handle is free. Entry 0 belongs to handle 1, which leaves handle 0 to
// mean "no live block" in a zeroed set-up.
std::atomic<SurroundExtra*> g_extras[kMostExtras];
// Can reach 16384 after the last handle is given out; the search takes it modulo the table size
// and so goes on at entry 0.
uint32_t g_nextExtra = 0;  // where the search for a free handle starts

// The projects' layouts, by project serial. A project that is gone keeps
// its slot until the table is full; then the oldest slot is taken again.
constexpr int kLayoutSlots = 64;
// The serial is stored plus one, and readers may use the layout only after they have matched it.
struct LayoutSlot {
  std::atomic<uint64_t> serial{0};
  SpeakerLayout layout;
};
LayoutSlot g_layouts[kLayoutSlots];
int g_nextLayout = 0;

// Made on the first call, under the language's guard for local statics, and shared by the callers
// that have no layout of their own; hence const.
const SpeakerLayout& DefaultLayout() {
  static const SpeakerLayout layout = [] {
    SpeakerLayout l;
    InitSpeakerLayout(&l, nullptr);
    return l;
  }();
  return layout;
}

}  // namespace

// The placement new begins the record's life even when the memory was plain bytes, as in a track's
// mix settings. The handle of the live block becomes 0 here, so a block still held must be freed
// before the call.
void InitSurroundSetup(SurroundSetup* setup) {
  if (setup == nullptr) return;
  std::memset(static_cast<void*>(setup), 0, sizeof *setup);
  new (setup) SurroundSetup{};
  setup->fieldZoom = 2;
  // Point 0 stands in the middle and the others go outwards in pairs, 100 units a step, on one
  // row. Source, current and static positions start out equal.
  const int32_t xs[kSurroundSources] = {500, 400, 600, 300, 700};
  for (int i = 0; i < kSurroundSources; ++i) {
    setup->sourceX[i] = setup->currentX[i] = setup->staticX[i] = xs[i];
    setup->sourceY[i] = setup->currentY[i] = setup->staticY[i] = 220;
  }
  setup->fadeOffset = 1.0f;
  setup->fadeCurvePara = 68.0f;
  setup->fadeLength = 40;
  setup->reserved = 1;
  setup->showFlags = 1;
  setup->showNames = 1;
  setup->showSoundField = 1;
  std::fill(std::begin(setup->speakerLevel), std::end(setup->speakerLevel), 1.0f);
  setup->sourceMode = 5;
  setup->parallelVectorX = 200.0f;
  setup->centerLevel = 1.0f;
  setup->panLawLevel = 3.0f;
}

// Laid over the defaults of InitSurroundSetup, not a replacement for them: only these four fields
// are written. The ones that really differ from there are the panner mode (0 to 1) and the centre
// level (1 to 0).
void SetObjectSurroundDefaults(SurroundSetup* setup) {
  if (setup == nullptr) return;
  setup->pannerMode = 1;
  setup->sourceMode = 5;
  setup->centerLevel = 0.0f;
  setup->panLawLevel = 3.0f;
}

// Moves the source and static position of point 0 only; the current position and the other four
// points stay as they were.
void ApplySurroundStartSetup(SurroundSetup* setup) {
  if (setup == nullptr) return;
  setup->sourceX[0] = setup->staticX[0] = 500;
  setup->sourceY[0] = setup->staticY[0] = 533;
  setup->fadeOffset = 1.0f;
  setup->fadeCurvePara = 77.0f;
  setup->fadeLength = 48;
  setup->autoLength = 0;
  setup->sigmaConstFlag = 0;
}

void CopySurroundSetupWords(SurroundSetup* to, const SurroundSetup& from) {
  // Undo, paste and an object's copy land on records the mix may be
  // playing: published, so a block never pans by half of each.
  PublishSurroundSetup(to, from);
}

// The source must be a different record: the target is zeroed before the copy, so a layout passed
// as its own source would be lost.
void InitSpeakerLayout(SpeakerLayout* layout, const SpeakerLayout* source) {
  if (layout == nullptr) return;
  std::memset(layout, 0, sizeof *layout);
  if (source != nullptr) {
    std::memcpy(layout, source, sizeof *layout);
    return;
  }
  const int32_t front = FrontRow(), rear = RearRow();
  // The list order is not the channel order: the centre is speaker 4 but feeds channel 2, and the
  // left surround is speaker 2 but feeds channel 4. The LFE speaker stands last because LFE
  // speakers are counted after the main ones.
  const DefaultSpeaker speakers[6] = {
      {"Left", 220, front, MakePositionCode(-100, 100), -30.0f, 0},
      {"Right", 780, front, MakePositionCode(100, 100), 30.0f, 1},
      {"Left surround", 360, rear, MakePositionCode(-100, -100), -110.0f, 4},
      {"Right surround", 640, rear, MakePositionCode(100, -100), 110.0f, 5},
      {"Center", 500, front, MakePositionCode(0, 100), 0.0f, 2},
      {"Low Freq. Effect", 0, 0, kPositionLfe, 0.0f, 3},
  };
  layout->mainSpeakerCount = 5;
  layout->lfeSpeakerCount = 1;
  layout->lfeCutoff = 100;
  layout->lfeSlope = -6;
  layout->currentTrack = -1;
  layout->lfeLevel = 1.0f;
  layout->layoutFlags = 16;
  // The whole arrays get unit gain and the identity map, so entries past the six default speakers
  // are usable too; the next loop overwrites the map of the first six.
  for (int i = 0; i < kMaxSpeakers; ++i) {
    layout->speakerGain[i] = 1.0f;
    layout->channelOfSpeaker[i] = i;
  }
  for (int i = 0; i < 6; ++i) {
    const DefaultSpeaker& s = speakers[i];
    std::snprintf(layout->speakerName[i], sizeof layout->speakerName[i], "%s", s.name);
    layout->iconX[i] = s.x;
    layout->iconY[i] = s.y;
    layout->positionCode[i] = s.code;
    layout->angle[i] = s.angle;
    layout->channelOfSpeaker[i] = s.channel;
  }
  std::snprintf(layout->layoutName, sizeof layout->layoutName, "%s", "5_1 ITU");
}

int GetSpeakerCount(const SpeakerLayout* layout) {
  if (layout == nullptr) return 0;
  // Added in 64 bits so that two huge counts cannot overflow before the clamp.
  const int64_t n = static_cast<int64_t>(layout->mainSpeakerCount) + layout->lfeSpeakerCount;
  return static_cast<int>(std::clamp<int64_t>(n, 0, kMaxSpeakers));
}

int GetSpeakerChannel(const SpeakerLayout* layout, int i) {
  // A null layout counts 0 speakers, so it leaves here and is not dereferenced below.
  if (i < 0 || i >= GetSpeakerCount(layout)) return i;
  return layout->channelOfSpeaker[i];
}

// Searches the map backwards, from channel to speaker; with the default layout channel 2 gives
// speaker 4. The repair writes to the layout, over its first n entries, so the record must be a
// writable one.
int GetSpeakerOfChannel(SpeakerLayout* layout, int c) {
  const int n = GetSpeakerCount(layout);
  if (c < 0 || c >= n) return c;
  for (int i = 0; i < n; ++i) {
    if (layout->channelOfSpeaker[i] == c) return i;
  }
  // A map that leaves the channel unplayed is damaged: speaker i plays i.
  for (int i = 0; i < n; ++i) layout->channelOfSpeaker[i] = i;
  return c;
}

// With the default map 0 1 4 5 2 3 and five main speakers, going to 0 LFE speakers finds speaker 5
// at entry 3, closes the gap and notes 3 in the freed slot: 0 1 4 2 3 | 3. Going back to 1 reads
// that 3, shifts entries 3 and 4 down and puts speaker 5 there again, which restores the first
// map.
void SetLfeSpeakerCount(SpeakerLayout* layout, int count) {
  if (layout == nullptr) return;
  int32_t* map = layout->channelOfSpeaker;
  const int main = std::clamp(layout->mainSpeakerCount, 0, kMaxSpeakers);
  count = std::clamp(count, 0, kMaxSpeakers - main);
  // Main and LFE speakers together stay within 32, which keeps the indices below inside the map.
  int have = std::clamp(layout->lfeSpeakerCount, 0, kMaxSpeakers - main);
  while (have > count) {
    // The highest speaker goes first and comes back last, so that several removals are undone in
    // reverse order and the noted entries still fit.
    const int n = main + have, speaker = n - 1;
    const int* at = std::find(map, map + n, speaker);
    if (at != map + n) {
      const int entry = static_cast<int>(at - map);
      std::copy(map + entry + 1, map + n, map + entry);
      map[n - 1] = entry;
    }
    --have;
  }
  while (have < count) {
    const int speaker = main + have;
    ++have;
    // A list that names the speaker already keeps it where it is.
    if (std::find(map, map + speaker, speaker) != map + speaker) continue;
    int entry = map[speaker];
    // An entry equal to the speaker's own index is allowed: nothing is shifted then and the
    // speaker is appended.
    if (entry < 0 || entry > speaker) entry = speaker;
    std::copy_backward(map + entry, map + speaker, map + speaker + 1);
    map[entry] = speaker;
  }
  layout->lfeSpeakerCount = count;
}

namespace {
// The cast through a signed byte brings back the sign: MakePositionCode(-100, 100) is 0x649C,
// whose low byte 0x9C reads as -100.
int8_t XByte(PositionCode code) { return static_cast<int8_t>(code & 0xFF); }
int8_t YByte(PositionCode code) { return static_cast<int8_t>((code >> 8) & 0xFF); }
}  // namespace

// The mask selects a question and is not ANDed with the code, except for the LFE bit. The plain
// LFE code has both place bytes 0, so it also passes the "X == 0" and "Y == 0" tests; ask for the
// LFE bit first where that matters.
bool PositionTest(PositionCode code, uint32_t mask) {
  switch (mask) {
    case 0x0F: return XByte(code) > 0;
    case 0xF0: return XByte(code) < 0;
    case 0xFF: return XByte(code) == 0;
    case 0xF000: return YByte(code) > 0;
    case 0x0F00: return YByte(code) < 0;
    case 0xFF00: return YByte(code) == 0;
    case kPositionLfe: return (code & kPositionLfe) != 0;
    default: return false;
  }
}

// The three masks of an axis give the same signed value, whatever its sign: an X of -100 gives
// -1.0 for 0x0F as well as for 0xF0.
double PositionComponent(PositionCode code, uint32_t mask) {
  switch (mask) {
    case 0x0F:
    case 0xF0:
    case 0xFF: return XByte(code) * 0.01;
    case 0xF000:
    case 0x0F00:
    case 0xFF00: return YByte(code) * 0.01;
    default: return 0.0;
  }
}

// The arctangent covers only half a turn, so points below the centre (dy > 0) are turned by 180
// degrees towards their side: (1, -1) gives 45, (1, 1) gives -45 + 180 = 135 and (-1, 1) gives 45
// - 180 = -135. With dy = 0 the quotient is infinite and the result is 90 or -90. The zero vector
// gives 0.
float VectorAngle(double dx, double dy) {
  if (dx == 0.0) return dy > 0.0 ? 180.0f : 0.0f;
  const double a = std::atan(-dx / dy) * 180.0 / kPi;
  if (dy < 0.0) return static_cast<float>(a);
  return static_cast<float>(dx >= 0.0 ? a + 180.0 : a - 180.0);
}

// Uses the same angle sense as VectorAngle: 0 degrees at radius 100 gives (0, -100), 90 degrees
// gives (100, 0). Adding 0.5 before floor rounds to the nearest integer for negative values too,
// where a plain cast would cut towards zero.
FieldPoint PolarToPoint(double angleDegrees, double radius) {
  const double a = angleDegrees * kPi / 180.0;
  return {static_cast<int32_t>(std::floor(std::sin(a) * radius + 0.5)),
          static_cast<int32_t>(std::floor(0.5 - std::cos(a) * radius))};
}

double VectorLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

const char* GetPannerModeLetter(const SurroundSetup* setup) {
  if (setup == nullptr) return "";
  switch (setup->pannerMode) {
    case 1: return "P";
    case 2: return "A";
    case 3: return "X";
    default: return "";
  }
}

void FillSurroundExtra(SurroundExtra* extra, const SurroundSetup& setup) {
  if (extra == nullptr) return;
  std::memset(extra, 0, sizeof *extra);
  for (int i = 0; i < kSurroundSources; ++i) {
    extra->liveX[i] = setup.sourceX[i];
    extra->liveY[i] = setup.sourceY[i];
  }
  // The design rate stays 0 from the memset, which marks the preset sections as not yet designed
  // for a rate.
  PresetRearFilter(extra);
}

SurroundExtra* SurroundExtraOf(const SurroundSetup* setup) {
  if (setup == nullptr || setup->extra == 0 || setup->extra > kMostExtras) return nullptr;
  // Pairs with the release store in GetSurroundExtra: whoever sees the pointer also sees the
  // filled block.
  return g_extras[setup->extra - 1].load(std::memory_order_acquire);
}

SurroundExtra* GetSurroundExtra(SurroundSetup* setup, int create) {
  if (setup == nullptr) return nullptr;
  if (SurroundExtra* e = SurroundExtraOf(setup)) return e;
  setup->extra = 0;  // a handle that names nothing is let go
  if (create == 0) return nullptr;
  for (uint32_t k = 0; k < kMostExtras; ++k) {
    const uint32_t i = (g_nextExtra + k) % kMostExtras;
    // Relaxed is enough, since the table is changed only on the thread that runs this search.
    if (g_extras[i].load(std::memory_order_relaxed) != nullptr) continue;
    auto* e = AllocRecord<SurroundExtra>(mem::kWorkBuffer);
    if (e == nullptr) return nullptr;
    FillSurroundExtra(e, *setup);
    // Stored only after the block is filled; the other order would let the playback thread read an
    // unfinished one.
    g_extras[i].store(e, std::memory_order_release);
    g_nextExtra = i + 1;
    setup->extra = i + 1;
    return e;
  }
  return nullptr;
}

// The table entry is emptied before the memory goes, so later look-ups get null. A pointer fetched
// earlier must no longer be in use.
void FreeSurroundExtra(SurroundSetup* setup) {
  SurroundExtra* e = SurroundExtraOf(setup);
  if (e == nullptr) return;
  g_extras[setup->extra - 1].store(nullptr, std::memory_order_release);
  FreeRecord(e, mem::kWorkBuffer);
  setup->extra = 0;
}

SurroundSetup* GetObjectSurroundSetup(PlayListEntry* object, int create) {
  if (object == nullptr) return nullptr;
  if (object->ple_Surround == nullptr && create) {
    auto* s = AllocRecord<SurroundSetup>(mem::kWorkBuffer);
    if (s == nullptr) return nullptr;
    InitSurroundSetup(s);
    SetObjectSurroundDefaults(s);
    // Its live block now, so that the playback thread never makes one.
    (void)GetSurroundExtra(s, 1);
    // Set last, when the set-up is complete. It is handed out even if its live block could not be
    // made, so callers must still expect a null block.
    object->ple_Surround = s;
  }
  return object->ple_Surround;
}

void FreeObjectSurroundSetup(PlayListEntry* object) {
  if (object == nullptr || object->ple_Surround == nullptr) return;
  // The live block goes first, because its handle is stored in the set-up freed next.
  FreeSurroundExtra(object->ple_Surround);
  FreeRecord(object->ple_Surround, mem::kWorkBuffer);
  object->ple_Surround = nullptr;
}

SurroundSetup* GetTrackSurroundSetup(TrackMixSettings* settings) {
  if (settings == nullptr) return nullptr;
  // The storage is an array of bytes: the set-up lives in it.
  return std::launder(reinterpret_cast<SurroundSetup*>(settings->surround.bytes));
}

SurroundSetup* GetTrackSurroundSetup(SampleInfo* track) {
  if (track == nullptr) return nullptr;
  SurroundSetup* s = GetTrackSurroundSetup(&track->si_MixSettings);
  const int32_t flags = std::atomic_ref<int32_t>(s->editFlags).load(std::memory_order_relaxed);
  // Only the automation bit follows the track: edit flags 1 become 3 with automation on, and 3
  // becomes 1 with it off, so the recording bit survives.
  const int32_t want = (track->si_MixFlags & kTrackSurroundAutomation) != 0 ? flags | kSurroundAutomated
                                                                             : flags & ~kSurroundAutomated;
  // Asked for often, changed seldom: only a change is published.
  if (want != flags) EditSurroundSetup(s, [&](SurroundSetup& next) { next.editFlags = want; });
  return s;
}

void FreeTrackSurroundExtra(SampleInfo* track) {
  if (track == nullptr) return;
  FreeSurroundExtra(GetTrackSurroundSetup(&track->si_MixSettings));
}

SpeakerLayout* GetSpeakerLayout(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  const uint64_t serial = project->pi_Serial + 1;  // 0 marks a free slot
  for (LayoutSlot& slot : g_layouts) {
    if (slot.serial.load(std::memory_order_acquire) == serial) return &slot.layout;
  }
  // Slots are taken in turn without a look at who holds them. After 64 further projects have been
  // given layouts this slot is used again, so the returned pointer should not be kept for long.
  LayoutSlot& slot = g_layouts[g_nextLayout];
  g_nextLayout = (g_nextLayout + 1) % kLayoutSlots;
  // Taken from its old project first, so that no reader sees a mixed record.
  slot.serial.store(0, std::memory_order_release);
  InitSpeakerLayout(&slot.layout, nullptr);
  slot.serial.store(serial, std::memory_order_release);
  return &slot.layout;
}

const SpeakerLayout* FindSpeakerLayout(const ProjektInfo* project) {
  if (project == nullptr) return &DefaultLayout();
  for (const LayoutSlot& slot : g_layouts) {
    // Compared with the serial plus one, as GetSpeakerLayout stores it, so a free slot's 0 does
    // not match a project with serial 0.
    if (slot.serial.load(std::memory_order_acquire) == project->pi_Serial + 1) return &slot.layout;
  }
  return &DefaultLayout();
}

void SetTrackSurround(ProjektInfo* project, int trackIndex) {
  SampleInfo* track = GetTrackByIndex(project, trackIndex);
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  // A null track yields a null set-up, so this one test also guards the use of the track below.
  if (setup == nullptr) return;
  track->si_MixFlags |= kTrackSurround;
  (void)GetSurroundExtra(setup, 1);
}

int OpenSurroundPanner(ProjektInfo* project, SampleInfo* track) {
  if (project == nullptr || track == nullptr) return 0;
  // Noted even when no window hook is installed and the call returns 0.
  if (SpeakerLayout* layout = GetSpeakerLayout(project)) layout->currentTrack = track->si_TrackNumber;
  const SurroundPannerHooks& hooks = GetSurroundPannerHooks();
  return hooks.openPannerWindow != nullptr ? hooks.openPannerWindow(project, track) : 0;
}

}  // namespace rx
