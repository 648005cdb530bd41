// The in-process filter chain of a plug-in slot: blocks pushed through test
// transforms (standing for DirectX plug-in filters), the primer after each
// run, the stream times, the first short sample, the mono fold, the
// suitability messages, and the chain rules: solo, bypass, the type
// conflict, the mono retry and the moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effects/framework/fill_context.h"
#include "engine/core/runtime.h"
#include "engine/diskcache/cache_settings.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "io/plugins/filter_graph.h"
#include "io/plugins/filter_graph_slots.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

// What the transforms saw, in order.
struct Seen {
  std::vector<MediaSample> samples;
  std::vector<int16_t> firstValues;  // each sample's first 16-bit value as it came
};

// A 16-bit or float gain with the quirks of real filters: it may take only
// one channel, give what the sink cannot take, keep the first samples it
// gets (latency), drop bytes from the first one it passes, or always give
// back fewer bytes than it got.
struct Behaviour {
  float gain = 1.0f;
  bool monoOnly = false;
  bool cannotFeed = false;
  int keep = 0;
  int trimFirst = 0;
  int trimAlways = 0;
  int stopAfter = -1;  // after passing this many, keeps all it gets
  bool held = false;   // something else still holds it after its release
};

class TestTransform : public AudioTransform {
 public:
  TestTransform(std::string name, Behaviour b, GraphFormat f, Seen* seen)
      : name_(std::move(name)), b_(b), format_(f), seen_(seen) {}
  std::string Name() const override { return name_; }
  bool TakesInput(const GraphFormat& f) const override { return !b_.monoOnly || f.channels == 1; }
  bool GivesOutput(const GraphFormat&) const override { return !b_.cannotFeed; }
  bool StillReferenced() const override { return b_.held; }
  int32_t Receive(MediaSample& s, SampleReceiver& downstream) override {
    if (seen_ != nullptr) {
      seen_->samples.push_back(s);
      int16_t first = 0;
      if (s.actual >= 2) std::memcpy(&first, s.data, sizeof first);
      seen_->firstValues.push_back(first);
    }
    if (kept_ < b_.keep || (b_.stopAfter >= 0 && passedCount_ >= b_.stopAfter)) {
      ++kept_;
      return 0;
    }
    ++passedCount_;
    if (format_.tag == 3) {
      auto* v = reinterpret_cast<float*>(s.data);
      for (int32_t i = 0; i < s.actual / 4; ++i) v[i] *= b_.gain;
    } else {
      auto* v = reinterpret_cast<int16_t*>(s.data);
      for (int32_t i = 0; i < s.actual / 2; ++i) v[i] = static_cast<int16_t>(static_cast<float>(v[i]) * b_.gain);
    }
    int trim = b_.trimAlways;
    if (!passed_) trim += b_.trimFirst;
    passed_ = true;
    if (trim > 0) {
      std::memmove(s.data, s.data + trim, static_cast<size_t>(s.actual - trim));
      s.actual -= trim;
    }
    return downstream.Receive(s);
  }

 private:
  std::string name_;
  Behaviour b_;
  GraphFormat format_;
  Seen* seen_;
  int kept_ = 0;
  int passedCount_ = 0;
  bool passed_ = false;
};

TransformFactory Make(const std::string& name, Behaviour b = {}, GraphFormat f = {}, Seen* seen = nullptr) {
  return [=] { return std::make_unique<TestTransform>(name, b, f, seen); };
}

// A graph for 1024-frame blocks of 16-bit stereo at 44100 Hz.
struct Rig {
  explicit Rig(GraphFormat f = {}) : format(f), graph(FilterGraphMode::kRealtime, GraphOwnerKind::kTrack, f, 1024) {
    graph.onMessage = [this](const std::string& m) { messages.push_back(m); };
  }
  GraphFormat format;
  FilterGraph graph;
  std::vector<std::string> messages;
  Seen seen;
};

