#include "io/plugins/vst_destructive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "effects/framework/audio_effect.h"
#include "effects/services/cached_chains.h"
#include "effects/services/offline_object_render.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/storage/cursor.h"
#include "engine/core/play_lock_within.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_log.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/scratch_channel_buffers.h"
#include "io/vst/vst_editor_window.h"

namespace rx {

namespace {

// The slot table as one effect of an offline chain.
class VstSlotTableEffect : public CAudioEffect {
 public:
  VstSlotTableEffect(PluginSlotTable* table, const TAFXStreamInfo* stream)
      : CAudioEffect(0, 0x3, stream), table_(table) {}
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    const uint8_t format = GetProcessingFormat();
    const bool isFloat = format & 1;
    const bool stereo = format & 2;
    const int32_t frameBytes = (isFloat ? 4 : 2) * (stereo ? 2 : 1);
    if (bytes < frameBytes) return 0;
    uint32_t mode = 0;
    if (!isFloat) mode |= kSlotProcess16BitStereo;
    if (!stereo) mode |= kSlotProcessMonoFloat;
    for (const uint32_t group : {kSlotProcessPreFader, 0u}) {
      (void)ProcessPluginSlotTable(&table_, buffer, bytes / frameBytes, mode | group);
    }
    return 0;
  }

 private:
  PluginSlotTable* table_;
};

// The chain is made as an empty one (id 1) and then replaced by the table's
// effect, which the cache then holds.
constexpr int32_t kEmptyChainId = 1;

PluginSlotTable* g_destructiveTable = nullptr;

std::string ProjectTitle(const ProjektInfo* project) {
  return std::filesystem::path(project->pi_Name).filename().string();
}

int32_t RateOf(const ProjektInfo* project) { return project->pi_Rate > 0 ? project->pi_Rate : 44100; }

// The cached offline chain whose only effect runs `table`, its plug-ins
// restarted for `rate`; null when the chain cannot be made. The caller
// releases the key.
CAudioEffect** TableChain(PluginSlotTable* table, int32_t rate) {
  effects::ReleaseCachedEffectChain(kVstDestructiveChainKey);
  CAudioEffect** slot = effects::GetCachedEffectChainSlot(kVstDestructiveChainKey, true, rate, 1, &kEmptyChainId);
  if (!slot || !*slot) return nullptr;
  TAFXStreamInfo stream;
  stream.sampleRate = rate;
  auto* effect = new VstSlotTableEffect(table, &stream);
  CAudioEffect* made = *slot;
  *slot = effect;
  made->Release();
  RestartSlotTable(table, 0, rate, 0, 0);
  return slot;
}

// The wave project a listening plays and its frames [*start, *end): a
// wave project's marked range (all of it when nothing is marked); for a
// file's view the wave of the object under the range's start, the range
// taken into that wave's frames (all of the object when nothing of it is
// marked); for an arrangement the wave of its selected object, the
// arrangement's range over it. Null when there is no such wave.
ProjektInfo* ListenedWave(ProjektInfo* project, int64_t* start, int64_t* end) {
  int64_t l = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
  int64_t r = std::max(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
  ProjektInfo* wave = nullptr;
  if (project->pi_Kind == kProjektWave) {
    wave = project;
  } else if (project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) != 0) {
    SampleInfo* track = ListFirstAs<SampleInfo>(&project->pi_Samples);
    const PlayListEntry* object = nullptr;
    for (PlayListEntry* o = track ? ListFirstAs<PlayListEntry>(&track->si_Objects) : nullptr; o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject) continue;
      if (object == nullptr) object = o;
      if (o->ple_StartZeit <= l && l < o->ple_EndZeit) {
        object = o;
        break;
      }
    }
    if (object == nullptr || object->ple_PI == nullptr) return nullptr;
    wave = object->ple_PI;
    l = std::max(l, object->ple_StartZeit);
    r = std::min(r, object->ple_EndZeit);
    if (r <= l) {
      l = object->ple_StartZeit;
      r = object->ple_EndZeit;
    }
    const int64_t shift = object->ple_SourceOffset - object->ple_StartZeit;
    l += shift;
    r += shift;
  } else if (project->pi_Kind == kProjektVirtual) {
    PlayListEntry* object = nullptr;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && !object; t = ListNextAs(t))
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
        if ((o->ple_Flags & kObjectSelected) && o->ple_PI != nullptr) {
          object = o;
          break;
        }
    if (object == nullptr) return nullptr;
    wave = object->ple_PI;
    const RangeInfo kept = wave->pi_RangeInfo;
    SetPreviewRangeFromObject(wave, object, project);
    l = std::min(wave->pi_RangeInfo.ri_Left, wave->pi_RangeInfo.ri_Right);
    r = std::max(wave->pi_RangeInfo.ri_Left, wave->pi_RangeInfo.ri_Right);
    wave->pi_RangeInfo = kept;
  }
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return nullptr;
  l = std::clamp<int64_t>(l, 0, wave->pi_Length);
  r = std::clamp<int64_t>(r, 0, wave->pi_Length);
  if (l == r) {
    l = 0;
    r = wave->pi_Length;
  }
  *start = l;
  *end = r;
  return wave;
}

