#pragma once
// The filter chain of one plug-in slot, run in-process: the program's
// source hands a block to the first transform, each transform delivers to
// the next connected one from inside its own receive, and the sink puts
// what comes back into the block, so a block travels the whole chain on
// the caller's thread. This system has no installed filter framework:
// transforms are the program's own (AudioTransform), and the chain keeps
// the framework's bookkeeping (the primer after each run, the stream time,
// the first short sample right-aligned, the mono fold, the suitability
// check) and its chain rules (solo, bypass, the type conflict, moves).
//
// Besides the real-time push, a graph renders: in destructive mode the
// source reads blocks of a range and the sink writes what comes back (the
// destructive plug-in render), in preview mode the source reads the range
// in a loop and the sink collects into a buffer made before the preview
// plays, from which each output buffer is taken. In both the sink also
// runs the destructive VST chain.
//
// Threads: the chain is changed on the user-interface thread while it is
// held (stopped) and under the play lock, which the mix holds while it
// pushes; PushBlockThroughGraph, SendBlockToGraph, SendObjectBlockToGraph
// and RenderPreviewBlock run on the mixing (playback) thread and neither
// allocate nor lock.
// The mix reaches a graph through the slot glue (filter_graph_slots.h),
// which hands it the block in its own format and channel count.
// Real-time graphs of tracks and the master are started at play start on
// the user-interface thread (StartForPlay), which brings an object's graph
// up to date too; that one is run by its object's first block, on the
// mixing thread, where a run only resets the bookkeeping and pushes the
// primer (no allocation, no lock, no message): the mixing thread never
// reconnects or rebuilds a graph.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/mixing/plugin_chain.h"

