#include "io/plugins/vst_destructive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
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
#include "io/plugins/filter_graph.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_log.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/scratch_channel_buffers.h"
#include "io/vst/vst_editor_window.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

std::unique_ptr<FilterGraph> g_destructiveGraph;

// Rounded and saturated: what a chain gives beyond full scale is clipped,
// never wrapped.
int16_t Rounded16(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
}

// The destructive graph set up for `project` and `channels`, made on
// first use; its filters stay from one use to the next. `floatBlocks`
// (-1: the engine's format) is the format of the blocks it renders: a
// render in float keeps a float project's precision and headroom through
// the chain, which a 16-bit chain would cut to 16 bits.
FilterGraph* GraphFor(const ProjektInfo* project, int32_t channels, int floatBlocks = -1) {
  GraphSetupInputs in = ProgramGraphSetupInputs(project);
  if (floatBlocks >= 0) in.floatEngine = floatBlocks != 0;
  GraphSetup setup = SetupGraphFormat(FilterGraphMode::kDestructive, GraphOwnerKind::kDestructive, in);
  setup.format.channels = std::clamp(channels, 1, 2);
  if (!g_destructiveGraph) {
    g_destructiveGraph =
        std::make_unique<FilterGraph>(FilterGraphMode::kDestructive, GraphOwnerKind::kDestructive, setup);
  }
  g_destructiveGraph->CheckFormat(setup);
  return g_destructiveGraph.get();
}

bool GraphHasFilters() { return g_destructiveGraph && g_destructiveGraph->FilterCount() > 0; }