// Stops whatever plays: true when something did (a press then only stops).
bool StopWhatPlays() {
  int& state = PreviewPlayState();
  const bool playing = Playback().playing.load() != 0;
  if (playing) StopPlaybackUnits(1);
  state = 0;
  return playing;
}

// ---- the test playback -----------------------------------------------------------------

// Prepared on the user-interface thread before the unit starts and read by
// the playback thread while it plays; the cursors stay open between
// buffers, so that a buffer reads without making one.
struct TestPlay {
  ProjektInfo* project = nullptr;
  VPointer* first = nullptr;   // the first track: interleaved stereo, or mono
  VPointer* second = nullptr;  // the second of two mono tracks
  int channels = 0;            // of the output: 2 for two mono tracks
  int64_t start = 0, end = 0, at = 0;
};

TestPlay g_test;

void FreeTest() {
  // A buffer being filled from the cursors finishes first. One that does
  // not (a plug-in hung in its processing) may still read them: they are
  // then left as they are rather than the program hanging with it.
  PlayLockWithin lock(kPlugInWaitMs);
  if (!lock.Held()) return;
  if (g_test.first != nullptr) FreeVPointer(g_test.first, __FILE__, __LINE__);
  if (g_test.second != nullptr) FreeVPointer(g_test.second, __FILE__, __LINE__);
  g_test = TestPlay{};
}

int16_t Saturated(float v) { return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f)); }

// Both cursors to frame `frame` of the range.
void SeekTest(int64_t frame) {
  const int interleaved = g_test.second == nullptr ? g_test.channels : 1;
  (void)MovePointer(g_test.first, frame * interleaved);
  if (g_test.second != nullptr) (void)MovePointer(g_test.second, frame);
}

}  // namespace

bool PrepareDestructiveTestPlay(ProjektInfo* project) {
  FreeTest();
  if (project == nullptr) return false;
  int64_t start = 0, end = 0;
  project = ListenedWave(project, &start, &end);
  if (project == nullptr) return false;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return false;
  SampleInfo* second = ListNextAs(first);
  const bool twoMonos = first->si_Channels == 1 && second != nullptr && second->si_Channels == 1;
  TestPlay t;
  t.project = project;
  t.channels = twoMonos ? 2 : first->si_Channels == 2 ? 2 : 1;
  t.start = start;
  t.end = end;
  if (t.end <= t.start) return false;
  t.at = t.start;
  const int interleaved = twoMonos ? 1 : t.channels;
  t.first = CreateVPointerAuto(first, t.start * interleaved, 0, __FILE__, __LINE__, 0);
  if (twoMonos) t.second = CreateVPointerAuto(second, t.start, 0, __FILE__, __LINE__, 0);
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      if (t.first != nullptr) FreeVPointer(t.first, __FILE__, __LINE__);
      if (t.second != nullptr) FreeVPointer(t.second, __FILE__, __LINE__);
      return false;
    }
    g_test = t;
  }
  if (g_test.first == nullptr || (twoMonos && g_test.second == nullptr)) {
    FreeTest();
    return false;
  }
  return true;
}

