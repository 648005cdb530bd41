/*
 * Carries audio through a chain of plug-in filters for playback, rendering and preview. In
 * realtime mode the caller's block is copied into a sample, handed from link to link and written
 * back in place by the sink. In the other two modes blocks are pulled from a read callback and end
 * in a write callback or in the preview buffer. A new format or a changed chain goes through
 * Reconnect, which rebuilds the links and drops filters that do not fit. Hold and ReleaseHold
 * bracket such changes, and Run starts the stream again at time zero.
 */
#include "io/plugins/filter_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/core/runtime.h"
#include "engine/diskcache/cache_settings.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "io/plugins/plugin_slot_processing.h"
#include "platform/ui/dlg/resources.h"

namespace rx {

namespace {

// A delivery through a chain whose connections were taken down.
constexpr int32_t kNotConnected = static_cast<int32_t>(0x80040209);
// Bits of the option word. The first folds the stereo host block to one channel for the filters;
// the second makes that fold take the left channel alone, and the right half of the host block
// then keeps its unprocessed audio.
constexpr uint32_t kMonoBit = 0x1;
constexpr uint32_t kLeftOnlyBit = 0x2;
// Bytes of a stored record besides the filters' own data, and for each.
constexpr int64_t kRecordBase = 140;
constexpr int64_t kRecordPerFilter = 204;
constexpr UINT kNotQualifiedString = 2447;
constexpr int32_t kNegativeOptionFrames = 1024;
constexpr int32_t kRenderBlockFrames = 8192;
constexpr uint32_t kFlags3PluginsWhileScrubbing = 0x80;
// The 16-bit scale to +-1 and back; both are powers of two, so the scaling itself adds no rounding
// error.
constexpr float kToUnit = 1.0f / 32768.0f;
constexpr float kToSixteen = 32768.0f;
// Pushes a preview output buffer may take before the chain counts as dry
// (a chain that keeps all it gets must not hold the playback thread).
constexpr int kPreviewPushLimit = 64;

constexpr const char* kReleaseFailed = "DX Plugin Instance release failed";
constexpr int kReleaseFailureLogEvery = 100;

// A filter that outlives its release is noted in the crash log: the first
// time with the log's header, then once in a hundred, with the count.
void NoteFilterRelease(const AudioTransform& filter) {
  // One count for all graphs of the program: lines are written at failures 1, 100, 200 and so on,
  // whichever graphs they came from.
  static int failures = 0;
  if (!filter.StillReferenced()) return;
  ++failures;
  if (failures == 1) {
    (void)AppendCrashLog(kReleaseFailed, 1);
  } else if (failures % kReleaseFailureLogEvery == 0) {
    char line[96];
    std::snprintf(line, sizeof line, "%s, Counter %d", kReleaseFailed, failures);
    (void)AppendCrashLog(line, 0);
  }
}

// Cuts to the 16-bit range, then drops the fraction: 40000 gives 32767, -1.7 gives -1. NaN has to
// leave first, because clamp would hand it back and casting it to an integer is undefined.
int16_t Saturated16(float v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

// Room for twice the frames in stereo plus one frame more: 1024 frames take 16392 bytes as floats
// (8 a frame) and 8196 as 16-bit values (4 a frame).
int32_t RealtimeBufferBytes(bool isFloat, int32_t frames) { return isFloat ? frames * 16 + 8 : frames * 8 + 4; }
// 8192 stereo frames, the block length of RenderRange, plus one frame.
int32_t DestructiveBufferBytes(bool isFloat) { return isFloat ? 65544 : 32772; }

// Replaces only the first "%s" and copies the rest as it stands, so a percent sign in a plug-in's
// name is never read as a format. A pattern without "%s" comes back unchanged.
std::string WithName(const char* pattern, const std::string& name) {
  std::string out;
  const char* at = std::strstr(pattern, "%s");
  if (at == nullptr) return pattern;
  out.assign(pattern, at);
  out += name;
  out += at + 2;
  return out;
}

// "%s\n\nthese Plug-In is not qualified for audio !\nIt was removed." of
// the string table, else the texts the program falls back to.
std::string TypeConflictText(const std::string& name, bool atSink) {
  std::string pattern;
  if (ui::dlg::LoadStringResource(kNotQualifiedString, &pattern)) return WithName(pattern.c_str(), name);
  if (atSink) return WithName("%sType conflict! The causing Plug-In will be removed!", name);
  return WithName("Type conflict! The causing Plug-In(s)\n   %s,...\nwill be removed!", name);
}

}  // namespace

// The end of the chain, which hands what arrives back to its graph. It keeps the graph's bare
// address, so the graph must stay where it was built.
class FilterGraph::Sink : public SampleReceiver {
 public:
  explicit Sink(FilterGraph* graph) : graph_(graph) {}
  int32_t Receive(MediaSample& sample) override { return graph_->SinkReceive(sample); }

 private:
  FilterGraph* graph_;
};

// Ties one filter to the receiver of its output. Both pointers are bare: the links have to be
// cleared before a filter they name is freed, which is why removal and reconnecting begin with
// that.
class FilterGraph::Link : public SampleReceiver {
 public:
  Link(AudioTransform* filter, SampleReceiver* next) : filter_(filter), next_(next) {}
  int32_t Receive(MediaSample& sample) override { return filter_->Receive(sample, *next_); }