std::vector<int16_t> Stereo16(int frames, int16_t left, int16_t right) {
  std::vector<int16_t> v(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    v[2 * static_cast<size_t>(i)] = static_cast<int16_t>(left + i % 5);
    v[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(right - i % 3);
  }
  return v;
}

uint8_t* Bytes(std::vector<int16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }

TEST(FilterGraphPush, ThePrimerTheTimesAndWhatComesBack) {
  {
    SCOPED_TRACE("an empty chain: the primer counted, the block back unchanged");
    Rig r;
    ASSERT_EQ(r.graph.Run(), 0);
    EXPECT_EQ(r.graph.ReceivedSinceRun(), 1);
    // 4096 bytes of primer at 176400 bytes a second: 23 whole ms.
    EXPECT_EQ(r.graph.StreamTime(), 230000);
    std::vector<int16_t> block = Stereo16(1024, 1000, -2000);
    const std::vector<int16_t> before = block;
    r.graph.SendBlockToGraph(Bytes(block), 4096);
    EXPECT_EQ(block, before);
    EXPECT_EQ(r.graph.StreamTime(), 460000);
    EXPECT_TRUE(r.messages.empty());
  }
  {
    SCOPED_TRACE("through a gain: the primer zeros, times 0; the block with its times, doubled");
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("gain", {2.0f}, {}, &r.seen), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    std::vector<int16_t> block = Stereo16(1024, 1000, -2000);
    const std::vector<int16_t> before = block;
    r.graph.PushBlockThroughGraph(Bytes(block), 4096);
    ASSERT_EQ(r.seen.samples.size(), 2u);
    const MediaSample& primer = r.seen.samples[0];
    EXPECT_TRUE(primer.discontinuity);
    EXPECT_EQ(primer.start, 0);
    EXPECT_EQ(primer.end, 0);
    EXPECT_EQ(primer.actual, 4096);
    EXPECT_EQ(r.seen.samples[1].start, 230000);
    EXPECT_EQ(r.seen.samples[1].end, 460000);
    for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], 2 * before[i]) << i;
  }
  {
    SCOPED_TRACE("a graph that does not run passes blocks as they came until play start runs it");
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("gain", {2.0f}), false), 0);
    std::vector<int16_t> block = Stereo16(64, 100, 200);
    const std::vector<int16_t> before = block;
    r.graph.SendBlockToGraph(Bytes(block), 0);
    EXPECT_FALSE(r.graph.IsRunning());
    r.graph.SendBlockToGraph(Bytes(block), 256);
    // The mixing thread never starts it: that connects and reports.
    EXPECT_FALSE(r.graph.IsRunning());
    EXPECT_EQ(block, before);
    r.graph.StartForPlay();
    EXPECT_TRUE(r.graph.IsRunning());
    EXPECT_EQ(r.graph.ReceivedSinceRun(), 1);  // the primer went through at the start
    r.graph.SendBlockToGraph(Bytes(block), 256);
    EXPECT_EQ(block[0], 200);
  }
  {
    SCOPED_TRACE("blocks longer than the buffer go in chunks of it");
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("gain", {1.0f}, {}, &r.seen), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    std::vector<int16_t> block = Stereo16(2500, 1, 2);
    r.graph.PushBlockThroughGraph(Bytes(block), 10000);
    ASSERT_EQ(r.seen.samples.size(), 4u);
    EXPECT_EQ(r.seen.samples[1].actual, 4096);
    EXPECT_EQ(r.seen.samples[2].actual, 4096);
    EXPECT_EQ(r.seen.samples[3].actual, 1808);
  }
}

