#include "io/plugins/filter_graph_slots.h"

#include <algorithm>
#include <cmath>
#include <memory>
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

std::vector<const FilterGraph*>& LiveGraphs() {
  static std::vector<const FilterGraph*> graphs;
  return graphs;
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
  LiveGraphs().push_back(graph.get());
  PlayLock lock;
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
  }
  auto& live = LiveGraphs();
  live.erase(std::remove(live.begin(), live.end(), graph), live.end());
  graph->Stop();
  delete graph;
  return 1;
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
  for (const FilterGraph* g : LiveGraphs()) {
    auto* graph = const_cast<FilterGraph*>(g);
    if (graph->Mode() == FilterGraphMode::kRealtime) graph->StartForPlay();
  }
}

void StopLiveGraphs() {
  for (const FilterGraph* g : LiveGraphs()) {
    auto* graph = const_cast<FilterGraph*>(g);
    if (graph->Mode() == FilterGraphMode::kRealtime && graph->IsRunning()) graph->Stop();
  }
}

bool RunObjectFilterGraph(PlayListEntry* object, void* stereoBlock, int32_t bytes, bool isFloat) {
  if (object == nullptr || object->ple_FilterGraph == nullptr || stereoBlock == nullptr || bytes <= 0) return false;
  auto* graph = static_cast<FilterGraph*>(object->ple_FilterGraph);
  if (graph->Mode() != FilterGraphMode::kRealtime || graph->Format().channels != 2) return false;
  const bool graphFloat = graph->Format().tag == 3;
  if (graphFloat == isFloat) return graph->SendObjectBlockToGraph(object, static_cast<uint8_t*>(stereoBlock), bytes);
  // The mix renders objects in float in either engine: a 16-bit chain gets
  // the block in 16 bits in its own first half and gives it back. (A float
  // chain on a 16-bit block would need twice the room: it waits for the
  // next hold or play start to follow the engine.)
  if (graphFloat) return false;
  auto* values = static_cast<float*>(stereoBlock);
  auto* shorts = static_cast<int16_t*>(stereoBlock);
  const int32_t count = bytes / static_cast<int32_t>(sizeof(float));
  for (int32_t i = 0; i < count; ++i) {
    const float v = values[i] * 32768.0f;
    shorts[i] = static_cast<int16_t>(std::lrint(std::clamp(v == v ? v : 0.0f, -32768.0f, 32767.0f)));
  }
  const bool processed = graph->SendObjectBlockToGraph(object, static_cast<uint8_t*>(stereoBlock), count * 2);
  for (int32_t i = count; i-- > 0;) values[i] = static_cast<float>(shorts[i]) / 32768.0f;
  return processed;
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