namespace {

// The processor of the plug-in kind: the range through the destructive
// chain, as the preview renders it.
int RunDestructiveChainOver(const FxRunArgs& a) {
  if (g_destructiveTable == nullptr || CountSlotTablePlugins(g_destructiveTable, 0) == 0) return 1;
  CAudioEffect** chain = TableChain(g_destructiveTable, RateOf(a.source));
  if (chain == nullptr) return 0;
  const int done = effects::RenderRangeThroughChain(a.destination, a.source, *chain, a.start, a.end, a.write, 1.0);
  effects::ReleaseCachedEffectChain(kVstDestructiveChainKey);
  return done;
}

void InstallListening() {
  static bool done = false;
  if (done) return;
  done = true;
  SetUnitFillRoutine(kDestructiveTestPlayMode, FillDestructiveTestBlock);
  (void)SetFxProcessor(kFxPlugIn, RunDestructiveChainOver);
}

}  // namespace

int ApplyVstSlotTableToRange(ProjektInfo* project, PluginSlotTable* table) {
  if (!project || !table || CountSlotTablePlugins(table, 0) == 0) return 0;
  if (TableChain(table, RateOf(project)) == nullptr) return 0;
  // The editor's "Create Copy" box is the plug-in kind's bit: an object
  // edit with it clear changes the object's own file.
  SetFxChainOptionKind(kVstDestructiveChainKey, kFxPlugIn);
  const int done = ApplyEffectDestructive(project, kFxChain, 1, kVstDestructiveChainKey, 0, nullptr);
  effects::ReleaseCachedEffectChain(kVstDestructiveChainKey);
  return done;
}

int FillDestructiveTestBlock(AudioOutUnit* unit, uint8_t* block, int bytes) {
  if (block == nullptr || bytes <= 0) return 1;
  std::memset(block, 0, static_cast<size_t>(bytes));
  // Held over the reads as well: the test's cursors are let go of under
  // this lock, and the chain is changed under it.
  PlayLock lock;
  if (!lock.Held()) return 1;  // silence rather than the unprocessed range
  TestPlay& t = g_test;
  if (unit == nullptr || t.project == nullptr || unit->project != t.project || t.first == nullptr ||
      t.end <= t.start || unit->channels != t.channels) {
    return 1;
  }
  auto* out = reinterpret_cast<int16_t*>(block);
  const int32_t frames = bytes / (2 * t.channels);
  for (int32_t i = 0; i < frames; ++i) {
    if (t.at >= t.end) {
      // The range plays again from its start.
      t.at = t.start;
      SeekTest(t.at);
    }
    if (t.second != nullptr) {
      out[2 * i] = Saturated(ReadVPointerSample16(t.first));
      out[2 * i + 1] = Saturated(ReadVPointerSample16(t.second));
    } else {
      for (int c = 0; c < t.channels; ++c) out[t.channels * i + c] = Saturated(ReadVPointerSample16(t.first));
    }
    ++t.at;
  }
  const uint32_t mode = kSlotProcess16BitStereo | (t.channels == 1 ? kSlotProcessMonoFloat : 0u);
  for (const uint32_t group : {kSlotProcessPreFader, 0u}) {
    (void)ProcessPluginSlotTable(&g_destructiveTable, block, frames, mode | group);
  }
  unit->renderPosition += frames;
  return 1;
}

int ToggleDestructiveTestPlay(ProjektInfo* project, uintptr_t owner) {
  if (project == nullptr) return 0;
  InstallListening();
  if (StopWhatPlays()) return 0;
  if (!PrepareDestructiveTestPlay(project)) return 0;
  ProjektInfo* wave = g_test.project;
  if (g_destructiveTable != nullptr) {
    (void)ReserveScratchChannelBuffers(GetTransportSettings().realTimeBufferSize, 2);
    RestartSlotTable(g_destructiveTable, 0, RateOf(wave), 0, 0);
  }
  return StartPreviewPlay(wave, reinterpret_cast<void*>(owner), kDestructiveTestPlayMode, g_test.channels);
}