TEST(FilterGraphPush, LatencyShortSamplesAndTheSuitabilityCheck) {
  {
    SCOPED_TRACE("a filter that keeps the primer and a block: silence while nothing came back, no check");
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("late", {1.0f, false, false, 2}), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    EXPECT_EQ(r.graph.ReceivedSinceRun(), 0);
    std::vector<int16_t> first = Stereo16(1024, 500, 600);
    r.graph.PushBlockThroughGraph(Bytes(first), 4096);
    EXPECT_EQ(first, std::vector<int16_t>(2048, 0));
    std::vector<int16_t> second = Stereo16(1024, 700, 800);
    const std::vector<int16_t> before = second;
    r.graph.PushBlockThroughGraph(Bytes(second), 4096);
    EXPECT_EQ(second, before);
    EXPECT_TRUE(r.messages.empty());
  }
  {
    SCOPED_TRACE("the first sample back, shorter: right-aligned after zeros; later short ones at the start");
    Rig r;
    Behaviour b;
    b.keep = 1;  // the primer
    b.trimFirst = 400;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("short", b), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    std::vector<int16_t> block = Stereo16(1024, 500, 600);
    const std::vector<int16_t> before = block;
    r.graph.PushBlockThroughGraph(Bytes(block), 4096);
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(block[i], 0) << i;
    for (size_t i = 200; i < block.size(); ++i) ASSERT_EQ(block[i], before[i]) << i;  // shifted by 400 bytes, back in place
  }
  {
    SCOPED_TRACE("every block back shorter than sent: one message a run");
    Rig r;
    Behaviour b;
    b.trimAlways = 4;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("shorter", b), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    for (int k = 0; k < 4; ++k) {
      std::vector<int16_t> block = Stereo16(1024, 1, 2);
      r.graph.PushBlockThroughGraph(Bytes(block), 4096);
    }
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Used Plug-Ins are not suitable for realtime processing!");
  }
  {
    SCOPED_TRACE("a filter that stops giving back after two samples: told once, on the second kept one");
    Rig r;
    Behaviour b;
    b.stopAfter = 2;  // the primer and one block
    ASSERT_EQ(r.graph.AddFilter(-1, Make("stops", b), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    std::vector<size_t> told;
    for (int k = 0; k < 5; ++k) {
      std::vector<int16_t> block = Stereo16(16, 1, 2);
      r.graph.PushBlockThroughGraph(Bytes(block), 64);
      told.push_back(r.messages.size());
    }
    EXPECT_EQ(told, (std::vector<size_t>{0, 0, 1, 1, 1}));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Used Plug-Ins do not support synced operation!");
  }
  {
    SCOPED_TRACE("nothing ever comes back: no message while the blocks are silenced");
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("sink hole", {1.0f, false, false, 1000}), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    for (int k = 0; k < 3; ++k) {
      std::vector<int16_t> block = Stereo16(16, 1, 2);
      r.graph.PushBlockThroughGraph(Bytes(block), 64);
      EXPECT_EQ(block, std::vector<int16_t>(32, 0));
    }
    EXPECT_TRUE(r.messages.empty());
  }
}

TEST(FilterGraphPush, MonoProcessingFoldsAndSpreads) {
  struct Case {
    const char* name;
    uint32_t options;
    int16_t left, right;
    int16_t heard;       // what the chain gets
    int16_t outL, outR;  // what the block holds after a gain of 2
  };
  const Case cases[] = {
      {"the sum", 0x1, 1001, -3001, static_cast<int16_t>((1001 >> 1) + (-3001 >> 1)), -2002, -2002},
      {"the left channel alone: the right keeps its input", 0x3, 1001, -3001, 1001, 2002, -3001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.graph.SetOptions(c.options);
    ASSERT_TRUE(r.graph.IsMono());
    ASSERT_EQ(r.graph.AddFilter(-1, Make("gain", {2.0f}, {}, &r.seen), false), 0);
    ASSERT_EQ(r.graph.Run(), 0);
    std::vector<int16_t> block = {c.left, c.right, c.left, c.right};
    r.graph.PushBlockThroughGraph(Bytes(block), 8);
    ASSERT_EQ(r.seen.samples.size(), 2u);
    EXPECT_EQ(r.seen.samples[1].actual, 4);
    EXPECT_EQ(r.seen.samples[1].end - r.seen.samples[1].start, 0);  // 8 bytes: below a millisecond
    EXPECT_EQ(r.seen.firstValues[1], c.heard);
    EXPECT_EQ(block, (std::vector<int16_t>{c.outL, c.outR, c.outL, c.outR}));
  }
}

// The modes of a chain as letters: a active, S solo, b bypassed.
std::string Modes(const FilterGraph& g) {
  std::string out;
  for (int32_t i = 0; i < g.FilterCount(); ++i) {
    const PInNode* n = g.FindNode(i);
    out += n->mode == PluginNodeMode::kSolo ? 'S' : n->mode == PluginNodeMode::kBypassed ? 'b' : 'a';
  }
  return out;
}
std::string Names(const FilterGraph& g) {
  std::string out;
  for (int32_t i = 0; i < g.FilterCount(); ++i) {
    if (g.FindNode(i)->position != i) return "misnumbered";
    out += g.FindNode(i)->name;
  }
  return out;
}

TEST(FilterGraphChain, SoloBypassAndMoves) {
  struct Case {
    const char* name;
    std::function<void(FilterGraph&)> op;
    std::string names, modes;
    int32_t soloWord;
  };
  const Case cases[] = {
      {"solo", [](FilterGraph& g) { g.Solo(1); }, "ABC", "bSb", 2},
      {"solo on the solo filter ends solo", [](FilterGraph& g) { g.Solo(1), g.Solo(1); }, "ABC", "aaa", 1},
      {"bypass of another filter while one is solo changes nothing",
       [](FilterGraph& g) { g.Solo(1), (void)g.ToggleBypass(0); }, "ABC", "bSb", 2},
      {"bypass of the solo filter: all bypassed, solo over",
       [](FilterGraph& g) { g.Solo(1), (void)g.ToggleBypass(1); }, "ABC", "bbb", 1},
      {"bypass and back", [](FilterGraph& g) { (void)g.ToggleBypass(2), (void)g.ToggleBypass(2); }, "ABC", "aaa", 1},
      {"a stored mode applied", [](FilterGraph& g) { g.ApplyState(0, 3), g.ApplyState(2, 1); }, "ABC", "baa", 1},
      {"a filter added while one is solo comes bypassed",
       [](FilterGraph& g) { g.Solo(0), (void)g.AddFilter(2, Make("D"), false); }, "ABCD", "Sbbb", 2},
      {"added at -1: the head, every other renumbered",
       [](FilterGraph& g) { (void)g.AddFilter(-1, Make("D"), false); }, "DABC", "aaaa", 1},
      {"added after a place that is not there: nothing",
       [](FilterGraph& g) { EXPECT_EQ(g.AddFilter(7, Make("D"), false), 1); }, "ABC", "aaa", 1},
      {"removing the solo filter ends solo", [](FilterGraph& g) { g.Solo(1), (void)g.RemoveFilter(1, true); }, "AC",
       "bb", 1},
      {"moved down", [](FilterGraph& g) { g.MoveFilterWithin(0, 2); }, "BCA", "aaa", 1},
      {"moved up", [](FilterGraph& g) { g.MoveFilterWithin(2, 0); }, "CAB", "aaa", 1},
      {"moved to its own place: nothing", [](FilterGraph& g) { g.MoveFilterWithin(1, 1); }, "ABC", "aaa", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    for (const char* n : {"A", "B", "C"}) ASSERT_EQ(r.graph.AddFilter(r.graph.FilterCount() - 1, Make(n), false), 0);
    ASSERT_EQ(Names(r.graph), "ABC");
    c.op(r.graph);
    EXPECT_EQ(Names(r.graph), c.names);
    EXPECT_EQ(Modes(r.graph), c.modes);
    EXPECT_EQ(r.graph.SoloWord(), c.soloWord);
    EXPECT_EQ(r.graph.EstimatedRecordLength(), 140 + 204 * r.graph.FilterCount());
  }
}

TEST(FilterGraphChain, TheTypeConflictRule) {
  Behaviour monoOnly;
  monoOnly.monoOnly = true;
  Behaviour cannotFeed;
  cannotFeed.cannotFeed = true;
  struct Entry {
    std::string name;
    Behaviour b;
    int after = -2;  // -2: at the end
  };
  struct Case {
    const char* name;
    std::vector<Entry> chain;  // added in turn, no retry
    std::string names;
    int messages;
  };
  const Case cases[] = {
      {"the only filter refuses the format: gone, source to sink", {{"M", monoOnly}}, "", 1},
      {"a filter in the middle refuses: gone, the rest connected", {{"A", {}}, {"M", monoOnly}, {"B", {}}}, "AB", 1},
      {"the last cannot feed the sink: lost from the end", {{"A", {}}, {"X", cannotFeed}}, "A", 1},
      {"a filter behind one that gives nothing fit goes, then that one at the sink",
       {{"A", {}}, {"B", {}}, {"X", cannotFeed, 0}}, "A", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    for (const Entry& e : c.chain) {
      (void)r.graph.AddFilter(e.after == -2 ? r.graph.FilterCount() - 1 : e.after, Make(e.name, e.b), false);
    }
    EXPECT_EQ(Names(r.graph), c.names);
    EXPECT_EQ(static_cast<int>(r.messages.size()), c.messages);
    // Whatever is left passes audio: a block comes back.
    ASSERT_EQ(r.graph.Run(), 0);
    std::vector<int16_t> block = Stereo16(16, 300, 400);
    const std::vector<int16_t> before = block;
    r.graph.PushBlockThroughGraph(Bytes(block), 64);
    EXPECT_EQ(block, before);
  }
  {
    SCOPED_TRACE("a filter that refuses stereo, added with the mono retry: the chain goes mono and keeps it");
    Rig r;
    EXPECT_EQ(r.graph.AddFilter(-1, Make("M", monoOnly), true), 0);
    EXPECT_TRUE(r.graph.IsMono());
    EXPECT_EQ(Names(r.graph), "M");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.graph.AddFilter(0, Make("N", monoOnly), true), 0);
    EXPECT_EQ(Names(r.graph), "MN");
    // Back to stereo: neither fits any more; both go, told once.
    r.graph.SetOptions(0);
    EXPECT_FALSE(r.graph.IsMono());
    EXPECT_EQ(Names(r.graph), "");
    EXPECT_EQ(r.messages.size(), 1u);
  }
  {
    SCOPED_TRACE("without the retry it is refused, with the message");
    Rig r;
    EXPECT_EQ(r.graph.AddFilter(-1, Make("M", monoOnly), false), 1);
    EXPECT_FALSE(r.graph.IsMono());
    EXPECT_EQ(Names(r.graph), "");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("M"), std::string::npos) << r.messages[0];
  }
}

TEST(FilterGraphChain, AFilterMovedIntoAnotherChain) {
  Rig pre, post;
  for (const char* n : {"A", "B"}) ASSERT_EQ(pre.graph.AddFilter(pre.graph.FilterCount() - 1, Make(n), false), 0);
  ASSERT_EQ(post.graph.AddFilter(-1, Make("C"), false), 0);
  pre.graph.Solo(1);
  EXPECT_EQ(MoveFilterBetween(&pre.graph, 1, &post.graph, 0), 0);
  EXPECT_EQ(Names(pre.graph), "A");
  EXPECT_EQ(Names(post.graph), "BC");
  // The solo filter left: the chain it left is not solo any more.
  EXPECT_EQ(pre.graph.SoloWord(), 1);
  EXPECT_EQ(post.graph.EstimatedRecordLength(), 140 + 2 * 204);
  EXPECT_EQ(MoveFilterBetween(&pre.graph, 0, &post.graph, 5), 1);
  EXPECT_EQ(MoveFilterBetween(&pre.graph, 3, &post.graph, 0), 1);
  EXPECT_EQ(MoveFilterBetween(nullptr, 0, &post.graph, 0), 1);
}

// ---- the format set-up -----------------------------------------------------------------

TEST(FilterGraphSetup, TheFormatFollowsThePlayBufferTheEngineAndTheProject) {
  const struct {
    const char* name;
    FilterGraphMode mode;
    GraphOwnerKind owner;
    GraphSetupInputs in;
    int32_t channels, tag, frames, bytes;
    bool crossWidth;
  } cases[] = {
      {"real time, the play buffer", FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, {4096, 0, false, 1, 2, false, 48000},
       2, 1, 4096, 4096 * 8 + 4, false},
      {"a smaller option replaces it", FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, {4096, 500, true, 2, 2, false, 44100},
       2, 3, 500, 500 * 16 + 8, false},
      {"a larger one does not", FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, {4096, 9000, false, 2, 2, false, 44100},
       2, 1, 4096, 4096 * 8 + 4, false},
      {"a negative one: 1024", FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, {4096, -1, false, 2, 2, false, 44100},
       2, 1, 1024, 1024 * 8 + 4, false},
      {"a negative one and a shorter play buffer", FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, {512, -1, false, 2, 2, false, 44100},
       2, 1, 512, 512 * 8 + 4, false},
      {"a track takes its sample's channels", FilterGraphMode::kRealtime, GraphOwnerKind::kTrack, {4096, 0, false, 1, 2, false, 44100},
       1, 1, 4096, 4096 * 8 + 4, false},
      {"destructive, 16-bit project, float engine", FilterGraphMode::kDestructive, GraphOwnerKind::kDestructive, {4096, 0, true, 1, 2, false, 44100},
       1, 3, 4096, 65544, true},
      {"destructive, float project, 16-bit engine", FilterGraphMode::kDestructive, GraphOwnerKind::kDestructive, {4096, 0, false, 2, 4, false, 44100},
       2, 1, 4096, 32772, true},
      {"preview, two mono samples, widths alike", FilterGraphMode::kPreview, GraphOwnerKind::kDestructive, {4096, 0, false, 1, 2, true, 44100},
       2, 1, 4096, 32772, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphSetup s = SetupGraphFormat(c.mode, c.owner, c.in);
    EXPECT_EQ(s.format.channels, c.channels);
    EXPECT_EQ(s.format.tag, c.tag);
    EXPECT_EQ(s.format.rate, c.in.rate);
    EXPECT_EQ(s.bufferFrames, c.frames);
    EXPECT_EQ(s.bufferBytes, c.bytes);
    EXPECT_EQ(s.crossWidth, c.crossWidth);
  }
}

TEST(FilterGraphSetup, AGraphFollowingTheProgramIsRebuiltWhenThePlayBufferChanges) {
  const int32_t kept = GetPlayBufferSize();
  const bool keptFloat = ProgramProcessesInFloat();
  SetProgramProcessesInFloat(false);
  SetPlayBufferSize(2048);
  FilterGraph* graph = nullptr;
  ASSERT_NE(CreateFilterGraph(&graph, nullptr, FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, false), nullptr);
  Seen seen;
  ASSERT_EQ(graph->AddFilter(-1, Make("gain", {1.0f}, {}, &seen), false), 0);
  EXPECT_EQ(graph->BufferBytes(), 2048 * 8 + 4);
  SetPlayBufferSize(1000);
  // Any change of the chain checks the set-up first.
  (void)graph->Hold();
  (void)graph->ReleaseHold();
  EXPECT_EQ(graph->BufferBytes(), 1000 * 8 + 4);
  EXPECT_EQ(graph->FilterCount(), 1);
  StartLiveGraphsForPlay();
  ASSERT_TRUE(graph->IsRunning());
  std::vector<int16_t> block = Stereo16(2500, 1, 2);
  graph->SendBlockToGraph(Bytes(block), 10000);
  // The primer and 10000 bytes in chunks of 1000 frames.
  ASSERT_EQ(seen.samples.size(), 4u);
  EXPECT_EQ(seen.samples[1].actual, 4000);
  EXPECT_EQ(seen.samples[3].actual, 2000);
  StopLiveGraphs();
  EXPECT_FALSE(graph->IsRunning());
  EXPECT_TRUE(IsLiveFilterGraph(graph));
  const void* gone = graph;
  EXPECT_EQ(DestroyFilterGraph(&graph, true), 1);
  EXPECT_EQ(graph, nullptr);
  EXPECT_FALSE(IsLiveFilterGraph(gone));
  SetPlayBufferSize(kept);
  SetProgramProcessesInFloat(keptFloat);
}

// ---- the scrub gate ----------------------------------------------------------------------

TEST(FilterGraphPush, AScrubAtAnotherSpeedPassesBlocksUnlessThePluginsStayOn) {
  const struct {
    const char* name;
    bool scrubbing;
    double speed;
    bool keepOn;  // "Flags3" bit 0x80
    bool processed;
  } cases[] = {
      {"no scrub", false, 2.0, false, true},
      {"a scrub at speed 1", true, 1.000001, false, true},
      {"a scrub at another speed", true, 0.5, false, false},
      {"a scrub backwards at speed 1", true, -1.0, false, true},
      {"a scrub at another speed, the plug-ins kept on", true, 0.5, true, true},
  };
  const uint32_t flags3 = GetTransportSettings().flags3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("gain", {2.0f}), false), 0);
    r.graph.StartForPlay();
    GetTransportSettings().flags3 = c.keepOn ? (flags3 | 0x80u) : (flags3 & ~0x80u);
    SetScrubActive(c.scrubbing ? 1 : 0);
    (void)SetPlaySpeed(c.speed);
    std::vector<int16_t> block = Stereo16(64, 100, 200);
    r.graph.SendBlockToGraph(Bytes(block), 256);
    EXPECT_EQ(block[0], c.processed ? 200 : 100);
    SetScrubActive(0);
    (void)SetPlaySpeed(1.0);
  }
  GetTransportSettings().flags3 = flags3;
}

// ---- the destructive modes ----------------------------------------------------------------

// A mono project of values in its own scale, read and written by frames.
struct Range {
  std::vector<float> source;
  std::vector<float> written;
  int64_t refuseFrom = -1;  // the destination cannot grow past this frame
  GraphReadContext Reader() {
    return {[this](int64_t frame, float* out, int32_t n) {
              n = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(source.size()) - frame));
              std::copy_n(source.begin() + frame, n, out);
              return n;
            },
            0, static_cast<int64_t>(source.size()), 0};
  }
  GraphWriteContext Writer() {
    return {[this](int64_t frame, const float* in, int32_t n) {
              if (refuseFrom >= 0 && frame + n > refuseFrom) return false;
              if (written.size() < static_cast<size_t>(frame + n)) written.resize(static_cast<size_t>(frame + n));
              std::copy_n(in, n, written.begin() + frame);
              return true;
            },
            0};
  }
};