// The chain as one effect of an offline chain: each block of the render
// goes through the destructive graph, read from and written back into the
// block, and the graph's sink runs the VST table.
class VstSlotTableEffect : public CAudioEffect {
 public:
  VstSlotTableEffect(PluginSlotTable* table, const TAFXStreamInfo* stream, const ProjektInfo* project)
      : CAudioEffect(0, 0x3, stream), table_(table), project_(project) {}
  ~VstSlotTableEffect() override {
    // The graph may have gone before the chain that held this effect.
    if (graph_ != nullptr && graph_ == g_destructiveGraph.get() && graph_->Mode() == FilterGraphMode::kDestructive) {
      graph_->Stop();
      graph_->SetReadContext({});
      graph_->SetWriteContext({});
      graph_->SetDestructiveChain(nullptr);
    }
  }
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    const uint8_t format = GetProcessingFormat();
    isFloat_ = (format & 1) != 0;
    channels_ = (format & 2) != 0 ? 2 : 1;
    const int32_t frameBytes = (isFloat_ ? 4 : 2) * channels_;
    if (bytes < frameBytes) return 0;
    if (graph_ == nullptr || graph_->Format().channels != channels_ || (graph_->Format().tag == 3) != isFloat_) {
      Connect();
    }
    block_ = buffer;
    frames_ = bytes / frameBytes;
    graph_->SetReadSpan(0, frames_);
    graph_->SetWritePosition(0);
    graph_->SetRenderBlocks(frames_, 8192);
    while (graph_->PushProjectBlock() == 0) {
    }
    return 0;
  }

 private:
  // The graph for this render, its contexts reading and writing the block
  // in hand (set once: a block only moves the positions).
  void Connect() {
    graph_ = GraphFor(project_, channels_, isFloat_ ? 1 : 0);
    graph_->SetMode(FilterGraphMode::kDestructive);
    graph_->SetDestructiveChain(&table_);
    graph_->SetPluginsBypassed(false);
    graph_->SetReadContext({[this](int64_t frame, float* out, int32_t n) { return Read(frame, out, n); }, 0, 0, 0});
    graph_->SetWriteContext({[this](int64_t frame, const float* in, int32_t n) { return Write(frame, in, n); }, 0});
    (void)graph_->Run();
  }
  // The project's scale of the graph: +-32768 for 16-bit sources, +-1
  // for float ones; the block's is +-32768 for 16-bit, +-1 for float.
  float ToProject() const {
    const bool projectFloat = graph_->Setup().sourceBits == 32;
    return isFloat_ == projectFloat ? 1.0f : projectFloat ? 1.0f / 32768.0f : 32768.0f;
  }
  int32_t Read(int64_t frame, float* out, int32_t n) {
    n = static_cast<int32_t>(std::clamp<int64_t>(frames_ - frame, 0, n));
    const int32_t values = n * channels_;
    const size_t at = static_cast<size_t>(frame) * static_cast<size_t>(channels_);
    const float f = ToProject();
    if (isFloat_) {
      const float* in = reinterpret_cast<const float*>(block_) + at;
      for (int32_t i = 0; i < values; ++i) out[i] = in[i] * f;
    } else {
      const int16_t* in = reinterpret_cast<const int16_t*>(block_) + at;
      for (int32_t i = 0; i < values; ++i) out[i] = static_cast<float>(in[i]) * f;
    }
    return n;
  }
  bool Write(int64_t frame, const float* in, int32_t n) {
    // What a chain gives beyond the block (a filter that gives more than
    // it took) has nowhere to go in it.
    n = static_cast<int32_t>(std::clamp<int64_t>(frames_ - frame, 0, n));
    const int32_t values = n * channels_;
    const size_t at = static_cast<size_t>(frame) * static_cast<size_t>(channels_);
    const float f = 1.0f / ToProject();
    if (isFloat_) {
      float* out = reinterpret_cast<float*>(block_) + at;
      for (int32_t i = 0; i < values; ++i) out[i] = in[i] * f;
    } else {
      int16_t* out = reinterpret_cast<int16_t*>(block_) + at;
      for (int32_t i = 0; i < values; ++i) out[i] = Rounded16(in[i] * f);
    }
    return true;
  }

  PluginSlotTable* table_;
  const ProjektInfo* project_;
  FilterGraph* graph_ = nullptr;
  uint8_t* block_ = nullptr;
  int32_t frames_ = 0;
  int32_t channels_ = 2;
  bool isFloat_ = false;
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
CAudioEffect** TableChain(PluginSlotTable* table, const ProjektInfo* project) {
  const int32_t rate = RateOf(project);
  effects::ReleaseCachedEffectChain(kVstDestructiveChainKey);
  CAudioEffect** slot = effects::GetCachedEffectChainSlot(kVstDestructiveChainKey, true, rate, 1, &kEmptyChainId);
  if (!slot || !*slot) return nullptr;
  TAFXStreamInfo stream;
  stream.sampleRate = rate;
  auto* effect = new VstSlotTableEffect(table, &stream, project);
  CAudioEffect* made = *slot;
  *slot = effect;
  made->Release();
  if (table != nullptr) RestartSlotTable(table, 0, rate, 0, 0);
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

// Both cursors to frame `frame` of the range.
void SeekTest(int64_t frame) {
  const int interleaved = g_test.second == nullptr ? g_test.channels : 1;
  (void)MovePointer(g_test.first, frame * interleaved);
  if (g_test.second != nullptr) (void)MovePointer(g_test.second, frame);
}

// Frames of the test range for the preview graph: the cursors read where
// the graph asks (it loops at the range's end), in the graph's scale.
int32_t ReadTest(int64_t frame, float* out, int32_t n) {
  TestPlay& t = g_test;
  if (t.first == nullptr) return 0;
  if (frame != t.at) {
    t.at = frame;
    SeekTest(frame);
  }
  n = static_cast<int32_t>(std::clamp<int64_t>(t.end - frame, 0, n));
  const float f = g_destructiveGraph && g_destructiveGraph->Setup().sourceBits == 32 ? 1.0f / 32768.0f : 1.0f;
  for (int32_t i = 0; i < n; ++i) {
    if (t.second != nullptr) {
      out[2 * i] = ReadVPointerSample16(t.first) * f;
      out[2 * i + 1] = ReadVPointerSample16(t.second) * f;
    } else {
      for (int c = 0; c < t.channels; ++c) out[t.channels * i + c] = ReadVPointerSample16(t.first) * f;
    }
  }
  t.at += n;
  return n;
}

// The longest output buffer the preview graph takes in one go (longer
// ones go in pieces of it).
int32_t g_previewFrames = 0;

void FreeTest() {
  // A buffer being filled from the cursors finishes first. One that does
  // not (a plug-in hung in its processing) may still read them: they are
  // then left as they are rather than the program hanging with it.
  PlayLockWithin lock(kPlugInWaitMs);
  if (!lock.Held()) return;
  if (g_destructiveGraph && g_destructiveGraph->Mode() == FilterGraphMode::kPreview) {
    g_destructiveGraph->Stop();
    g_destructiveGraph->SetReadContext({});
    g_destructiveGraph->SetDestructiveChain(nullptr);
    g_destructiveGraph->SetMode(FilterGraphMode::kDestructive);
  }
  if (g_test.first != nullptr) FreeVPointer(g_test.first, __FILE__, __LINE__);
  if (g_test.second != nullptr) FreeVPointer(g_test.second, __FILE__, __LINE__);
  g_test = TestPlay{};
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
  // The preview graph and its buffer are made here, before the play: the
  // playback thread only pushes and takes.
  FilterGraph* graph = GraphFor(project, t.channels);
  g_previewFrames = std::max(GetTransportSettings().realTimeBufferSize, 256);
  // The chain's scratch too: a block is never longer than the play buffer.
  if (g_destructiveTable != nullptr) (void)ReserveScratchChannelBuffers(g_previewFrames, 2);
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      FreeTest();
      return false;
    }
    graph->SetMode(FilterGraphMode::kPreview);
    graph->SetDestructiveChain(&g_destructiveTable);
    graph->SetPluginsBypassed(false);
    graph->SetReadContext({ReadTest, t.start, t.end, t.start});
    graph->ReservePreview(g_previewFrames);
    (void)graph->Run();
  }
  return true;
}