namespace rx {

struct PlayListEntry;
struct PluginSlotTable;
struct ProjektInfo;

enum class FilterGraphMode : int32_t { kRealtime = 1, kDestructive = 2, kPreview = 3 };
enum class GraphOwnerKind : int32_t { kTrack = 1, kMaster = 2, kDestructive = 4, kObject = 5 };
enum class PluginNodeMode : int32_t { kActive = 1, kSolo = 2, kBypassed = 3 };

// Answers of the chain's operations besides 0 (success) and 1 (nothing
// done): a connection the type does not fit, a node that is not there.
inline constexpr int32_t kTypeNotAccepted = static_cast<int32_t>(0x8004022A);
inline constexpr int32_t kNoSuchNode = static_cast<int32_t>(0x80004005);

// The chain's audio format: 16-bit PCM (tag 1) or 32-bit float (tag 3).
struct GraphFormat {
  int32_t tag = 1;
  int32_t channels = 2;
  int32_t rate = 44100;
  [[nodiscard]] int32_t Bits() const { return tag == 3 ? 32 : 16; }
  [[nodiscard]] int32_t BlockAlign() const { return channels * Bits() / 8; }
};

// One buffer on its way down the chain.
struct MediaSample {
  uint8_t* data = nullptr;
  int32_t size = 0;    // what the buffer holds at most
  int32_t actual = 0;  // bytes of audio in it
  int64_t start = 0;   // stream times, 100 ns units
  int64_t end = 0;
  bool discontinuity = false;
  bool syncPoint = false;
};

// Where a transform delivers: the next connected transform or the sink.
class SampleReceiver {
 public:
  virtual ~SampleReceiver() = default;
  virtual int32_t Receive(MediaSample& sample) = 0;
};

// What a DirectX plug-in filter is to a chain. Receive works on the sample
// and delivers downstream from inside, as often as it has output (not at
// all while it keeps what it got).
class AudioTransform {
 public:
  virtual ~AudioTransform() = default;
  [[nodiscard]] virtual std::string Name() const = 0;
  // Connection: whether it takes, and gives, blocks of this format.
  [[nodiscard]] virtual bool TakesInput(const GraphFormat& format) const = 0;
  [[nodiscard]] virtual bool GivesOutput(const GraphFormat& format) const = 0;
  virtual int32_t Receive(MediaSample& sample, SampleReceiver& downstream) = 0;
  // The plug-in's class id as stored chains keep it; all zero: none.
  [[nodiscard]] virtual PlugInChainEntry ClassId() const { return {}; }
  // Asked as the chain lets go of it: whether something else still holds
  // this instance (a plug-in whose release does not free it).
  [[nodiscard]] virtual bool StillReferenced() const { return false; }
  // The filter's own settings as a stored chain keeps them, and their load
  // into a fresh instance: a copy of a chain hears as its source does now.
  // Empty: nothing to keep.
  [[nodiscard]] virtual std::vector<uint8_t> SaveState() const { return {}; }
  virtual void LoadState(const std::vector<uint8_t>& state) { (void)state; }
};

// Makes one instance of a transform (the installed plug-in it stands for).
using TransformFactory = std::function<std::unique_ptr<AudioTransform>()>;

// The block sizes and format a graph is set up with (from the play buffer,
// the option "DirectXMaxBufferSize", the engine format and the project).
struct GraphSetup {
  GraphFormat format;
  int32_t bufferFrames = 1024;
  int32_t bufferBytes = 0;
  // Destructive modes: the project's values differ in width from the
  // graph's, so they are rescaled between 2^-15 and 32768 on the way.
  bool crossWidth = false;
  int32_t sourceBits = 16;
};

// What the set-up reads, so that the rule can be given any values.
struct GraphSetupInputs {
  int32_t playFrames = 16384;  // the play-buffer length
  int32_t maxOption = 0;       // "DirectXMaxBufferSize"
  bool floatEngine = false;
  int32_t sampleChannels = 2;  // the project's first sample
  int32_t sampleBytes = 2;     // its bytes per value
  bool twoMonos = false;       // stereo kept as two mono samples
  int32_t rate = 44100;
};

// The frames blocks are cut to: a positive option below the play buffer
// replaces it, a negative one limits it to 1024, 0 leaves it.
[[nodiscard]] int32_t LimitGraphBufferFrames(int32_t playFrames, int32_t maxOption);
// Real time: stereo, or the sample's channels for tracks and objects,
// frames x 16 + 8 (float) or x 8 + 4 bytes. Destructive modes: the
// sample's channels (two mono samples: 2), 65544 or 32772 bytes.
[[nodiscard]] GraphSetup SetupGraphFormat(FilterGraphMode mode, GraphOwnerKind owner, const GraphSetupInputs& in);
// The same from the program's settings and `project` (null: stereo at
// 44100). User-interface thread.
[[nodiscard]] GraphSetupInputs ProgramGraphSetupInputs(const ProjektInfo* project);

// Where a destructive graph reads and writes. Values are in the project's
// scale: +-32768 for 16-bit source bits, +-1 for 32. Frames interleave the
// graph's channels. `read` answers the frames it gave (at most `frames`);
// `write` false when the destination cannot take them (it could not grow).
struct GraphReadContext {
  std::function<int32_t(int64_t frame, float* out, int32_t frames)> read;
  int64_t position = 0;  // frames
  int64_t end = 0;
  int64_t loopStart = 0;  // preview: where the loop starts again
};
struct GraphWriteContext {
  std::function<bool(int64_t frame, const float* in, int32_t frames)> write;
  int64_t position = 0;
};

struct PInNode {
  std::string name;
  PlugInChainEntry classId{};
  std::unique_ptr<AudioTransform> filter;
  // What made the filter (the installed plug-in): a copy of the chain
  // makes its own instance through it.
  TransformFactory make;
  int32_t position = 0;  // 0-based place in the chain
  int32_t slot = 0;      // the position at insertion
  PluginNodeMode mode = PluginNodeMode::kActive;
  bool connected = false;
  int64_t persistedLength = 0;
};

class FilterGraph {
 public:
  // ---- user-interface thread -------------------------------------------------------
  FilterGraph(FilterGraphMode mode, GraphOwnerKind owner, const GraphFormat& format, int32_t bufferFrames);
  FilterGraph(FilterGraphMode mode, GraphOwnerKind owner, const GraphSetup& setup);
  ~FilterGraph();
  FilterGraph(const FilterGraph&) = delete;
  FilterGraph& operator=(const FilterGraph&) = delete;