TEST(FilterGraphDestructive, ARangeRendersBlockByBlockInTheProjectsScale) {
  const struct {
    const char* name;
    int32_t tag;         // the engine's format
    int32_t sourceBits;  // the project's
    float value;         // every value of the range
    float gain;
    int64_t frames;
    int cancelAfter;     // blocks before a cancel, -1 none
    int64_t refuseFrom;
    int32_t done;
    int64_t writtenFrames;
    float expected;
  } cases[] = {
      {"16-bit through 16 bits", 1, 16, 10000.0f, 2.0f, 20000, -1, -1, 1, 20000, 20000.0f},
      {"16-bit through float", 3, 16, 10000.0f, 2.0f, 20000, -1, -1, 1, 20000, 20000.0f},
      {"float through float", 3, 32, 0.25f, 2.0f, 9000, -1, -1, 1, 9000, 0.5f},
      {"a float project over full scale through 16 bits: clipped, not wrapped", 1, 32, 1.5f, 1.0f, 9000, -1, -1, 1,
       9000, 32767.0f / 32768.0f},
      {"exactly one block", 1, 16, 300.0f, 1.0f, 8192, -1, -1, 1, 8192, 300.0f},
      {"cancelled after the first block: what was written stays", 1, 16, 300.0f, 2.0f, 20000, 1, -1, 0, 8192, 600.0f},
      {"a destination that cannot grow ends the render", 1, 16, 300.0f, 2.0f, 20000, -1, 10000, 0, 8192, 600.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GraphSetup setup;
    setup.format = {c.tag, 1, 44100};
    setup.bufferBytes = c.tag == 3 ? 65544 : 32772;
    setup.sourceBits = c.sourceBits;
    setup.crossWidth = (c.tag == 3) != (c.sourceBits == 32);
    FilterGraph graph(FilterGraphMode::kDestructive, GraphOwnerKind::kDestructive, setup);
    Seen seen;
    ASSERT_EQ(graph.AddFilter(-1, Make("gain", {c.gain}, setup.format, &seen), false), 0);
    Range range;
    range.source.assign(static_cast<size_t>(c.frames), c.value);
    range.refuseFrom = c.refuseFrom;
    graph.SetReadContext(range.Reader());
    graph.SetWriteContext(range.Writer());
    int blocks = 0;
    EXPECT_EQ(graph.RenderRange([&] { return ++blocks == c.cancelAfter; }), c.done);
    EXPECT_EQ(graph.RenderBlocks(), c.frames / 8192 + 1);
    EXPECT_FALSE(graph.IsRunning());
    ASSERT_EQ(static_cast<int64_t>(range.written.size()), c.writtenFrames);
    int wrong = 0;
    for (const float v : range.written) wrong += std::fabs(v - c.expected) > 1e-6f * std::max(1.0f, std::fabs(c.expected));
    EXPECT_EQ(wrong, 0) << range.written.front();
    ASSERT_FALSE(seen.samples.empty());
    EXPECT_TRUE(seen.samples.front().discontinuity);
    // A block's time is its length in whole milliseconds: 8192 frames of
    // mono at 44100 Hz are 185 ms.
    EXPECT_EQ(seen.samples.front().end, 1850000);
  }
}

TEST(FilterGraphDestructive, APreviewAtThePlayBufferSizeLoopsTheRangeWithoutAllocating) {
  const int32_t frames = GetTransportSettings().realTimeBufferSize;
  ASSERT_GT(frames, 0);
  const struct {
    const char* name;
    int32_t tag;
    int64_t rangeFrames;  // shorter than a buffer: the range loops inside one
    int keep;             // samples the transform keeps first (latency)
  } cases[] = {
      {"16 bits, a range longer than a buffer", 1, 3 * static_cast<int64_t>(frames) / 2, 0},
      {"float, a range shorter than a buffer", 3, frames / 3, 0},
      {"a filter that keeps its first sample", 1, 2 * static_cast<int64_t>(frames), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GraphSetup setup;
    setup.format = {c.tag, 2, 44100};
    setup.bufferBytes = c.tag == 3 ? 65544 : 32772;
    setup.sourceBits = 16;
    setup.crossWidth = c.tag == 3;
    FilterGraph graph(FilterGraphMode::kPreview, GraphOwnerKind::kDestructive, setup);
    Behaviour b;
    b.gain = 0.5f;
    b.keep = c.keep;
    ASSERT_EQ(graph.AddFilter(-1, Make("half", b, setup.format), false), 0);
    // Left: the frame number (mod 8000), right its negative.
    std::vector<float> source(2 * static_cast<size_t>(c.rangeFrames));
    for (size_t i = 0; i < source.size() / 2; ++i) {
      source[2 * i] = static_cast<float>(2 * (i % 8000));
      source[2 * i + 1] = -source[2 * i];
    }
    graph.SetReadContext({[&source](int64_t frame, float* out, int32_t n) {
                            std::copy_n(source.begin() + 2 * frame, 2 * n, out);
                            return n;
                          },
                          0, c.rangeFrames, 0});
    graph.ReservePreview(frames);
    ASSERT_EQ(graph.Run(), 0);
    std::vector<int16_t> out(2 * static_cast<size_t>(frames) * 3);
    {
      testing::RealtimeScope rt;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(graph.RenderPreviewBlock(out.data() + 2 * static_cast<size_t>(frames) * k, frames), 1);
      }
      EXPECT_EQ(rt.Violations(), 0u);
    }
    // What the kept sample held is never heard: the stream goes on after it.
    const int64_t skipped = c.keep > 0 ? std::min<int64_t>(frames, c.rangeFrames) : 0;
    int wrong = 0;
    for (size_t i = 0; i < out.size() / 2; ++i) {
      const int64_t frame = (static_cast<int64_t>(i) + skipped) % c.rangeFrames;
      const auto expected = static_cast<int16_t>(frame % 8000);
      wrong += out[2 * i] != expected || out[2 * i + 1] != -expected;
    }
    EXPECT_EQ(wrong, 0) << out[0] << " " << out[2];
    EXPECT_LT(graph.PreviewHeld(), 2 * frames);
    // Out of preview mode the buffer comes out silent.
    graph.SetMode(FilterGraphMode::kDestructive);
    EXPECT_EQ(graph.RenderPreviewBlock(out.data(), frames), 0);
    EXPECT_EQ(out[0], 0);
  }
}

// ---- the slots ---------------------------------------------------------------------------------

// ---- the release of a filter -----------------------------------------------------------

std::string CrashLog() {
  std::ifstream in(CrashLogPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FilterGraphSlots, AFilterStillHeldAfterItsReleaseIsNotedInTheCrashLogOnceInAHundred) {
  std::remove(CrashLogPath().c_str());
  // A filter in a slot's chain, taken out as the menu takes it out.
  auto insertAndRemove = [](bool held) {
    FilterGraph* slot = nullptr;
    ASSERT_NE(CreateFilterGraph(&slot, nullptr, FilterGraphMode::kRealtime, GraphOwnerKind::kMaster, false), nullptr);
    Behaviour b;
    b.held = held;
    ASSERT_EQ(slot->AddFilter(-1, Make("held", b), false), 0);
    ASSERT_EQ(RemovePluginFromGraph(&slot, 0), 0);
    EXPECT_EQ(slot, nullptr);
  };
  insertAndRemove(false);
  EXPECT_EQ(CrashLog(), "");
  const std::string line = "DX Plugin Instance release failed\r\n";
  const struct {
    int failures;      // held filters released so far
    std::string adds;  // what the log gained since the first
  } checks[] = {
      {1, ""},
      {2, ""},
      {99, ""},
      {100, "DX Plugin Instance release failed, Counter 100\r\n"},
      {101, "DX Plugin Instance release failed, Counter 100\r\n"},
      {200, "DX Plugin Instance release failed, Counter 100\r\nDX Plugin Instance release failed, Counter 200\r\n"},
  };
  int failures = 0;
  std::string first;
  for (const auto& c : checks) {
    SCOPED_TRACE(c.failures);
    while (failures < c.failures) {
      insertAndRemove(true);
      insertAndRemove(false);  // one nothing else holds counts for nothing
      ++failures;
    }
    if (failures == 1) {
      first = CrashLog();
      // The first one under the log's dated header.
      EXPECT_EQ(first.rfind("\r\n\r\n------", 0), 0u) << first;
      ASSERT_GE(first.size(), line.size());
      EXPECT_EQ(first.substr(first.size() - line.size()), line);
      EXPECT_EQ(first.find(line), first.size() - line.size());
    }
    EXPECT_EQ(CrashLog(), first + c.adds);
  }
  std::remove(CrashLogPath().c_str());
}

TEST(FilterGraphSlots, TheRegistryInsertsNamesBypassesAndRemoves) {
  EXPECT_EQ(FilterRegistryCount(), 1);  // this system installs none
  EXPECT_EQ(FilterRegistryName(0), "No effect");
  const int32_t gain = RegisterFilter("Gain", Make("Gain", {2.0f}));
  const int32_t echo = RegisterFilter("Echo", Make("Echo", {1.0f}));
  ASSERT_EQ(FilterRegistryCount(), 3);
  FilterGraph* slot = nullptr;
  EXPECT_EQ(InsertPluginIntoGraph(nullptr, &slot, GraphOwnerKind::kMaster, 7, 0), 1);
  EXPECT_EQ(slot, nullptr);
  std::vector<std::string> messages;
  ASSERT_EQ(InsertPluginIntoGraph(nullptr, &slot, GraphOwnerKind::kMaster, gain, 0), 0);
  ASSERT_NE(slot, nullptr);
  slot->onMessage = [&messages](const std::string& m) { messages.push_back(m); };
  const struct {
    int32_t registry, position;
    const char* names;
  } inserts[] = {{echo, 0, "Echo\nGain\n"}, {gain, 9, "Echo\nGain\nGain\n"}, {echo, 1, "Echo\nEcho\nGain\nGain\n"}};
  for (const auto& c : inserts) {
    ASSERT_EQ(InsertPluginIntoGraph(nullptr, &slot, GraphOwnerKind::kMaster, c.registry, c.position), 0);
    EXPECT_EQ(ListGraphPluginNames(slot), c.names);
  }
  // Each insert opened the new filter's page: there is none.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "No special property page available!");
  std::string name;
  EXPECT_EQ(GetGraphPluginName(2, &name, 2, slot), 1);
  EXPECT_EQ(name, "Ga");
  EXPECT_EQ(GetGraphPluginName(9, &name, 64, slot), 0);
  EXPECT_EQ(name, "No effect");
  EXPECT_EQ(ToggleGraphFilterBypass(1, slot), 1);
  EXPECT_TRUE(IsGraphFilterBypassed(1, slot));
  EXPECT_FALSE(IsGraphFilterBypassed(0, slot));
  EXPECT_EQ(ToggleGraphFilterBypass(9, slot), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RemovePluginFromGraph(&slot, 0), 0);
  EXPECT_EQ(ListGraphPluginNames(slot), "Gain\n");
  const void* last = slot;
  EXPECT_EQ(RemovePluginFromGraph(&slot, 0), 0);
  // The emptied chain goes with its slot.
  EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(IsLiveFilterGraph(last));
  ClearFilterRegistry();
  EXPECT_EQ(FilterRegistryCount(), 1);
}

}  // namespace
}  // namespace rx