 private:
  AudioTransform* filter_;
  SampleReceiver* next_;
};

// A positive option is an upper limit, a negative one stands for a limit of 1024, zero sets none.
// With a play buffer of 2048 frames the options 512, -1 and 0 give 512, 1024 and 2048; a smaller
// play buffer always wins.
int32_t LimitGraphBufferFrames(int32_t playFrames, int32_t maxOption) {
  if (maxOption > 0) return std::min(maxOption, playFrames);
  if (maxOption < 0) return std::min(kNegativeOptionFrames, playFrames);
  return playFrames;
}

// Derives the chain's format from the program's values without touching a graph, so callers can
// compare the answer with what a graph has now. Tag 3 is float and 1 is 16-bit; a rate of zero or
// less becomes 44100, and the buffer has at least one frame.
GraphSetup SetupGraphFormat(FilterGraphMode mode, GraphOwnerKind owner, const GraphSetupInputs& in) {
  GraphSetup s;
  s.bufferFrames = std::max(LimitGraphBufferFrames(in.playFrames, in.maxOption), 1);
  s.format.tag = in.floatEngine ? 3 : 1;
  s.format.rate = in.rate > 0 ? in.rate : 44100;
  const int32_t sampleChannels = std::clamp(in.sampleChannels, 1, 2);
  if (mode == FilterGraphMode::kRealtime) {
    // Only the chains of a track or an object follow the sample's channel count; those of other
    // owners get stereo.
    const bool ownChannels = owner == GraphOwnerKind::kTrack || owner == GraphOwnerKind::kObject;
    s.format.channels = ownChannels ? sampleChannels : 2;
    s.bufferBytes = RealtimeBufferBytes(in.floatEngine, s.bufferFrames);
  } else {
    s.format.channels = in.twoMonos ? 2 : sampleChannels;
    s.sourceBits = 8 * in.sampleBytes;
    // Set when project and chain count in different scales: values of up to 2 bytes in a float
    // engine, or 4-byte values in a 16-bit one. PushProjectBlock then rescales on the way in and
    // SinkDestructive on the way out.
    s.crossWidth = (in.sampleBytes <= 2 && in.floatEngine) || (in.sampleBytes == 4 && !in.floatEngine);
    s.bufferBytes = DestructiveBufferBytes(in.floatEngine);
  }
  return s;
}

// Gathers what SetupGraphFormat needs. Without an open project, or with one that has no samples,
// the values not yet filled in keep their defaults.
GraphSetupInputs ProgramGraphSetupInputs(const ProjektInfo* project) {
  GraphSetupInputs in;
  in.playFrames = GetPlayBufferSize();
  in.maxOption = GetPluginBufferSettings().directXMaxBufferSize;
  in.floatEngine = ProgramProcessesInFloat();
  // A graph may outlive the project it follows (a copy in the mixer's
  // clipboard does): a project no longer open is not read.
  if (project == nullptr || (IsValidVip(project) == 0 && IsValidPhysicalPI(project) == 0)) return in;
  in.rate = project->pi_Rate;
  const auto* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return in;
  in.sampleChannels = first->si_Channels;
  in.sampleBytes = first->si_Width;
  // Two mono samples at the head of the list count as one stereo pair; later samples are not
  // looked at.
  const auto* second = ListNextAs(first);
  in.twoMonos = first->si_Channels == 1 && second != nullptr && second->si_Channels == 1;
  return in;
}

// While scrubbing, chains work only at normal speed unless the flag allows any. The sign is
// dropped, so -1.0 passes like 1.0, while 0.5 does not.
bool GraphsProcessWhilePlaying() {
  if ((GetTransportSettings().flags3 & kFlags3PluginsWhileScrubbing) != 0) return true;
  if (IsScrubActive(2) == 0) return true;
  const double speed = std::fabs(GetPlaySpeed());
  return speed > 0.99999 && speed < 1.00001;
}

namespace {

// The setup for a graph made from a bare format: the project's width is taken to be the chain's
// own, and crossWidth is left at its default.
GraphSetup SetupOf(FilterGraphMode mode, const GraphFormat& format, int32_t bufferFrames) {
  GraphSetup s;
  s.format = format;
  s.bufferFrames = std::max(bufferFrames, 1);
  const bool isFloat = format.tag == 3;
  s.bufferBytes = mode == FilterGraphMode::kRealtime ? RealtimeBufferBytes(isFloat, s.bufferFrames)
                                                     : DestructiveBufferBytes(isFloat);
  s.sourceBits = format.Bits();
  return s;
}

}  // namespace

FilterGraph::FilterGraph(FilterGraphMode mode, GraphOwnerKind owner, const GraphFormat& format, int32_t bufferFrames)
    : FilterGraph(mode, owner, SetupOf(mode, format, bufferFrames)) {}

// Reinitialise replaces the placeholder sizes 1 and 0. No Reconnect is needed, since a chain
// without links delivers straight to the sink.
FilterGraph::FilterGraph(FilterGraphMode mode, GraphOwnerKind owner, const GraphSetup& setup)
    : mode_(mode), owner_(owner), format_(setup.format), bufferFrames_(1), bufferBytes_(0), sink_(new Sink(this)) {
  Reinitialise(setup);
  connected_ = true;  // the source straight into the sink
}

// Sets sizes and buffers but leaves filters and links alone, so a caller with filters in the chain
// must reconnect afterwards. For 1024 float frames the buffer size is 16392 bytes, the sample
// buffer 32784 bytes and the sink block 16392 values, enough even if all those bytes were 16-bit
// values.
void FilterGraph::Reinitialise(const GraphSetup& setup) {
  setup_ = setup;
  format_ = setup.format;
  bufferFrames_ = std::max(setup.bufferFrames, 1);
  bufferBytes_ = setup.bufferBytes > 0 ? setup.bufferBytes : SetupOf(mode_, format_, bufferFrames_).bufferBytes;
  // Every block is cut to the buffer's length, so one sample always fits.
  sampleBuffer_.assign(2 * static_cast<size_t>(bufferBytes_), 0);
  // The sink's float block holds every value of the largest sample.
  sinkBlock_.assign(sampleBuffer_.size() / 2, 0.0f);
  SetHostBuffer(nullptr, bufferBytes_);
}

// Does nothing while the setup is unchanged, so it can be called at every start. Otherwise the
// graph is stopped, rebuilt and reconnected, which may drop filters that refuse the new format;
// running it again is left to the caller.
void FilterGraph::CheckFormat(const GraphSetup& setup) {
  // The stored frame count has a floor of 1. The new one gets the same floor before the
  // comparison, or a setup of 0 frames would force a rebuild at each call.
  if (setup.format.tag == format_.tag && setup.format.channels == format_.channels &&
      setup.format.rate == format_.rate && std::max(setup.bufferFrames, 1) == bufferFrames_ &&
      setup.crossWidth == setup_.crossWidth && setup.sourceBits == setup_.sourceBits) {
    return;
  }
  if (running_) Stop();
  Reinitialise(setup);
  (void)Reconnect(false);
}

// From here on StartForPlay and Hold read the program's settings again. The project pointer is
// kept for that and checked for being open each time before it is read.
void FilterGraph::FollowProgramSetup(const ProjektInfo* project) {
  followsProgram_ = true;
  project_ = project;
  CheckFormat(SetupGraphFormat(mode_, owner_, ProgramGraphSetupInputs(project_)));
}

void FilterGraph::StartForPlay() {
  if (held_) return;
  // Has to come before the run, because a changed format stops the graph.
  if (followsProgram_) CheckFormat(SetupGraphFormat(mode_, owner_, ProgramGraphSetupInputs(project_)));
  // Run now, an object's graph would stop those of the objects before it
  // on its track; its object's first block runs it instead.
  if (owner_ == GraphOwnerKind::kObject) return;
  if (!running_) (void)Run();
}

// The links go first because they point into the filters; the filters are then released from the
// last to the first.
FilterGraph::~FilterGraph() {
  running_ = false;
  links_.clear();
  while (!nodes_.empty()) {
    std::unique_ptr<PInNode> node = std::move(nodes_.back());
    nodes_.pop_back();
    ReleaseNode(std::move(node));
  }
}

// The node is destroyed first, so that what it holds no longer counts. The filter is asked about
// remaining references while it still exists, and only then deleted.
void FilterGraph::ReleaseNode(std::unique_ptr<PInNode> node) {
  if (!node) return;
  std::unique_ptr<AudioTransform> filter = std::move(node->filter);
  node.reset();
  if (!filter) return;
  NoteFilterRelease(*filter);
  filter.reset();
}

void FilterGraph::Message(const std::string& text) {
  if (onMessage) onMessage(text);
}

// The format the filters negotiate, which in mono processing has one channel. The stored format
// keeps the host's channel count, which the block sizes depend on.
GraphFormat FilterGraph::ChainFormat() const {
  GraphFormat f = format_;
  if (IsMono()) f.channels = 1;
  return f;
}

// The mono bit changes only together with a reconnection, as the filters must accept the new
// channel count. Mono asked of a chain that is not stereo is ignored.
void FilterGraph::SetOptions(uint32_t word) {
  const bool mono = (word & kMonoBit) != 0;
  if (mono != IsMono() && (!mono || format_.channels == 2)) {
    options_ = (options_ & ~kMonoBit) | (mono ? kMonoBit : 0u);
    // The media type follows; the chain is connected again with it.
    (void)Reconnect(false);
  }
  // All other bits are taken from the word, the mono bit from what was settled above: word 3 on a
  // one-channel chain with no options set gives 2.
  options_ = (word & ~kMonoBit) | (options_ & kMonoBit);
}

// Takes the chain out of work so that it can be changed. Holds do not nest: a second one answers
// 1, and a single ReleaseHold ends them all. Blocks sent in the meantime come back unprocessed,
// since PushHostBlock refuses while the graph is not running.
int32_t FilterGraph::Hold() {
  if (held_) return 1;
  if (running_) {
    Stop();
    wasRunning_ = true;
  }
  if (followsProgram_) CheckFormat(SetupGraphFormat(mode_, owner_, ProgramGraphSetupInputs(project_)));
  held_ = true;
  return 0;
}

int32_t FilterGraph::ReleaseHold() {
  if (!held_) return 1;
  if (wasRunning_) {
    // Cleared before Run, which refuses to start as long as it is set.
    wasRunning_ = false;
    // A rendering chain is not restarted: PushProjectBlock sends the blocks of a stopped graph
    // straight to the sink.
    if (mode_ != FilterGraphMode::kDestructive) {
      held_ = false;
      (void)Run();
    }
    // What a preview collected came through the chain as it was.
    if (mode_ == FilterGraphMode::kPreview) previewFill_ = 0;
  }
  held_ = false;
  return 0;
}

// Starts the stream at time zero and, in realtime mode, sends the primer at once. It answers 1
// only while a hold keeps a graph that was running.
int32_t FilterGraph::Run() {
  if (wasRunning_) return 1;
  if (owner_ == GraphOwnerKind::kObject && ownerObject_ != nullptr) StopEarlierObjectGraphs();
  // Must be set before the primer is pushed, because PushHostBlock turns away blocks of a stopped
  // graph.
  running_ = true;
  streamTime_ = 0;
  blockCounter_ = 0;
  if (mode_ == FilterGraphMode::kRealtime) {
    checkCounter_ = 0;
    received_ = 0;
    expected_ = 0;
    pushState_ = 0;
    streamTime_ = 0;
    // The primer is one buffer long unless a start size is set: 1024 frames make 8192 bytes in
    // float and 4096 in 16 bits. There is no host block, so nothing is written back.
    const int32_t startBytes =
        startBufferSize_ > 0 ? startBufferSize_ : bufferFrames_ * (format_.tag == 3 ? 8 : 4);
    SetHostBuffer(nullptr, startBytes);
    (void)PushHostBlock();
  }
  return 0;
}

void FilterGraph::StopEarlierObjectGraphs() {
  const PlaybackGlobals& g = Playback();
  // Outside playback, preloading and bouncing the object graphs are left alone.
  if (g.playing.load() == 0 && g.preload.load() == 0 && g.bounceState.load() == 0) return;
  ProjektInfo* project = GetPlaybackProject();
  if (project == nullptr) return;
  // The owner is found on its track before it is read: an object that has
  // gone is only compared.
  SampleInfo* track = nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && track == nullptr;
       t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e != nullptr; e = ListNextAs(e)) {
      if (e == ownerObject_) {
        track = t;
        break;
      }
    }
  }
  if (track == nullptr) return;
  const int64_t start = ownerObject_->ple_StartZeit;
  for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&track->si_Objects); e != nullptr; e = ListNextAs(e)) {
    if (e == ownerObject_ || e->ple_Kind != kEntryObject || e->ple_FilterGraph == nullptr) continue;
    // Only objects that end at or before this one's start are stopped. With a start of 1000, one
    // ending at 1000 stops, while one ending at 1001 overlaps and keeps its graph running.
    if (e->ple_EndZeit > start) continue;
    auto* other = static_cast<FilterGraph*>(e->ple_FilterGraph);
    if (other != this && other->IsRunning()) other->Stop();
  }
}

