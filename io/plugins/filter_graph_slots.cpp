#include "io/plugins/filter_graph_slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "platform/base/strings.h"

namespace rx {

namespace {

constexpr int kNoEffectText = 1158;
constexpr const char* kNoPropertyPage = "No special property page available!";

struct RegistryEntry {
  std::string name;
  TransformFactory make;
};

std::vector<RegistryEntry>& Registry() {
  static std::vector<RegistryEntry> entries;
  return entries;
}

// Changed under the play lock (user-interface thread), so that the mixing
// thread may look a slot up in it while it holds the lock.
std::vector<const FilterGraph*>& LiveGraphs() {
  static std::vector<const FilterGraph*> graphs;
  return graphs;
}

// Under the play lock.
void ForgetLiveGraph(const FilterGraph* graph) {
  auto& live = LiveGraphs();
  live.erase(std::remove(live.begin(), live.end(), graph), live.end());
}

// ---- a mix block in a graph's own format ----------------------------------------------------
// Values are moved through bytes: the block is read as one type and
// written as another in the same memory.

template <class T>
T LoadAt(const uint8_t* base, int64_t index) {
  T v;
  std::memcpy(&v, base + index * static_cast<int64_t>(sizeof(T)), sizeof(T));
  return v;
}

template <class T>
void StoreAt(uint8_t* base, int64_t index, T v) {
  std::memcpy(base + index * static_cast<int64_t>(sizeof(T)), &v, sizeof(T));
}

// Float values run to +-1, 16-bit ones to +-32768.
template <class To, class From>
To Convert(From v) {
  if constexpr (std::is_same_v<To, From>) {
    return v;
  } else if constexpr (std::is_same_v<To, float>) {
    return static_cast<float>(v) / 32768.0f;
  } else {
    const float scaled = v * 32768.0f;
    return static_cast<int16_t>(std::lrint(std::clamp(scaled == scaled ? scaled : 0.0f, -32768.0f, 32767.0f)));
  }
}

// A one-channel graph hears the mean of the pair, as a chain in mono
// processing does.
template <class T>
T MeanOf(T left, T right) {
  if constexpr (std::is_same_v<T, float>) {
    return left * 0.5f + right * 0.5f;
  } else {
    return static_cast<int16_t>((left >> 1) + (right >> 1));
  }
}

// The stereo block of `frames` (values of type Mix) rewritten in place as
// the graph's channels of type Graph, pushed, and written back; a
// one-channel result goes to both channels. A graph frame is never longer
// than a mix frame (the caller sees to it), so the forward pass never
// overwrites a frame it has still to read, nor the backward pass one it
// has still to give back.
template <class Mix, class Graph, class Push>
bool RunInGraphFormat(uint8_t* block, int32_t frames, int channels, Push push) {
  for (int64_t i = 0; i < frames; ++i) {
    const Mix left = LoadAt<Mix>(block, 2 * i), right = LoadAt<Mix>(block, 2 * i + 1);
    if (channels == 1) {
      StoreAt(block, i, Convert<Graph>(MeanOf(left, right)));
    } else {
      StoreAt(block, 2 * i, Convert<Graph>(left));
      StoreAt(block, 2 * i + 1, Convert<Graph>(right));
    }
  }
  const bool processed = push(frames * channels * static_cast<int32_t>(sizeof(Graph)));
  for (int64_t i = frames; i-- > 0;) {
    const Graph left = LoadAt<Graph>(block, channels * i);
    const Graph right = channels == 1 ? left : LoadAt<Graph>(block, 2 * i + 1);
    StoreAt(block, 2 * i, Convert<Mix>(left));
    StoreAt(block, 2 * i + 1, Convert<Mix>(right));
  }
  return processed;
}

// A graph on an interleaved stereo block of the mix (float, or 16-bit),
// in the graph's format and channel count: `push` sends it the block in
// that form (its bytes given) and answers whether it went through. The
// caller has made sure it will: a block rewritten for nothing would lose
// its stereo picture. False, the block untouched, when the graph is a
// float stereo one on a 16-bit block (it would need twice the room: it
// waits for the next hold or play start to follow the engine).
template <class Push>
bool RunOnMixBlock(const FilterGraph& graph, void* stereoBlock, int32_t bytes, bool isFloat, Push push) {
  auto* block = static_cast<uint8_t*>(stereoBlock);
  const int channels = graph.Format().channels == 1 ? 1 : 2;
  const bool graphFloat = graph.Format().tag == 3;
  const int32_t frames = bytes / (isFloat ? 8 : 4);
  if (frames <= 0) return false;
  if (graphFloat == isFloat && channels == 2) return push(frames * (isFloat ? 8 : 4));
  if (isFloat) {
    return graphFloat ? RunInGraphFormat<float, float>(block, frames, channels, push)
                      : RunInGraphFormat<float, int16_t>(block, frames, channels, push);
  }
  if (graphFloat && channels == 2) return false;
  return graphFloat ? RunInGraphFormat<int16_t, float>(block, frames, channels, push)
                    : RunInGraphFormat<int16_t, int16_t>(block, frames, channels, push);
}

const RegistryEntry* RegistryEntryAt(int32_t position) {
  if (position < 1 || position > static_cast<int32_t>(Registry().size())) return nullptr;
  return &Registry()[static_cast<size_t>(position) - 1];
}

}  // namespace

int32_t FilterRegistryCount() { return 1 + static_cast<int32_t>(Registry().size()); }

int32_t RegisterFilter(const std::string& name, TransformFactory make) {
  Registry().push_back({name, std::move(make)});
  return static_cast<int32_t>(Registry().size());
}

void ClearFilterRegistry() { Registry().clear(); }

std::string FilterRegistryName(int32_t position) {
  if (position == 0) {
    return platform::HasStringTableText(kNoEffectText) ? platform::StringTableText(kNoEffectText) : "No effect";
  }
  const RegistryEntry* e = RegistryEntryAt(position);
  return e != nullptr ? e->name : std::string();
}

FilterGraph* CreateFilterGraph(FilterGraph** slot, const ProjektInfo* project, FilterGraphMode mode,
                               GraphOwnerKind owner, bool mono) {
  if (slot == nullptr) return nullptr;
  if (*slot != nullptr) return *slot;
  const GraphSetup setup = SetupGraphFormat(mode, owner, ProgramGraphSetupInputs(project));
  auto graph = std::make_unique<FilterGraph>(mode, owner, setup);
  graph->FollowProgramSetup(project);
  if (mono) graph->SetOptions(graph->Options() | 1u);
  PlayLock lock;
  LiveGraphs().push_back(graph.get());
  *slot = graph.release();
  return *slot;
}

int32_t DestroyFilterGraph(FilterGraph** slot, bool /*closeEditor*/) {
  if (slot == nullptr || *slot == nullptr) return 0;
  FilterGraph* graph = nullptr;
  {
    // The mix reads the slot under this lock: once it is empty no block
    // finds the graph.
    PlayLock lock;
    graph = std::exchange(*slot, nullptr);
    ForgetLiveGraph(graph);
  }
  graph->Stop();
  delete graph;
  return 1;
}

void DestroyReleasedFilterGraph(void* graph, int /*mode*/) {
  {
    // Mostly a recursion: the owner emptied its field under the lock. A
    // caller past it in the lock order goes on without it.
    const PlayLock lock(LockOrderAllows(ProgramLock::kPlayLock) ? 1 : 0);
    if (!IsLiveFilterGraph(graph)) return;
    ForgetLiveGraph(static_cast<const FilterGraph*>(graph));
  }
  auto* gone = static_cast<FilterGraph*>(graph);
  gone->Stop();
  delete gone;
}

void* DuplicateSlotFilterGraph(const void* slot, const ProjektInfo* project) {
  if (!IsLiveFilterGraph(slot)) return nullptr;
  const auto* source = static_cast<const FilterGraph*>(slot);
  if (source->FilterCount() == 0) return nullptr;
  FilterGraph* copy = nullptr;
  const ProjektInfo* follows = project != nullptr ? project : source->Project();
  if (CreateFilterGraph(&copy, follows, source->Mode(), source->OwnerKind(), false) == nullptr) {
    return nullptr;
  }
  copy->SetOptions(source->Options());
  copy->onMessage = source->onMessage;
  int32_t solo = -1;
  std::vector<int32_t> bypassed;
  for (int32_t i = 0; i < source->FilterCount(); ++i) {
    const PInNode* node = source->FindNode(i);
    if (node == nullptr || !node->make) continue;
    const std::vector<uint8_t> state = node->filter != nullptr ? node->filter->SaveState() : std::vector<uint8_t>{};
    const int32_t before = copy->FilterCount();
    (void)copy->AddFilterWithState(before - 1, node->make, state);
    // A filter the copy's format refused was taken out again.
    if (copy->FilterCount() == before) continue;
    if (node->mode == PluginNodeMode::kSolo) solo = before;
    else if (node->mode == PluginNodeMode::kBypassed) bypassed.push_back(before);
  }
  if (copy->FilterCount() == 0) {
    (void)DestroyFilterGraph(&copy, true);
    return nullptr;
  }
  // The solo filter alone decides what the others are; without one each
  // bypass is taken over.
  if (solo >= 0) {
    copy->Solo(solo);
  } else {
    for (const int32_t at : bypassed) (void)copy->ToggleBypass(at);
  }
  if (source->IsRunning()) copy->StartForPlay();
  return copy;
}

void ResetSlotFilterGraph(void* slot) {
  if (!IsLiveFilterGraph(slot)) return;
  auto* graph = static_cast<FilterGraph*>(slot);
  if (graph->Mode() == FilterGraphMode::kRealtime && graph->IsRunning() && !graph->IsHeld()) graph->Stop();
}

int32_t DestroyEmptyFilterGraph(FilterGraph** slot) {
  if (slot == nullptr || *slot == nullptr || (*slot)->FilterCount() > 0) return 0;
  return DestroyFilterGraph(slot, true);
}

bool IsLiveFilterGraph(const void* graph) {
  const auto& live = LiveGraphs();
  return graph != nullptr && std::find(live.begin(), live.end(), graph) != live.end();
}

void StartLiveGraphsForPlay() {
  // Between blocks: the mix holds the lock while it pushes, and a start
  // notice may come while a play goes on (the play turns round). A caller
  // past the lock in the lock order goes on without it.
  const PlayLock lock(LockOrderAllows(ProgramLock::kPlayLock) ? 1 : 0);
  for (const FilterGraph* g : LiveGraphs()) {
    auto* graph = const_cast<FilterGraph*>(g);
    if (graph->Mode() == FilterGraphMode::kRealtime) graph->StartForPlay();
  }
}

void StopLiveGraphs() {
  const PlayLock lock(LockOrderAllows(ProgramLock::kPlayLock) ? 1 : 0);  // as above
  for (const FilterGraph* g : LiveGraphs()) {
    auto* graph = const_cast<FilterGraph*>(g);
    if (graph->Mode() == FilterGraphMode::kRealtime && graph->IsRunning()) graph->Stop();
  }
}

bool RunObjectFilterGraph(PlayListEntry* object, void* stereoBlock, int32_t bytes, bool isFloat) {
  if (object == nullptr || stereoBlock == nullptr || bytes <= 0 || !IsLiveFilterGraph(object->ple_FilterGraph)) {
    return false;
  }
  auto* graph = static_cast<FilterGraph*>(object->ple_FilterGraph);
  // A held graph is being changed: it takes no block, which then stays as
  // it came.
  if (graph->Mode() != FilterGraphMode::kRealtime || graph->IsHeld() || !GraphsProcessWhilePlaying()) return false;
  return RunOnMixBlock(*graph, stereoBlock, bytes, isFloat, [graph, object, stereoBlock](int32_t graphBytes) {
    return graph->SendObjectBlockToGraph(object, static_cast<uint8_t*>(stereoBlock), graphBytes);
  });
}

bool RunSlotFilterGraph(void* slot, void* stereoBlock, int32_t bytes, bool isFloat) {
  if (slot == nullptr || stereoBlock == nullptr || bytes <= 0) return false;
  // Only tried: the mix holds it already (a recursion), and while a chain
  // edit holds it the block passes as it came.
  const PlayLock lock(1, LockWait::kNever);
  if (!lock.Held() || !IsLiveFilterGraph(slot)) return false;
  auto* graph = static_cast<FilterGraph*>(slot);
  // Started at play start, on the user-interface thread; one that did not
  // start passes the block.
  if (graph->Mode() != FilterGraphMode::kRealtime || !graph->IsRunning() || !GraphsProcessWhilePlaying()) {
    return false;
  }
  return RunOnMixBlock(*graph, stereoBlock, bytes, isFloat, [graph, stereoBlock](int32_t graphBytes) {
    graph->SendBlockToGraph(static_cast<uint8_t*>(stereoBlock), graphBytes);
    return true;
  });
}

int32_t InsertPluginIntoGraph(const ProjektInfo* project, FilterGraph** slot, GraphOwnerKind owner,
                              int32_t registryPosition, int32_t position) {
  if (slot == nullptr) return 1;
  const RegistryEntry* entry = RegistryEntryAt(registryPosition);
  if (entry == nullptr) return 1;
  const bool made = *slot == nullptr;
  FilterGraph* graph = CreateFilterGraph(slot, project, FilterGraphMode::kRealtime, owner, false);
  if (graph == nullptr) return 1;
  const int32_t after = made ? -1 : std::min(graph->FilterCount(), std::max(position, 0)) - 1;
  int32_t result = 0;
  {
    PlayLock lock;
    (void)graph->Hold();
    result = graph->AddFilter(after, entry->make, true);
    (void)graph->ReleaseHold();
  }
  if (result == 0) {
    const int32_t at = after + 1 < graph->FilterCount() ? after + 1 : graph->FilterCount() - 1;
    (void)OpenGraphPropertyWindow(at, graph, false);
  }
  return result;
}

int32_t RemovePluginFromGraph(FilterGraph** slot, int32_t position) {
  if (slot == nullptr || *slot == nullptr) return kNoSuchNode;
  FilterGraph* graph = *slot;
  int32_t result = 0;
  {
    PlayLock lock;
    (void)graph->Hold();
    result = graph->RemoveFilter(position, true);
    (void)graph->ReleaseHold();
  }
  (void)DestroyEmptyFilterGraph(slot);
  return result;
}

int32_t GetGraphPluginName(int32_t position, std::string* out, size_t size, const FilterGraph* graph) {
  if (out == nullptr) return 0;
  *out = FilterRegistryName(0);
  const PInNode* node = graph != nullptr ? graph->FindNode(position) : nullptr;
  if (node == nullptr) return 0;
  *out = node->name.substr(0, size);
  return 1;
}

std::string ListGraphPluginNames(const FilterGraph* graph) {
  std::string text;
  for (int32_t i = 0; graph != nullptr && i < graph->FilterCount(); ++i) text += graph->FindNode(i)->name + "\n";
  return text;
}

bool IsGraphFilterBypassed(int32_t position, const FilterGraph* graph) {
  const PInNode* node = graph != nullptr ? graph->FindNode(position) : nullptr;
  return node != nullptr && node->mode == PluginNodeMode::kBypassed;
}

int32_t ToggleGraphFilterBypass(int32_t position, FilterGraph* graph) {
  if (graph == nullptr || graph->FindNode(position) == nullptr) return 0;
  const PluginNodeMode before = graph->FindNode(position)->mode;
  PlayLock lock;
  (void)graph->ToggleBypass(position);
  return graph->FindNode(position) != nullptr && graph->FindNode(position)->mode != before ? 1 : 0;
}

int32_t OpenGraphPropertyWindow(int32_t position, FilterGraph* graph, bool /*closeWhenOpen*/) {
  if (graph == nullptr || graph->FindNode(position) == nullptr) return kNoSuchNode;
  if (graph->onMessage) graph->onMessage(kNoPropertyPage);
  return 0;
}

}  // namespace rx