  // Messages for the user (the type conflict, the suitability check). The
  // owner shows them; without a receiver they are dropped. The mixing
  // thread's ones come while the graph runs.
  std::function<void(const std::string&)> onMessage;

  // Bit 0 mono processing (the chain hears (L + R) / 2), bit 1 the left
  // channel alone (taken, and given back to the left channel only).
  void SetOptions(uint32_t word);
  [[nodiscard]] uint32_t Options() const { return options_; }
  [[nodiscard]] bool IsMono() const { return (options_ & 1u) != 0; }
  // The start block's bytes ("DirectXStartBufferSize"); 0 or less: the
  // buffer's frames.
  void SetStartBufferSize(int32_t bytes) { startBufferSize_ = bytes; }

  // A set-up other than the graph's (format, frames or rate) rebuilds it: a
  // running graph is stopped, the buffers are made anew and the chain is
  // connected again. Hold does this with the program's set-up once
  // FollowProgramSetup was called.
  void CheckFormat(const GraphSetup& setup);
  void FollowProgramSetup(const ProjektInfo* project);
  [[nodiscard]] const GraphSetup& Setup() const { return setup_; }
  void SetMode(FilterGraphMode mode) { mode_ = mode; }
  [[nodiscard]] FilterGraphMode Mode() const { return mode_; }
  [[nodiscard]] GraphOwnerKind OwnerKind() const { return owner_; }
  // The project the graph follows (null: none).
  [[nodiscard]] const ProjektInfo* Project() const { return project_; }

  // Play start: the program's set-up checked and the graph run, so that
  // the primer has gone through before the first block of the mix. An
  // object's graph is only checked: its object's first block runs it.
  void StartForPlay();
  // The object an object's graph belongs to (owner kind kObject).
  void SetOwnerObject(PlayListEntry* object) { ownerObject_ = object; }
  [[nodiscard]] PlayListEntry* OwnerObject() const { return ownerObject_; }

  // Brackets every change of the chain: a running graph is stopped and
  // runs again at the release (not in destructive mode). 1 when already
  // held / not held.
  int32_t Hold();
  int32_t ReleaseHold();
  // Resets the push bookkeeping and sends the primer: the first push after
  // every run carries silence. 1 while held. An object's graph run while a
  // project plays stops the graphs of the objects on its object's track
  // that end at or before its object starts: they have played. Any thread
  // the graph is used on (no allocation, no lock).
  int32_t Run();
  void Stop();
  [[nodiscard]] bool IsRunning() const { return running_; }
  [[nodiscard]] bool IsHeld() const { return held_; }

  // 0, 1 (no such place, type conflict without retry) or kTypeNotAccepted.
  // After position p (-1 the head); a transform that does not fit is
  // removed again, and with `monoRetry` tried once more in mono processing.
  int32_t AddFilter(int32_t after, const TransformFactory& make, bool monoRetry);
  // The same for a copy of another chain's filter: the instance `make`
  // gives loads `state` (its original's SaveState) before it joins; no
  // mono retry.
  int32_t AddFilterWithState(int32_t after, const TransformFactory& make, const std::vector<uint8_t>& state);
  int32_t RemoveFilter(int32_t position, bool reconnect);
  [[nodiscard]] int32_t FilterCount() const { return static_cast<int32_t>(nodes_.size()); }
  [[nodiscard]] const PInNode* FindNode(int32_t position) const;