// The links stay, so a later Run needs no Reconnect. Dropping the host pointer keeps the sink from
// writing into a block that belongs to the caller.
void FilterGraph::Stop() {
  running_ = false;
  if (mode_ == FilterGraphMode::kRealtime) SetHostBuffer(nullptr, bufferBytes_);
}

void FilterGraph::SetHostBuffer(uint8_t* block, int32_t bytes) {
  host_ = block;
  hostBytes_ = bytes;
}

// Length of a stereo host block in units of 100 ns, rounded down to whole milliseconds. At 44100
// Hz, 8192 bytes of stereo float run at 352800 bytes a second: 23.2 ms become 23, or 230000 units.
int64_t FilterGraph::DurationOf(int32_t hostBytes) const {
  // The host block stays stereo in mono processing.
  const int64_t byteRate = IsMono() ? int64_t{format_.Bits()} * format_.rate / 4
                                    : int64_t{format_.Bits()} * format_.channels * format_.rate / 8;
  if (byteRate <= 0) return 0;
  return int64_t{hostBytes} * 1000 / byteRate * 10000;
}

// The push state is 3 while a block is on its way, 1 once it came back in the expected length and
// 2 when the length differed. If several samples come back for one push, the last decides.
void FilterGraph::ExpectBlock(int32_t bytes) {
  expected_ = bytes;
  pushState_ = 3;
}

