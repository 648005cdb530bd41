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
// Threads: the chain is changed on the user-interface thread while it is
// held (stopped) and under the play lock, which the mix holds while it
// pushes; PushBlockThroughGraph and SendBlockToGraph run on the mixing
// thread and neither allocate nor lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rx {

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
};

// Makes one instance of a transform (the installed plug-in it stands for).
using TransformFactory = std::function<std::unique_ptr<AudioTransform>()>;

struct PInNode {
  std::string name;
  std::unique_ptr<AudioTransform> filter;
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

  // Brackets every change of the chain: a running graph is stopped and
  // runs again at the release (not in destructive mode). 1 when already
  // held / not held.
  int32_t Hold();
  int32_t ReleaseHold();
  // Resets the push bookkeeping and sends the primer: the first push after
  // every run carries silence. 1 while held.
  int32_t Run();
  void Stop();
  [[nodiscard]] bool IsRunning() const { return running_; }
  [[nodiscard]] bool IsHeld() const { return held_; }

  // 0, 1 (no such place, type conflict without retry) or kTypeNotAccepted.
  // After position p (-1 the head); a transform that does not fit is
  // removed again, and with `monoRetry` tried once more in mono processing.
  int32_t AddFilter(int32_t after, const TransformFactory& make, bool monoRetry);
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

  // ---- mixing thread ---------------------------------------------------------------
  // The block through the chain in place, in chunks of the buffer's
  // length. A graph neither running nor held is started and the block
  // passes unprocessed. Nothing for 0 bytes.
  void SendBlockToGraph(uint8_t* block, int32_t bytes);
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

  void SetHostBuffer(uint8_t* block, int32_t bytes);
  [[nodiscard]] int64_t DurationOf(int32_t hostBytes) const;
  void ExpectBlock(int32_t bytes);
  void ReceivedBlock(int32_t bytes);
  void CheckRealtimeSuitability();
  int32_t SinkReceive(MediaSample& sample);
  int32_t DeliverFromSource(MediaSample& sample);
  void Renumber();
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
};

// One filter out of a chain into another at position `to` (0 the head):
// 0, or 1 when a chain or a position is missing.
int32_t MoveFilterBetween(FilterGraph* source, int32_t from, FilterGraph* destination, int32_t to);

}  // namespace rx
