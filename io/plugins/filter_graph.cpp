#include "io/plugins/filter_graph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/ui/dlg/resources.h"

namespace rx {

namespace {

// A delivery through a chain whose connections were taken down.
constexpr int32_t kNotConnected = static_cast<int32_t>(0x80040209);
constexpr uint32_t kMonoBit = 0x1;
constexpr uint32_t kLeftOnlyBit = 0x2;
// Bytes of a stored record besides the filters' own data, and for each.
constexpr int64_t kRecordBase = 140;
constexpr int64_t kRecordPerFilter = 204;
constexpr UINT kNotQualifiedString = 2447;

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

class FilterGraph::Sink : public SampleReceiver {
 public:
  explicit Sink(FilterGraph* graph) : graph_(graph) {}
  int32_t Receive(MediaSample& sample) override { return graph_->SinkReceive(sample); }

 private:
  FilterGraph* graph_;
};

class FilterGraph::Link : public SampleReceiver {
 public:
  Link(AudioTransform* filter, SampleReceiver* next) : filter_(filter), next_(next) {}
  int32_t Receive(MediaSample& sample) override { return filter_->Receive(sample, *next_); }

 private:
  AudioTransform* filter_;
  SampleReceiver* next_;
};

FilterGraph::FilterGraph(FilterGraphMode mode, GraphOwnerKind owner, const GraphFormat& format, int32_t bufferFrames)
    : mode_(mode), owner_(owner), format_(format), bufferFrames_(std::max(bufferFrames, 1)), sink_(new Sink(this)) {
  const bool isFloat = format_.tag == 3;
  if (mode_ == FilterGraphMode::kRealtime) {
    bufferBytes_ = isFloat ? bufferFrames_ * 16 + 8 : bufferFrames_ * 8 + 4;
  } else {
    bufferBytes_ = isFloat ? 65544 : 32772;
  }
  // Every block is cut to the buffer's length, so one sample always fits.
  sampleBuffer_.assign(2 * static_cast<size_t>(bufferBytes_), 0);
  hostBytes_ = bufferBytes_;
  connected_ = true;  // the source straight into the sink
}

FilterGraph::~FilterGraph() = default;

void FilterGraph::Message(const std::string& text) {
  if (onMessage) onMessage(text);
}

GraphFormat FilterGraph::ChainFormat() const {
  GraphFormat f = format_;
  if (IsMono()) f.channels = 1;
  return f;
}

void FilterGraph::SetOptions(uint32_t word) {
  const bool mono = (word & kMonoBit) != 0;
  if (mono != IsMono() && (!mono || format_.channels == 2)) {
    options_ = (options_ & ~kMonoBit) | (mono ? kMonoBit : 0u);
    // The media type follows; the chain is connected again with it.
    (void)Reconnect(false);
  }
  options_ = (word & ~kMonoBit) | (options_ & kMonoBit);
}

int32_t FilterGraph::Hold() {
  if (held_) return 1;
  if (running_) {
    Stop();
    wasRunning_ = true;
  }
  held_ = true;
  return 0;
}

int32_t FilterGraph::ReleaseHold() {
  if (!held_) return 1;
  if (wasRunning_) {
    wasRunning_ = false;
    if (mode_ != FilterGraphMode::kDestructive) (void)Run();
  }
  held_ = false;
  return 0;
}

int32_t FilterGraph::Run() {
  if (wasRunning_) return 1;
  running_ = true;
  if (mode_ == FilterGraphMode::kRealtime) {
    checkCounter_ = 0;
    received_ = 0;
    expected_ = 0;
    pushState_ = 0;
    streamTime_ = 0;
    const int32_t startBytes =
        startBufferSize_ > 0 ? startBufferSize_ : bufferFrames_ * (format_.tag == 3 ? 8 : 4);
    SetHostBuffer(nullptr, startBytes);
    (void)PushHostBlock();
  }
  return 0;
}

void FilterGraph::Stop() {
  running_ = false;
  if (mode_ == FilterGraphMode::kRealtime) SetHostBuffer(nullptr, bufferBytes_);
}

void FilterGraph::SetHostBuffer(uint8_t* block, int32_t bytes) {
  host_ = block;
  hostBytes_ = bytes;
}

int64_t FilterGraph::DurationOf(int32_t hostBytes) const {
  // The host block stays stereo in mono processing.
  const int64_t byteRate = IsMono() ? int64_t{format_.Bits()} * format_.rate / 4
                                    : int64_t{format_.Bits()} * format_.channels * format_.rate / 8;
  if (byteRate <= 0) return 0;
  return int64_t{hostBytes} * 1000 / byteRate * 10000;
}

void FilterGraph::ExpectBlock(int32_t bytes) {
  expected_ = bytes;
  pushState_ = 3;
}

void FilterGraph::ReceivedBlock(int32_t bytes) {
  pushState_ = bytes == expected_ ? 1 : 2;
  ++received_;
}

void FilterGraph::CheckRealtimeSuitability() {
  if (pushState_ == 1) return;
  if (pushState_ == 3 && checkCounter_ == 1) Message("Used Plug-Ins do not support synced operation!");
  if (pushState_ == 2 && checkCounter_ == 1 && received_ > 1) {
    Message("Used Plug-Ins are not suitable for realtime processing!");
  }
  // Once a run for each message.
  if (pushState_ == 2 || pushState_ == 3) ++checkCounter_;
}

int32_t FilterGraph::DeliverFromSource(MediaSample& sample) {
  if (!connected_) return kNotConnected;
  if (links_.empty()) return sink_->Receive(sample);
  return links_.front()->Receive(sample);
}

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
          const int32_t frames = std::min(hostBytes_ / 8, sample.size / 4);
          const auto* in = reinterpret_cast<const float*>(host_);
          auto* out = reinterpret_cast<float*>(sample.data);
          for (int32_t i = 0; i < frames; ++i) out[i] = leftOnly ? in[2 * i] : in[2 * i] * 0.5f + in[2 * i + 1] * 0.5f;
        } else {
          const int32_t frames = std::min(hostBytes_ / 4, sample.size / 2);
          const auto* in = reinterpret_cast<const int16_t*>(host_);
          auto* out = reinterpret_cast<int16_t*>(sample.data);
          for (int32_t i = 0; i < frames; ++i) {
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
  if (!(host_ != nullptr && realtime && received_ == 0)) CheckRealtimeSuitability();
  return 0;
}

int32_t FilterGraph::SinkReceive(MediaSample& sample) {
  const int32_t len = sample.actual;
  if (len <= 0) return 0;
  if (mode_ != FilterGraphMode::kRealtime) return 0;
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
  ReceivedBlock(len);
  return 0;
}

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
  if (running_ || held_) {
    PushBlockThroughGraph(block, bytes);
    return;
  }
  // This block passes as it is while the primer goes through.
  (void)Run();
}

// ---- the chain ------------------------------------------------------------------------

const PInNode* FilterGraph::FindNode(int32_t position) const {
  if (position < 0 || position >= FilterCount()) return nullptr;
  return nodes_[static_cast<size_t>(position)].get();
}

void FilterGraph::Renumber() {
  for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->position = static_cast<int32_t>(i);
}

int32_t FilterGraph::AddFilter(int32_t after, const TransformFactory& make, bool monoRetry) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<AudioTransform> filter = make ? make() : nullptr;
    if (!filter) return 1;
    if (!nodes_.empty() && after != -1 && FindNode(after) == nullptr) return 1;
    auto node = std::make_unique<PInNode>();
    node->name = filter->Name();
    node->filter = std::move(filter);
    node->slot = after + 1;
    // While one filter is heard alone, a new one joins bypassed.
    if (solo_ == 2) node->mode = PluginNodeMode::kBypassed;
    recordLength_ += kRecordPerFilter + node->persistedLength;
    const size_t at = after == -1 ? 0 : FindNode(after) != nullptr ? static_cast<size_t>(after) + 1 : nodes_.size();
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
    Renumber();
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

int32_t FilterGraph::RemoveFilter(int32_t position, bool reconnect) {
  if (FindNode(position) == nullptr) return kNoSuchNode;
  const size_t at = static_cast<size_t>(position);
  recordLength_ -= kRecordPerFilter + nodes_[at]->persistedLength;
  if (nodes_[at]->mode == PluginNodeMode::kSolo) solo_ = 1;
  // Its connections go with it: the chain passes nothing until connected
  // again.
  links_.clear();
  connected_ = false;
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(at));
  Renumber();
  if (reconnect) (void)Reconnect(false);
  return 0;
}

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
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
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
    nodes_.erase(std::find_if(nodes_.begin(), nodes_.end(), [last](const auto& n) { return n.get() == last; }));
  }
  Renumber();
  SampleReceiver* next = sink_.get();
  std::vector<std::unique_ptr<Link>> links(path.size());
  for (size_t k = path.size(); k-- > 0;) {
    links[k] = std::make_unique<Link>(path[k]->filter.get(), next);
    next = links[k].get();
  }
  links_ = std::move(links);
  connected_ = true;
  return result;
}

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

void FilterGraph::ApplyState(int32_t position, int32_t mode) {
  if (mode == static_cast<int32_t>(PluginNodeMode::kSolo)) Solo(position);
  else if (mode == static_cast<int32_t>(PluginNodeMode::kBypassed)) (void)ToggleBypass(position);
}

void FilterGraph::MoveFilterWithin(int32_t from, int32_t to) {
  if (FindNode(from) == nullptr || FindNode(to) == nullptr || from == to) return;
  (void)Hold();
  std::unique_ptr<PInNode> node = std::move(nodes_[static_cast<size_t>(from)]);
  nodes_.erase(nodes_.begin() + from);
  // Down: after the filter that stood at `to` (now one place up); up:
  // before it. Either way the filter ends at `to`.
  nodes_.insert(nodes_.begin() + to, std::move(node));
  Renumber();
  (void)Reconnect(false);
  (void)ReleaseHold();
}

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
  destination->streamTime_ = 0;
  destination->received_ = 0;
  destination->checkCounter_ = 0;
  (void)destination->Reconnect(false);
  (void)destination->ReleaseHold();
  return 0;
}

}  // namespace rx