void FilterGraph::ReceivedBlock(int32_t bytes) {
  pushState_ = bytes == expected_ ? 1 : 2;
  ++received_;
}

// Counts the pushes that came back in another length or not at all. A message can fall only when
// the count stands at 1, so the first such push passes quietly, the second may be told and later
// ones stay silent.
void FilterGraph::CheckRealtimeSuitability() {
  if (pushState_ == 1) return;
  if (pushState_ == 3 && checkCounter_ == 1) Message("Used Plug-Ins do not support synced operation!");
  if (pushState_ == 2 && checkCounter_ == 1 && received_ > 1) {
    Message("Used Plug-Ins are not suitable for realtime processing!");
  }
  // Once a run for each message.
  if (pushState_ == 2 || pushState_ == 3) ++checkCounter_;
}

// The negative answer of an unconnected chain makes the pushing side set its stream time back to
// zero. Without links the source feeds the sink directly.
int32_t FilterGraph::DeliverFromSource(MediaSample& sample) {
  if (!connected_) return kNotConnected;
  if (links_.empty()) return sink_->Receive(sample);
  return links_.front()->Receive(sample);
}

// Sends the current host block, or the primer when the stream time is zero. The result lands in
// the same host block, because the sink writes there during the delivery.
int32_t FilterGraph::PushHostBlock() {
  if (!running_) return 1;
  MediaSample sample;
  sample.data = sampleBuffer_.data();
  sample.size = static_cast<int32_t>(sampleBuffer_.size());
  const bool mono = IsMono();
  const bool realtime = mode_ == FilterGraphMode::kRealtime;
  if (streamTime_ != 0) {
    if (host_ != nullptr && realtime) {
      if (mono) {
        const bool leftOnly = (options_ & kLeftOnlyBit) != 0;
        if (format_.tag == 3) {
          // A stereo float frame of the host takes 8 bytes and a mono value of the sample 4; the
          // smaller frame count bounds the loop, so neither buffer is overrun.
          const int32_t frames = std::min(hostBytes_ / 8, sample.size / 4);
          const auto* in = reinterpret_cast<const float*>(host_);
          auto* out = reinterpret_cast<float*>(sample.data);
          for (int32_t i = 0; i < frames; ++i) out[i] = leftOnly ? in[2 * i] : in[2 * i] * 0.5f + in[2 * i + 1] * 0.5f;
        } else {
          const int32_t frames = std::min(hostBytes_ / 4, sample.size / 2);
          const auto* in = reinterpret_cast<const int16_t*>(host_);
          auto* out = reinterpret_cast<int16_t*>(sample.data);
          for (int32_t i = 0; i < frames; ++i) {
            // Each side is halved before the addition, which keeps the sum in range: 32767 and
            // 32767 give 16383 + 16383 = 32766.
            out[i] = leftOnly ? in[2 * i] : static_cast<int16_t>((in[2 * i] >> 1) + (in[2 * i + 1] >> 1));
          }
        }
      } else {
        std::memcpy(sample.data, host_, static_cast<size_t>(std::min(sample.size, hostBytes_)));
      }
    }
    const int64_t duration = DurationOf(hostBytes_);
    sample.start = streamTime_;
    sample.end = streamTime_ + duration;
    streamTime_ = sample.end;
    sample.syncPoint = true;
    sample.actual = mono ? hostBytes_ / 2 : hostBytes_;
    const int32_t expected = std::min(hostBytes_, sample.size);
    // Noted before the delivery, since the sink compares the length from inside it. In mono the
    // chain returns half the bytes: 4096 for a host block of 8192.
    ExpectBlock(mono ? (expected & ~1) / 2 : expected);
  } else {
    // The primer: silence that fills the plug-ins' own buffers, so that
    // what follows comes back in step with the blocks.
    sample.discontinuity = true;
    sample.syncPoint = true;
    const int32_t startBytes =
        startBufferSize_ > 0 ? startBufferSize_ : bufferFrames_ * (format_.tag == 3 ? 8 : 4);
    sample.actual = std::min(hostBytes_, startBytes);
    std::memset(sample.data, 0, static_cast<size_t>(sample.size));
    ExpectBlock(sample.actual);
    // Moves the time off zero, which is how the next push knows that it carries audio.
    streamTime_ += DurationOf(hostBytes_);
  }
  const int32_t result = DeliverFromSource(sample);
  if (result < 0) {
    streamTime_ = 0;  // the next push is a primer again
    return result;
  }
  if (received_ == 0 && host_ != nullptr) {
    // The plug-ins still hold the audio: this block plays as silence.
    std::memset(host_, 0, static_cast<size_t>(hostBytes_));
  }
  // A block silenced above is not held against the plug-ins: while their buffers are still
  // filling, nothing can have come back.
  if (!(host_ != nullptr && realtime && received_ == 0)) CheckRealtimeSuitability();
  return 0;
}