namespace {

// The processor of the plug-in kind: the range through the destructive
// chain, as the preview renders it.
int RunDestructiveChainOver(const FxRunArgs& a) {
  if (CountSlotTablePlugins(g_destructiveTable, 0) == 0 && !GraphHasFilters()) return 1;
  CAudioEffect** chain = TableChain(g_destructiveTable, a.source);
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
  if (!project || (CountSlotTablePlugins(table, 0) == 0 && !GraphHasFilters())) return 0;
  if (TableChain(table, project) == nullptr) return 0;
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
  FilterGraph* graph = g_destructiveGraph.get();
  if (graph == nullptr || graph->Mode() != FilterGraphMode::kPreview || graph->Format().channels != t.channels) {
    return 1;
  }
  auto* out = reinterpret_cast<int16_t*>(block);
  const int32_t frames = bytes / (2 * t.channels);
  // The range through the graph, looping at its end; the graph's buffer
  // was made for buffers of up to g_previewFrames.
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(frames - done, g_previewFrames);
    (void)graph->RenderPreviewBlock(out + static_cast<size_t>(done) * static_cast<size_t>(t.channels), n);
    done += n;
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
  if (g_destructiveTable != nullptr) RestartSlotTable(g_destructiveTable, 0, RateOf(wave), 0, 0);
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
  FreeTest();
  g_destructiveGraph.reset();
  if (g_destructiveTable != nullptr) {
    RemovePluginFromSlotTable(&g_destructiveTable, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
}

FilterGraph* DestructiveFilterGraph(const ProjektInfo* project) {
  const auto* first = project != nullptr ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  const auto* second = first != nullptr ? ListNextAs(first) : nullptr;
  const int32_t channels = first == nullptr ? 2 : (first->si_Channels == 1 && second != nullptr) ? 2 : first->si_Channels;
  return GraphFor(project, channels);
}

bool CheckDestructiveGraphFormat(ProjektInfo* project) {
  if (!g_destructiveGraph) return true;
  int64_t start = 0, end = 0;
  const ProjektInfo* wave = project != nullptr ? ListenedWave(project, &start, &end) : nullptr;
  const auto* first = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (first == nullptr) return false;
  int32_t tracks = 0;
  for (const SampleInfo* t = first; t != nullptr; t = ListNextAs(t)) ++tracks;
  return g_destructiveGraph->Setup().sourceBits == 8 * first->si_Width &&
         g_destructiveGraph->Format().channels == std::max<int32_t>(first->si_Channels, tracks);
}

int32_t GetDescratcherLatency(const FilterGraph* chain) {
  constexpr int kDefaultLatency = 14336;
  for (int32_t i = 0; chain != nullptr && i < chain->FilterCount(); ++i) {
    if (std::memcmp(chain->FindNode(i)->classId.classId, kDescratcherClassId, sizeof kDescratcherClassId) == 0) {
      return platform::GetProfileInt(platform::kProgramIni, "Factors", "AlgorithmixDescratcherLatency",
                                     kDefaultLatency);
    }
  }
  return 0;
}

int OpenDestructivePluginEditor(ProjektInfo* project) {
  if (project == nullptr) return 0;
  const std::string title = ProjectTitle(project);
  const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(project));
  LogTextInfo("\nBEGIN OFFLINE EDITING", id);
  // A chain kept from an earlier use is set up for the wave this edit
  // processes, its filters kept.
  if (g_destructiveGraph) {
    int64_t start = 0, end = 0;
    if (ProjektInfo* wave = ListenedWave(project, &start, &end)) (void)DestructiveFilterGraph(wave);
  }
  PluginChainOffline offline;
  offline.test = [project](HWND editor) {
    (void)ToggleDestructiveTestPlay(project, reinterpret_cast<uintptr_t>(editor));
  };
  offline.preview = [project](HWND) { (void)PreviewDestructivePlugins(project); };
  if (HasDestructEffectOptions()) offline.options = [] { (void)ShowDestructEffectOptions(); };
  // A wave view renders into the file it shows: it is never processed on
  // a copy.
  offline.offerCopy = !(project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) != 0);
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
  return CountSlotTablePlugins(g_destructiveTable, 0) > 0 || GraphHasFilters() ? 1 : 0;
}

int ApplyDestructivePlugins(ProjektInfo* project) {
  if (project == nullptr || (g_destructiveTable == nullptr && !GraphHasFilters())) return 0;
  const int done = ApplyVstSlotTableToRange(project, g_destructiveTable);
  // Off until the chain is used again: a kept chain holds no voices or
  // tails of this range into the next.
  if (g_destructiveTable != nullptr) (void)SuspendSlotTable(g_destructiveTable, true, true);
  return done;
}

}  // namespace rx