  // Solo on a filter (on the solo one: every filter active again).
  void Solo(int32_t position);
  // Bypassed <-> active; nothing while another filter is solo. kNoSuchNode.
  int32_t ToggleBypass(int32_t position);
  // A stored mode: 2 Solo, 3 ToggleBypass, anything else nothing.
  void ApplyState(int32_t position, int32_t mode);
  [[nodiscard]] int32_t SoloWord() const { return solo_; }
  // Source -> active filters -> sink by the type-conflict rule: 0, 1 when
  // filters were removed, kTypeNotAccepted (quiet only) when the last
  // failure inside the chain was that.
  int32_t Reconnect(bool quiet);
  void MoveFilterWithin(int32_t from, int32_t to);
  // Estimated length of the chain's stored record: 140, and 204 and the
  // persisted length of every filter.
  [[nodiscard]] int64_t EstimatedRecordLength() const { return recordLength_; }

  // ---- destructive modes (user-interface thread) ------------------------------------
  // The VST chain the sink runs on every block (null: none) and whether
  // the plug-ins are bypassed (the source then delivers to the sink).
  void SetDestructiveChain(PluginSlotTable* const* table) { vstChain_ = table; }
  void SetPluginsBypassed(bool on) { bypassed_ = on; }
  void SetReadContext(GraphReadContext context) { read_ = std::move(context); }
  void SetWriteContext(GraphWriteContext context) { write_ = std::move(context); }
  // Where the next block is read and written, the contexts otherwise kept.
  void SetReadSpan(int64_t position, int64_t end) {
    read_.position = position;
    read_.end = end;
  }
  void SetWritePosition(int64_t position) { write_.position = position; }
  [[nodiscard]] const GraphReadContext& ReadContext() const { return read_; }
  [[nodiscard]] const GraphWriteContext& WriteContext() const { return write_; }
  // Blocks of `blockFrames` a render reads: trunc(frames / blockFrames) + 1.
  void SetRenderBlocks(int64_t frames, int32_t blockFrames);
  [[nodiscard]] int32_t RenderBlocks() const { return blocks_; }
  [[nodiscard]] int32_t BlockFrames() const { return blockFrames_; }
  // One block read, through the chain, written: 0 delivered; 1 at the end
  // of the rendering (the counter back to 0), with nothing left to read or
  // in real-time mode; else the delivery's error. A graph not running, or
  // bypassed, hands the block straight to its sink.
  int32_t PushProjectBlock();
  // The whole read context through the chain at 8192 frames a block, the
  // graph run and stopped around it. 1 done; 0 when `cancelled` answered
  // true after a block (what was written stays) or the destination could
  // not take a block.
  int32_t RenderRange(const std::function<bool()>& cancelled);
  // Preview: the buffer the sink collects into, made for output buffers of
  // up to `frames` (any thread but the playback one, before it plays).
  void ReservePreview(int32_t frames);
  [[nodiscard]] int32_t PreviewHeld() const { return previewFill_; }

  // ---- mixing (playback) thread -----------------------------------------------------
  // Preview: `frames` of the looping range through the chain into `out`
  // (the graph's channels, 16-bit, saturated); what the chain gave beyond
  // them is kept for the next call. 0 when the graph is not in preview
  // mode or runs dry (the rest of `out` silent), else 1.
  int32_t RenderPreviewBlock(int16_t* out, int32_t frames);

  // The block through the chain in place, in chunks of the buffer's
  // length. A graph neither running nor held passes the block unprocessed
  // (it is started at play start). While a scrub or jog plays at another
  // speed than 1, blocks pass unprocessed too, unless "Flags3" bit 0x80
  // keeps the plug-ins on. Nothing for 0 bytes.
  void SendBlockToGraph(uint8_t* block, int32_t bytes);
  // The same for an object's graph, except that one neither running nor
  // held takes `object` as its owner, runs (its primer goes through) and
  // this block is pushed as well: an object's first block is processed.
  // Its format was brought up to date on the user-interface thread (at its
  // making, every hold and play start). True when the block went through.
  bool SendObjectBlockToGraph(PlayListEntry* object, uint8_t* block, int32_t bytes);
  void PushBlockThroughGraph(uint8_t* block, int32_t bytes);
  // One chunk: 0 delivered, 1 not running, else the delivery's error.
  int32_t PushHostBlock();