// Receives what the last filter gives. An empty sample is not counted as an arrival; the modes
// other than realtime go to SinkDestructive.
int32_t FilterGraph::SinkReceive(MediaSample& sample) {
  const int32_t len = sample.actual;
  if (len <= 0) return 0;
  if (mode_ != FilterGraphMode::kRealtime) return SinkDestructive(sample);
  if (sample.end == 0) {
    // The primer on its way out: counted, never heard.
    ReceivedBlock(len);
    return 0;
  }
  if (host_ == nullptr || sample.data == nullptr) return 0;
  if (IsMono()) {
    const bool leftOnly = (options_ & kLeftOnlyBit) != 0;
    if (format_.tag == 3) {
      const int32_t frames = std::min(len / 4, hostBytes_ / 8);
      const auto* in = reinterpret_cast<const float*>(sample.data);
      auto* out = reinterpret_cast<float*>(host_);
      for (int32_t i = 0; i < frames; ++i) {
        out[2 * i] = in[i];
        // With the left channel alone, the right one is not written and keeps the host's own
        // audio.
        if (!leftOnly) out[2 * i + 1] = in[i];
      }
    } else {
      const int32_t frames = std::min(len / 2, hostBytes_ / 4);
      const auto* in = reinterpret_cast<const int16_t*>(sample.data);
      auto* out = reinterpret_cast<int16_t*>(host_);
      for (int32_t i = 0; i < frames; ++i) {
        out[2 * i] = in[i];
        if (!leftOnly) out[2 * i + 1] = in[i];
      }
    }
  } else if (received_ > 0 || len >= hostBytes_) {
    std::memcpy(host_, sample.data, static_cast<size_t>(std::min(len, hostBytes_)));
  } else {
    // The first sample back, shorter than the block: it ends where the
    // block ends, after the silence the plug-ins took in.
    std::memset(host_, 0, static_cast<size_t>(hostBytes_ - len));
    std::memcpy(host_ + (hostBytes_ - len), sample.data, static_cast<size_t>(len));
  }
  // Counted after the copy, because the branch above tells the first arrival by a count that is
  // still zero.
  ReceivedBlock(len);
  return 0;
}

// Cuts the block into pieces of at most one graph buffer, each handled in place. With 1024 float
// frames the limit is 8192 bytes, so 20000 bytes go as 8192, 8192 and 3616.
void FilterGraph::PushBlockThroughGraph(uint8_t* block, int32_t bytes) {
  if (block == nullptr || bytes <= 0) return;
  const int32_t limit = bufferFrames_ * (format_.tag == 3 ? 8 : 4);
  for (int32_t done = 0; done < bytes; done += limit) {
    SetHostBuffer(block + done, std::min(limit, bytes - done));
    (void)PushHostBlock();
  }
}

void FilterGraph::SendBlockToGraph(uint8_t* block, int32_t bytes) {
  if (bytes == 0 || block == nullptr) return;
  if (!GraphsProcessWhilePlaying()) return;
  // A graph that did not start at play start passes the block as it is:
  // running it here would connect and report on the mixing thread.
  if (running_ || held_) PushBlockThroughGraph(block, bytes);
}

// An object's graph is started by its first block. True means the block was handed to the chain,
// even if a hold left it unprocessed.
bool FilterGraph::SendObjectBlockToGraph(PlayListEntry* object, uint8_t* block, int32_t bytes) {
  if (bytes <= 0 || block == nullptr) return false;
  if (!GraphsProcessWhilePlaying()) return false;
  if (!running_ && !held_) {
    // Set before Run, which needs the object to find the earlier ones on its track.
    ownerObject_ = object;
    if (Run() != 0) return false;
  }
  PushBlockThroughGraph(block, bytes);
  return true;
}

// ---- destructive modes ------------------------------------------------------------------

void FilterGraph::SetRenderBlocks(int64_t frames, int32_t blockFrames) {
  // Whole blocks plus one for the rest: 20000 frames in blocks of 8192 give 3. An exact multiple
  // also gets the extra one, and the push then ends on the empty range.
  blockFrames_ = std::max(blockFrames, 1);
  const int64_t blocks = std::max<int64_t>(frames, 0) / blockFrames_ + 1;
  blocks_ = static_cast<int32_t>(std::min<int64_t>(blocks, INT32_MAX));
}

