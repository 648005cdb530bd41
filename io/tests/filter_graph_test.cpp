// The in-process filter chain of a plug-in slot: blocks pushed through test
// transforms (standing for DirectX plug-in filters), the primer after each
// run, the stream times, the first short sample, the mono fold, the
// suitability messages, and the chain rules: solo, bypass, the type
// conflict, the mono retry and the moves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "io/plugins/filter_graph.h"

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
};

class TestTransform : public AudioTransform {
 public:
  TestTransform(std::string name, Behaviour b, GraphFormat f, Seen* seen)
      : name_(std::move(name)), b_(b), format_(f), seen_(seen) {}
  std::string Name() const override { return name_; }
  bool TakesInput(const GraphFormat& f) const override { return !b_.monoOnly || f.channels == 1; }
  bool GivesOutput(const GraphFormat&) const override { return !b_.cannotFeed; }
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
    SCOPED_TRACE("a graph that does not run starts on the first block, which passes as it came");
    Rig r;
    ASSERT_EQ(r.graph.AddFilter(-1, Make("gain", {2.0f}), false), 0);
    std::vector<int16_t> block = Stereo16(64, 100, 200);
    const std::vector<int16_t> before = block;
    r.graph.SendBlockToGraph(Bytes(block), 0);
    EXPECT_FALSE(r.graph.IsRunning());
    r.graph.SendBlockToGraph(Bytes(block), 256);
    EXPECT_TRUE(r.graph.IsRunning());
    EXPECT_EQ(block, before);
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

}  // namespace
}  // namespace rx