  // ---- what the tests and the editor read -----------------------------------------
  [[nodiscard]] int64_t StreamTime() const { return streamTime_; }
  [[nodiscard]] int32_t ReceivedSinceRun() const { return received_; }
  [[nodiscard]] int32_t BufferBytes() const { return bufferBytes_; }
  [[nodiscard]] const GraphFormat& Format() const { return format_; }

 private:
  friend int32_t MoveFilterBetween(FilterGraph* source, int32_t from, FilterGraph* destination, int32_t to);
  class Sink;
  class Link;

  int32_t AddNode(int32_t after, const TransformFactory& make, bool monoRetry, const std::vector<uint8_t>* state);
  void SetHostBuffer(uint8_t* block, int32_t bytes);
  void Reinitialise(const GraphSetup& setup);
  int32_t SinkDestructive(MediaSample& sample);
  void AppendPreview(const float* values, int32_t count);
  [[nodiscard]] int64_t DurationOf(int32_t hostBytes) const;
  void ExpectBlock(int32_t bytes);
  void ReceivedBlock(int32_t bytes);
  void CheckRealtimeSuitability();
  int32_t SinkReceive(MediaSample& sample);
  int32_t DeliverFromSource(MediaSample& sample);
  void Renumber();
  // Every node leaves through here: the chain lets go of its filter.
  void ReleaseNode(std::unique_ptr<PInNode> node);
  void StopEarlierObjectGraphs();
  void Message(const std::string& text);
  [[nodiscard]] GraphFormat ChainFormat() const;

  FilterGraphMode mode_;
  GraphOwnerKind owner_;
  GraphFormat format_;
  int32_t bufferFrames_;
  int32_t bufferBytes_;
  uint32_t options_ = 0;
  int32_t startBufferSize_ = 0;
  int32_t solo_ = 1;
  bool running_ = false;
  bool held_ = false;
  bool wasRunning_ = false;
  bool connected_ = false;  // the source has a path to the sink
  std::vector<std::unique_ptr<PInNode>> nodes_;
  // The connected path: links_[i] delivers into the i-th connected filter,
  // the last into the sink.
  std::vector<std::unique_ptr<Link>> links_;
  std::unique_ptr<Sink> sink_;
  // One sample buffer of twice the host buffer, made at construction.
  std::vector<uint8_t> sampleBuffer_;
  uint8_t* host_ = nullptr;
  int32_t hostBytes_ = 0;
  int64_t streamTime_ = 0;
  int32_t expected_ = 0;
  int32_t pushState_ = 0;
  int32_t checkCounter_ = 0;
  int32_t received_ = 0;
  int64_t recordLength_ = 140;
  GraphSetup setup_;
  bool followsProgram_ = false;
  const ProjektInfo* project_ = nullptr;
  PlayListEntry* ownerObject_ = nullptr;
  // Destructive modes.
  PluginSlotTable* const* vstChain_ = nullptr;
  bool bypassed_ = false;
  GraphReadContext read_;
  GraphWriteContext write_;
  int32_t blocks_ = 1;
  int32_t blockFrames_ = 8192;
  int32_t blockCounter_ = 0;
  bool writeFailed_ = false;
  std::vector<float> sinkBlock_;  // the sink's float block, made with the buffers
  std::vector<float> preview_;    // made by ReservePreview
  int32_t previewFill_ = 0;       // values held
};

// Whether the mix sends blocks through graphs now: not while a scrub or
// jog plays at another speed than 1, unless "Flags3" bit 0x80 is set.
[[nodiscard]] bool GraphsProcessWhilePlaying();

// One filter out of a chain into another at position `to` (0 the head):
// 0, or 1 when a chain or a position is missing.
int32_t MoveFilterBetween(FilterGraph* source, int32_t from, FilterGraph* destination, int32_t to);

}  // namespace rx