// Reads one block from the project, converts it in the sample buffer and sends it on. 0 means go
// on and 1 the end of the range; through the chain, its own result is passed back.
int32_t FilterGraph::PushProjectBlock() {
  if (mode_ == FilterGraphMode::kRealtime || !read_.read) return 1;
  if (mode_ == FilterGraphMode::kDestructive && ++blockCounter_ > blocks_) {
    blockCounter_ = 0;
    return 1;  // the end of the rendering
  }
  const int32_t channels = std::max(format_.channels, 1);
  // Counted in floats even for a 16-bit chain, since the read callback delivers floats into this
  // buffer.
  const int32_t capacity = static_cast<int32_t>(sampleBuffer_.size() / (4 * static_cast<size_t>(channels)));
  const int64_t remaining = read_.end - read_.position;
  if (remaining <= 0) {
    blockCounter_ = 0;
    return 1;
  }
  const int32_t wanted = static_cast<int32_t>(std::min<int64_t>({remaining, blockFrames_, capacity}));
  auto* values = reinterpret_cast<float*>(sampleBuffer_.data());
  const int32_t count = std::clamp(read_.read(read_.position, values, wanted), 0, wanted);
  read_.position += count;
  if (mode_ == FilterGraphMode::kPreview && remaining <= blockFrames_) {
    read_.position = read_.loopStart;  // the preview loops over the range
  }
  const int32_t n = count * channels;
  if (format_.tag == 3) {
    if (setup_.crossWidth) {
      for (int32_t i = 0; i < n; ++i) values[i] *= kToUnit;
    }
  } else {
    // Clipped, not wrapped: a float project louder than full scale.
    auto* out = reinterpret_cast<int16_t*>(sampleBuffer_.data());
    const float factor = setup_.crossWidth ? kToSixteen : 1.0f;
    // Converted in place from the front: value i is written at byte 2i but read from byte 4i, so
    // no value is overwritten before it is read.
    for (int32_t i = 0; i < n; ++i) out[i] = Saturated16(values[i] * factor);
  }
  MediaSample sample;
  sample.data = sampleBuffer_.data();
  sample.size = static_cast<int32_t>(sampleBuffer_.size());
  sample.discontinuity = streamTime_ == 0;
  const int64_t byteRate = int64_t{format_.Bits()} * channels * format_.rate / 8;
  const int64_t blockBytes = int64_t{blockFrames_} * format_.BlockAlign();
  // The time advances by the nominal block, also for a short last one, in whole milliseconds: 8192
  // stereo float frames at 44100 Hz count as 185 ms.
  const int64_t ms = byteRate > 0 ? blockBytes * 1000 / byteRate : 0;
  sample.start = streamTime_;
  sample.end = streamTime_ + ms * 10000;
  streamTime_ = sample.end;
  sample.syncPoint = true;
  sample.actual = count * format_.BlockAlign();
  // A stopped or bypassed graph skips the filters, but its blocks still reach the output.
  if (!running_ || bypassed_) return sink_->Receive(sample) < 0 ? 1 : 0;
  const int32_t result = DeliverFromSource(sample);
  if (result < 0) streamTime_ = 0;
  return result;
}

// Turns the sample into floats, runs the plug-in slots over it and brings it to the project's
// scale. A preview without a reserved buffer drops the block.
int32_t FilterGraph::SinkDestructive(MediaSample& sample) {
  if (mode_ == FilterGraphMode::kPreview && preview_.empty()) return 0;
  const int32_t channels = std::max(format_.channels, 1);
  const bool sixteen = format_.tag != 3;
  const int32_t values = std::min<int32_t>(sample.actual / (sixteen ? 2 : 4), static_cast<int32_t>(sinkBlock_.size()));
  const bool chain = vstChain_ != nullptr && *vstChain_ != nullptr;
  float before = 1.0f;
  float after = 1.0f;
  float* block = sinkBlock_.data();
  // The slots work at +-1. For a 16-bit chain and project, 16384 becomes 0.5 before them and 16384
  // after; without slots both steps are left out. Where the widths differ, only one of the two
  // steps is needed.
  if (sixteen) {
    if (setup_.crossWidth) {
      before = kToUnit;
    } else if (chain) {
      before = kToUnit;
      after = kToSixteen;
    }
    const auto* in = reinterpret_cast<const int16_t*>(sample.data);
    for (int32_t i = 0; i < values; ++i) block[i] = static_cast<float>(in[i]);
  } else {
    std::memcpy(block, sample.data, static_cast<size_t>(values) * sizeof(float));
    if (setup_.crossWidth) after = kToSixteen;
  }
  if (before < 0.9f) {
    for (int32_t i = 0; i < values; ++i) block[i] *= before;
  }
  const int32_t frames = values / channels;
  if (chain && !bypassed_ && frames > 0) {
    const uint32_t mode = channels == 1 ? kSlotProcessMonoFloat : 0u;
    // Two passes over the same block, the pre-fader slots first, so the others work on their
    // result.
    for (const uint32_t group : {kSlotProcessPreFader, 0u}) {
      (void)ProcessPluginSlotTable(vstChain_, block, frames, mode | group);
    }
  }
  if (after > 1.1f) {
    for (int32_t i = 0; i < values; ++i) block[i] *= after;
  }
  if (mode_ == FilterGraphMode::kPreview) {
    AppendPreview(block, frames * channels);
    return 0;
  }
  // Without a write callback the block is dropped and counts as delivered.
  if (!write_.write) return 0;
  if (!write_.write(write_.position, block, frames)) {
    writeFailed_ = true;
    return 1;  // the block is dropped, the render aborts
  }
  // Moves on only after a successful write, so the position is always the end of what was stored.
  write_.position += frames;
  return 0;
}

// Renders from the read position to the end of the range, after which the graph is stopped. A
// failed write or a cancellation gives 0, as does a graph of another mode; cancellation is asked
// for after each delivered block.
int32_t FilterGraph::RenderRange(const std::function<bool()>& cancelled) {
  if (mode_ != FilterGraphMode::kDestructive) return 0;
  SetRenderBlocks(read_.end - read_.position, kRenderBlockFrames);
  writeFailed_ = false;
  (void)Run();
  int32_t done = 1;
  for (;;) {
    const int32_t result = PushProjectBlock();
    // Looked at before the result, since a refused write may not show there: a block sent straight
    // to the sink turns the sink's 1 into 0.
    if (writeFailed_) {
      done = 0;
      break;
    }
    if (result != 0) break;
    if (cancelled && cancelled()) {
      done = 0;
      break;
    }
  }
  Stop();
  return done;
}

// Must be called before RenderPreviewBlock, which otherwise gives silence. 1024 stereo frames with
// a sink block of 32772 values reserve 4096 + 32772 = 36868 values.
void FilterGraph::ReservePreview(int32_t frames) {
  const size_t channels = static_cast<size_t>(std::max(format_.channels, 1));
  // Two output buffers and the largest sample the chain can give at once.
  preview_.assign(2 * static_cast<size_t>(std::max(frames, 1)) * channels + sinkBlock_.size(), 0.0f);
  previewFill_ = 0;
}

// Whatever exceeds the free room is cut off; the buffer does not grow.
void FilterGraph::AppendPreview(const float* values, int32_t count) {
  const int32_t room = static_cast<int32_t>(preview_.size()) - previewFill_;
  const int32_t n = std::clamp(count, 0, room);
  std::memcpy(preview_.data() + previewFill_, values, static_cast<size_t>(n) * sizeof(float));
  previewFill_ += n;
}