int PreviewDestructivePlugins(ProjektInfo* project) {
  if (project == nullptr) return 0;
  InstallListening();
  if (StopWhatPlays()) return 0;
  int64_t start = 0, end = 0;
  ProjektInfo* wave = ListenedWave(project, &start, &end);
  if (wave == nullptr) return 0;
  // The wave's own mark is given back: the preview renders the span the
  // render would take, from its start.
  const RangeInfo marked = wave->pi_RangeInfo;
  wave->pi_RangeInfo.ri_Left = start;
  wave->pi_RangeInfo.ri_Right = end;
  if (g_destructiveTable != nullptr) RestartSlotTable(g_destructiveTable, 0, RateOf(wave), 0, 0);
  const int playing = StartEffectPreview(wave, kFxPlugIn, nullptr);
  wave->pi_RangeInfo = marked;
  return playing;
}

void StopDestructiveListening() {
  (void)StopWhatPlays();
  FreeTest();
}

PluginSlotTable** DestructivePluginTable() { return &g_destructiveTable; }

void FreeDestructivePluginTable() {
  if (g_destructiveTable != nullptr) {
    RemovePluginFromSlotTable(&g_destructiveTable, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
}

int OpenDestructivePluginEditor(ProjektInfo* project) {
  if (project == nullptr) return 0;
  const std::string title = ProjectTitle(project);
  const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(project));
  LogTextInfo("\nBEGIN OFFLINE EDITING", id);
  PluginChainOffline offline;
  offline.test = [project](HWND editor) {
    (void)ToggleDestructiveTestPlay(project, reinterpret_cast<uintptr_t>(editor));
  };
  offline.preview = [project](HWND) { (void)PreviewDestructivePlugins(project); };
  if (HasDestructEffectOptions()) offline.options = [] { (void)ShowDestructEffectOptions(); };
  // A multitrack project that keeps its objects' material in place is
  // never processed on a copy.
  offline.offerCopy = !(project->pi_Kind == kProjektVirtual && (project->pi_FileFlags & 0x4000000u) != 0);
  offline.createCopy = (EffectUndoOptionBits() & kFxOptionPlugIns) != 0;
  offline.crossfade = (EffectCrossfadeOptionBits() & kFxOptionPlugIns) != 0;
  // No post chain: every plug-in of the chain is listed under one header
  // and runs in table order.
  const int answer = RunPluginChainEditor(&g_destructiveTable, false, "DirectX / VST Plug-Ins " + title,
                                          " - \"" + title + "\"", nullptr, &offline);
  // What the editor started playing ends with it: the render that follows
  // must not share the chain with a play.
  StopDestructiveListening();
  // The plug-ins' windows belong to the editor: the render that follows
  // runs without them, and a later edit opens them again.
  if (g_destructiveTable != nullptr) {
    for (VSTPlugin* p : g_destructiveTable->slots) {
      if (p != nullptr) CloseVstEditor(p);
    }
  }
  if (answer != IDOK) {
    LogTextInfo("END OFFLINE DIALOG VIA CANCEL", id);
    LogText("\n");
    return 0;
  }
  auto put = [](uint32_t& word, bool on) { word = on ? (word | kFxOptionPlugIns) : (word & ~kFxOptionPlugIns); };
  put(EffectUndoOptionBits(), offline.createCopy);
  put(EffectCrossfadeOptionBits(), offline.crossfade);
  LogTextInfo("END OFFLINE DIALOG VIA OK", id);
  LogText("\n");
  return CountSlotTablePlugins(g_destructiveTable, 0) > 0 ? 1 : 0;
}

int ApplyDestructivePlugins(ProjektInfo* project) {
  if (project == nullptr || g_destructiveTable == nullptr) return 0;
  const int done = ApplyVstSlotTableToRange(project, g_destructiveTable);
  // Off until the chain is used again: a kept chain holds no voices or
  // tails of this range into the next.
  (void)SuspendSlotTable(g_destructiveTable, true, true);
  return done;
}

}  // namespace rx