// Fills one output buffer and answers 1, or 0 when the chain ran dry or cannot be used; the part
// without audio is silence.
int32_t FilterGraph::RenderPreviewBlock(int16_t* out, int32_t frames) {
  const int32_t channels = std::max(format_.channels, 1);
  if (out == nullptr || frames <= 0) return 0;
  const int32_t wanted = frames * channels;
  const bool usable = mode_ == FilterGraphMode::kPreview && running_ && !preview_.empty() &&
                      wanted <= static_cast<int32_t>(preview_.size()) - static_cast<int32_t>(sinkBlock_.size());
  int32_t result = usable ? 1 : 0;
  if (usable) {
    blockFrames_ = frames;
    for (int pushes = 0; previewFill_ < wanted; ++pushes) {
      if (pushes >= kPreviewPushLimit || PushProjectBlock() != 0) {
        result = 0;
        break;
      }
    }
  }
  // Out of a running preview what is held is stale: the buffer is silent.
  if (!usable) previewFill_ = 0;
  const int32_t n = std::min(previewFill_, wanted);
  // The project's scale to 16 bits: a float project is at +-1.
  const float factor = setup_.sourceBits == 32 ? kToSixteen : 1.0f;
  for (int32_t i = 0; i < n; ++i) out[i] = Saturated16(preview_[static_cast<size_t>(i)] * factor);
  // With 3000 values held and 2048 wanted nothing is cleared here, and the other 952 move to the
  // front for the next call.
  std::memset(out + n, 0, static_cast<size_t>(wanted - n) * sizeof(int16_t));
  // The rest waits for the next buffer, in the same preallocated buffer.
  std::memmove(preview_.data(), preview_.data() + n, static_cast<size_t>(previewFill_ - n) * sizeof(float));
  previewFill_ -= n;
  return result;
}

// ---- the chain ------------------------------------------------------------------------

const PInNode* FilterGraph::FindNode(int32_t position) const {
  if (position < 0 || position >= FilterCount()) return nullptr;
  return nodes_[static_cast<size_t>(position)].get();
}

// A node's position must equal its index, so each change to the node list is followed by this.
void FilterGraph::Renumber() {
  for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->position = static_cast<int32_t>(i);
}

int32_t FilterGraph::AddFilter(int32_t after, const TransformFactory& make, bool monoRetry) {
  return AddNode(after, make, monoRetry, nullptr);
}

int32_t FilterGraph::AddFilterWithState(int32_t after, const TransformFactory& make,
                                        const std::vector<uint8_t>& state) {
  return AddNode(after, make, false, &state);
}

// Adds a filter behind position `after`, or at the front for -1, and connects the chain. An
// unknown position gives 1, except in an empty chain, where it does not matter. The factory is
// called again for a second attempt, because the refused filter is gone by then.
int32_t FilterGraph::AddNode(int32_t after, const TransformFactory& make, bool monoRetry,
                             const std::vector<uint8_t>* state) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<AudioTransform> filter = make ? make() : nullptr;
    if (!filter) return 1;
    // Loaded before the chain is connected, so the filter is asked about formats with its stored
    // settings in place.
    if (state != nullptr) filter->LoadState(*state);
    if (!nodes_.empty() && after != -1 && FindNode(after) == nullptr) return 1;
    auto node = std::make_unique<PInNode>();
    node->name = filter->Name();
    node->classId = filter->ClassId();
    node->filter = std::move(filter);
    node->make = make;
    node->slot = after + 1;
    // While one filter is heard alone, a new one joins bypassed.
    if (solo_ == 2) node->mode = PluginNodeMode::kBypassed;
    recordLength_ += kRecordPerFilter + node->persistedLength;
    const size_t at = after == -1 ? 0 : FindNode(after) != nullptr ? static_cast<size_t>(after) + 1 : nodes_.size();
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
    Renumber();
    // With a mono retry to come, the refusal is not shown to the user; the second attempt runs
    // with the retry off and does report it.
    const int32_t result = Reconnect(monoRetry);
    if (monoRetry && result == kTypeNotAccepted && !IsMono() && format_.channels == 2) {
      // The filter that did not take stereo was taken out: once more, on
      // the chain's mono sum.
      SetOptions(options_ | kMonoBit);
      monoRetry = false;
      continue;
    }
    return result;
  }
  return 1;
}

// Without `reconnect` the chain stays unconnected and deliveries fail until Reconnect is called,
// so several filters can go with one connection at the end.
int32_t FilterGraph::RemoveFilter(int32_t position, bool reconnect) {
  if (FindNode(position) == nullptr) return kNoSuchNode;
  const size_t at = static_cast<size_t>(position);
  recordLength_ -= kRecordPerFilter + nodes_[at]->persistedLength;
  // Solo ends with the filter that was heard alone; the others keep their bypass.
  if (nodes_[at]->mode == PluginNodeMode::kSolo) solo_ = 1;
  // Its connections go with it: the chain passes nothing until connected
  // again.
  links_.clear();
  connected_ = false;
  std::unique_ptr<PInNode> node = std::move(nodes_[at]);
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(at));
  ReleaseNode(std::move(node));
  Renumber();
  if (reconnect) (void)Reconnect(false);
  return 0;
}

// Builds the chain anew from the node list and removes each filter that does not fit the format. 0
// means none had to go. With `quiet` a refused filter brings no message, and the answer is
// kTypeNotAccepted instead of 1.
int32_t FilterGraph::Reconnect(bool quiet) {
  links_.clear();
  connected_ = false;
  const GraphFormat format = ChainFormat();
  int32_t result = 0;
  bool told = false;
  // The connected filters, in chain order.
  std::vector<PInNode*> path;
  auto gives = [&format](const PInNode* from) { return from == nullptr || from->filter->GivesOutput(format); };
  for (size_t i = 0; i < nodes_.size();) {
    PInNode* node = nodes_[i].get();
    node->connected = false;
    if (node->mode == PluginNodeMode::kBypassed) {
      ++i;  // passed by, unconnected
      continue;
    }
    // Both neighbours must agree. The one before is the last connected filter, not the last in the
    // list: with B bypassed in A, B, C, it is A that has to feed C.
    if (gives(path.empty() ? nullptr : path.back()) && node->filter->TakesInput(format)) {
      node->connected = true;
      path.push_back(node);
      ++i;
      continue;
    }
    // The type conflict: the filter that does not fit leaves the chain.
    if (!told && !quiet) Message(TypeConflictText(node->name, false));
    told = true;
    result = quiet ? kTypeNotAccepted : 1;
    if (node->mode == PluginNodeMode::kSolo) solo_ = 1;
    recordLength_ -= kRecordPerFilter + node->persistedLength;
    std::unique_ptr<PInNode> gone = std::move(nodes_[i]);
    // The index stays, since the next filter has moved to this place.
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
    ReleaseNode(std::move(gone));
  }
  // Into the sink; a last filter that cannot feed it goes, until one can.
  int emptyTries = 0;
  while (!gives(path.empty() ? nullptr : path.back())) {
    result = 1;
    Message(TypeConflictText("", true));
    if (path.empty()) {
      if (++emptyTries >= 3) {
        Renumber();
        return result;
      }
      continue;
    }
    PInNode* last = path.back();
    path.pop_back();
    if (last->mode == PluginNodeMode::kSolo) solo_ = 1;
    recordLength_ -= kRecordPerFilter + last->persistedLength;
    // Searched by address, because stored positions are out of date until Renumber runs.
    const auto at = std::find_if(nodes_.begin(), nodes_.end(), [last](const auto& n) { return n.get() == last; });
    std::unique_ptr<PInNode> gone = std::move(*at);
    nodes_.erase(at);
    ReleaseNode(std::move(gone));
  }
  Renumber();
  SampleReceiver* next = sink_.get();
  std::vector<std::unique_ptr<Link>> links(path.size());
  // Built from the back, as each link needs the address of the next: C into the sink, then A into
  // C. The first link is where the source delivers.
  for (size_t k = path.size(); k-- > 0;) {
    links[k] = std::make_unique<Link>(path[k]->filter.get(), next);
    next = links[k].get();
  }
  links_ = std::move(links);
  connected_ = true;
  return result;
}

// Lets one filter be heard alone, or ends that when it already is. Ending it makes all filters
// active, so a bypass set before the solo is not restored. A running realtime chain starts over
// with a primer on release.
void FilterGraph::Solo(int32_t position) {
  const PInNode* target = FindNode(position);
  if (target == nullptr) return;
  if (target->mode == PluginNodeMode::kSolo) {
    for (auto& n : nodes_) n->mode = PluginNodeMode::kActive;
    solo_ = 1;
  } else {
    for (auto& n : nodes_) n->mode = n.get() == target ? PluginNodeMode::kSolo : PluginNodeMode::kBypassed;
    solo_ = 2;
  }
  (void)Hold();
  (void)Reconnect(false);
  (void)ReleaseHold();
}

// Used on the filter that is heard alone, it bypasses that one and ends the solo, while the others
// keep their bypass.
int32_t FilterGraph::ToggleBypass(int32_t position) {
  if (FindNode(position) == nullptr) return kNoSuchNode;
  PInNode& node = *nodes_[static_cast<size_t>(position)];
  // While another filter is heard alone, this one's switch does nothing.
  if (solo_ == 2 && node.mode != PluginNodeMode::kSolo) return 0;
  node.mode = node.mode == PluginNodeMode::kBypassed ? PluginNodeMode::kActive : PluginNodeMode::kBypassed;
  solo_ = 1;
  (void)Hold();
  (void)Reconnect(false);
  (void)ReleaseHold();
  return 0;
}

// Expects a filter that is active: both calls toggle, so asking for a bypass on one already
// bypassed would switch it on again.
void FilterGraph::ApplyState(int32_t position, int32_t mode) {
  if (mode == static_cast<int32_t>(PluginNodeMode::kSolo)) Solo(position);
  else if (mode == static_cast<int32_t>(PluginNodeMode::kBypassed)) (void)ToggleBypass(position);
}

void FilterGraph::MoveFilterWithin(int32_t from, int32_t to) {
  if (FindNode(from) == nullptr || FindNode(to) == nullptr || from == to) return;
  (void)Hold();
  // In A, B, C, D a move from 0 to 2 gives B, C, A, D, and one from 2 to 0 gives C, A, B, D.
  std::unique_ptr<PInNode> node = std::move(nodes_[static_cast<size_t>(from)]);
  nodes_.erase(nodes_.begin() + from);
  // Down: after the filter that stood at `to` (now one place up); up:
  // before it. Either way the filter ends at `to`.
  nodes_.insert(nodes_.begin() + to, std::move(node));
  Renumber();
  (void)Reconnect(false);
  (void)ReleaseHold();
}

// Hands the same filter instance over, so its settings go with it. The target may equal the filter
// count, which appends. Both graphs are held first, so neither runs while the filter changes
// hands, and the source reconnects first, dropping its link to the filter before the destination
// makes one.
int32_t MoveFilterBetween(FilterGraph* source, int32_t from, FilterGraph* destination, int32_t to) {
  if (source == nullptr || destination == nullptr || source == destination) return 1;
  if (source->FindNode(from) == nullptr || to < 0 || to > destination->FilterCount()) return 1;
  (void)source->Hold();
  (void)destination->Hold();
  std::unique_ptr<PInNode> node = std::move(source->nodes_[static_cast<size_t>(from)]);
  source->nodes_.erase(source->nodes_.begin() + from);
  if (node->mode == PluginNodeMode::kSolo) source->solo_ = 1;
  destination->recordLength_ += kRecordPerFilter + node->persistedLength;
  destination->nodes_.insert(destination->nodes_.begin() + to, std::move(node));
  source->Renumber();
  destination->Renumber();
  (void)source->Reconnect(false);
  (void)source->ReleaseHold();
  // The destination's next push is a primer again, and its arrivals and complaints are counted
  // from the start.
  destination->streamTime_ = 0;
  destination->received_ = 0;
  destination->checkCounter_ = 0;
  (void)destination->Reconnect(false);
  (void)destination->ReleaseHold();
  return 0;
}

}  // namespace rx
