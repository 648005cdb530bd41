// The group side of an analyser window group: numbering, activation,
// storing and reopening the slots, closing, the default kind and the
// choice of source, with windows that need no screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_peak_analyser.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effects/compute/playback_visualisation.h"
#include "platform/base/profile_ini.h"

namespace rx {
namespace {

// A window without a dialog: its analyser is a peak meter whatever the
// kind (the group's choices are under test, not the analysers), and it
// leaves the group when its close is asked for, as a dialog's close does.
class PlainWindow : public VisuGroupWindow {
 public:
  PlainWindow(VisuWindowList& g, const VisuSettings& s, std::vector<std::string>* log)
      : VisuGroupWindow(g, s), log_(log) {}
  ~PlainWindow() override { log_->push_back("destroyed " + std::to_string(Kind())); }
  bool CreateAnalyzer(uint32_t mode, int32_t frames, int32_t channels) override {
    readMode = mode, framesPerRead = frames, readChannels = channels;
    auto a = std::make_unique<VisuAnalPeak>(&Group());
    (void)a->Configure(mode, frames, channels, 0);
    SetRegistration(Group().Register(std::move(a), 0));
    return Registration() != 0;
  }
  void RequestClose() override {
    log_->push_back("close " + std::to_string(Number()));
    if (leavesOnClose) {
      (void)Group().Unregister(Registration());
      SetRegistration(0);
      (void)Group().RemoveWindow(this);
    }
  }
  void TakePlacement() override { Settings().left = 10 * Number(); }
  void ResetDisplay(bool clear, bool hold) override {
    ++resets;
    cleared = clear;
    heldReset = hold;
  }
  void Update() override { ++updates; }
  void RebuildCaption() override { ++captions; }
  void Redraw() override { ++redraws; }
  [[nodiscard]] int32_t DisplayChannels() const override { return displayChannels; }
  bool leavesOnClose = true;
  int32_t displayChannels = 0;  // the channels the window last drew
  uint32_t readMode = 0;  // what the group asked the analyser to read
  int32_t framesPerRead = 0, readChannels = 0;
  int resets = 0, updates = 0, captions = 0, redraws = 0;
  bool cleared = false, heldReset = false;

 private:
  std::vector<std::string>* log_;
};

struct Group {
  explicit Group(int32_t id) : list(id) {
    list.SetWindowFactory([this](VisuWindowList& g, const VisuSettings& s) -> std::unique_ptr<VisuGroupWindow> {
      return std::make_unique<PlainWindow>(g, s, &log);
    });
  }
  PlainWindow* Open(int32_t kind) {
    VisuSettings s;
    s.type = kind;
    return static_cast<PlainWindow*>(list.CreateWindow(&s, 44100, true));
  }
  std::vector<std::string> log;
  VisuWindowList list;
};

TEST(VisuGroups, KindsWithoutAnAnalyserGiveNoWindowAndTheRecordGroupHoldsFive) {
  const struct {
    int32_t group, kind;
    bool made;
  } cases[] = {
      {kVisuGroupPlayback, kVisuFft1, true}, {kVisuGroupPlayback, kVisuFft3, false},
      {kVisuGroupPlayback, kVisuTuner, false}, {kVisuGroupPlayback, 12, false},
      {kVisuGroupRecord, kVisuPeak, true},   {kVisuGroupRecord, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Group g(c.group);
    EXPECT_EQ(g.Open(c.kind) != nullptr, c.made);
    EXPECT_EQ(g.list.WindowCount(), c.made ? 1 : 0);
    EXPECT_EQ(g.list.RegisteredCount(), c.made ? 1 : 0) << "a refused window leaves no analyser behind";
  }
  Group record(kVisuGroupRecord);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(record.list.CanAddWindow());
    ASSERT_NE(record.Open(kVisuOsci), nullptr);
  }
  EXPECT_FALSE(record.list.CanAddWindow()) << "the sixth record window is refused";
  Group playback(kVisuGroupPlayback);
  for (int i = 0; i < 6; ++i) ASSERT_NE(playback.Open(kVisuOsci), nullptr);
  EXPECT_TRUE(playback.list.CanAddWindow());
}

// How much each kind's analyser reads a call: fixed for the scopes and
// meters, a tenth of the ring for the peak meter, the window's own FFT size
// and band count for the two spectra.
TEST(VisuGroups, EachKindsAnalyserReadsItsShareOfTheRing) {
  const struct {
    int32_t kind;
    uint32_t mode;
    int32_t frames, channels;
  } cases[] = {
      {kVisuOsci, 0x10000, 800, 2}, {kVisuPhase, 0x10000, 500, 2}, {kVisuPeak, 0x100, 4410, 2},
      {kVisuFft1, 0x100, 4096, 3},  {kVisuFft2, 0x100, 4096, 3},   {kVisuCorr, 0x100, 800, 2},
      {kVisuDir, 0x100, 800, 2},    {kVisuBit, 0x100, 800, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Group g(kVisuGroupPlayback);
    VisuSettings s;
    s.type = c.kind;
    s.fftSize = 4096;
    s.analyzerBands = 3;
    auto* w = static_cast<PlainWindow*>(g.list.CreateWindow(&s, 44100, true));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->readMode, c.mode);
    EXPECT_EQ(w->framesPerRead, c.frames);
    EXPECT_EQ(w->readChannels, c.channels);
  }
}

TEST(VisuGroups, StoredSlotsKeepTheFreeWindowsAndReopenThemInOrder) {
  Group g(kVisuGroupPlayback);
  PlainWindow* one = g.Open(kVisuFft1);
  PlainWindow* two = g.Open(kVisuPhase);
  PlainWindow* three = g.Open(kVisuPeak);
  ASSERT_TRUE(one && two && three);
  int owner = 0;
  two->SetOwner(&owner);  // embedded in an effect dialog
  VisuSettings slots[kPlaybackVisSlots];
  for (VisuSettings& s : slots) s.flags = 1;  // stale open bits
  g.list.StoreWindows(slots, kPlaybackVisSlots);
  for (int n = 1; n <= kPlaybackVisSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(slots[n - 1].flags & 1, n == 1 || n == 3 ? 1 : 0);
  }
  EXPECT_EQ(slots[0].type, kVisuFft1);
  EXPECT_EQ(slots[2].type, kVisuPeak);
  EXPECT_EQ(slots[2].left, 30) << "the placement is taken before the slot is written";
  EXPECT_EQ(g.list.CloseAllWindows(), 3);
  EXPECT_EQ(g.list.WindowCount(), 0);

  Group again(kVisuGroupPlayback);
  EXPECT_EQ(again.list.OpenWindows(slots, kPlaybackVisSlots, true, 2, nullptr, 48000), 2);
  ASSERT_EQ(again.list.WindowCount(), 2);
  EXPECT_EQ(again.list.WindowByNumber(1)->Kind(), kVisuFft1);
  EXPECT_EQ(again.list.WindowByNumber(2)->Kind(), kVisuPeak);
  EXPECT_EQ(again.list.WindowByNumber(2)->Number(), 2) << "renumbered: slot 3 comes back as window 2";
}

TEST(VisuGroups, AGroupOpenedWithoutStoredSlotsGetsTheDefaultKind) {
  const std::string profile = ::testing::TempDir() + "visu_groups_default.ini";
  const struct {
    const char* name;
    int32_t slotOneKind;
    const char* plainType;  // "OsciType" of the sections without suffix, null none
    int32_t kind;
  } cases[] = {
      {"never stored", -1, nullptr, kVisuFft1},
      {"never stored, the plain sections name a meter", -1, "2", kVisuPeak},
      {"slot 1 held an oscillograph", kVisuOsci, nullptr, kVisuOsci},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(profile.c_str());
    if (c.plainType != nullptr) (void)WriteIniString("Factors", "OsciType", c.plainType, profile);
    Group g(kVisuGroupPlayback);
    VisuSettings slots[kPlaybackVisSlots];
    slots[0].type = c.slotOneKind;
    EXPECT_EQ(g.list.OpenWindows(slots, kPlaybackVisSlots, true, 2, nullptr, 44100, profile), 1);
    ASSERT_EQ(g.list.WindowCount(), 1);
    EXPECT_EQ(g.list.WindowByNumber(1)->Kind(), c.kind);
    EXPECT_GT(g.list.RingCapacity(), 0);
  }
  // A group opened without a rate sizes its ring for two seconds at 44100 Hz.
  for (const int32_t rate : {0, -1}) {
    SCOPED_TRACE(rate);
    std::remove(profile.c_str());
    Group g(kVisuGroupPlayback);
    VisuSettings slots[kPlaybackVisSlots];
    EXPECT_EQ(g.list.OpenWindows(slots, kPlaybackVisSlots, true, 2, nullptr, rate, profile), 1);
    EXPECT_EQ(g.list.RingCapacity(), 2 * 44100);
  }
  // The record group's windows, stored or its default one, belong to the
  // dialog that opened them; the playback group's to none.
  for (const int32_t id : {kVisuGroupPlayback, kVisuGroupRecord}) {
    for (const bool stored : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "group " << id << (stored ? ", stored slot" : ", default window"));
      std::remove(profile.c_str());
      Group g(id);
      VisuSettings slots[kRecordVisSlots];
      slots[0].type = kVisuPeak;
      slots[0].flags = stored ? 1 : 0;
      const int owner = 0;
      (void)g.list.OpenWindows(slots, kRecordVisSlots, true, 2, &owner, 44100, profile);
      ASSERT_EQ(g.list.WindowCount(), 1);
      EXPECT_EQ(g.list.WindowByNumber(1)->Owner(), id == kVisuGroupRecord ? &owner : nullptr);
    }
  }
  // With windows open, the first kind of 3, 2, 1, 0, 4, 6, 7 missing.
  Group g(kVisuGroupPlayback);
  ASSERT_NE(g.Open(kVisuFft1), nullptr);
  ASSERT_NE(g.Open(kVisuPhase), nullptr);
  EXPECT_EQ(g.list.PickDefaultKind(kVisuOsci), kVisuPeak);
  std::remove(profile.c_str());
}

// The default kind walks 3, 2, 1, 0, 4, 6, 7 and takes the first the open
// windows lack, to the last of them; with all seven open, or none, slot 1's.
TEST(VisuGroups, TheDefaultKindIsTheFirstOfItsOrderTheGroupLacks) {
  const struct {
    std::vector<int32_t> open;
    int32_t slotOne, want;
  } cases[] = {
      {{}, kVisuOsci, kVisuOsci},
      {{}, -1, -1},
      {{kVisuPeak}, kVisuOsci, kVisuFft1},
      {{kVisuFft1}, kVisuOsci, kVisuPeak},
      {{kVisuFft1, kVisuPeak}, kVisuOsci, kVisuPhase},
      {{kVisuFft1, kVisuPeak, kVisuPhase}, kVisuFft2, kVisuOsci},
      {{kVisuOsci, kVisuPhase, kVisuPeak, kVisuFft1}, kVisuOsci, kVisuFft2},
      {{kVisuOsci, kVisuPhase, kVisuPeak, kVisuFft1, kVisuFft2}, kVisuOsci, kVisuCorr},
      {{kVisuOsci, kVisuPhase, kVisuPeak, kVisuFft1, kVisuFft2, kVisuCorr}, kVisuOsci, kVisuDir},
      {{kVisuDir, kVisuCorr, kVisuFft2, kVisuOsci, kVisuPhase, kVisuPeak, kVisuFft1}, kVisuPhase, kVisuPhase},
      {{kVisuDir, kVisuCorr, kVisuFft2, kVisuOsci, kVisuPhase, kVisuPeak, kVisuFft1, kVisuBit}, -1, -1},
      {{kVisuBit}, kVisuOsci, kVisuFft1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.open.size() << " open, slot 1 kind " << c.slotOne);
    Group g(kVisuGroupPlayback);
    for (int32_t kind : c.open) ASSERT_NE(g.Open(kind), nullptr) << kind;
    EXPECT_EQ(g.list.PickDefaultKind(c.slotOne), c.want);
  }
}

TEST(VisuGroups, TheMostRecentWindowAndClosingAll) {
  Group g(kVisuGroupPlayback);
  PlainWindow* a = g.Open(kVisuOsci);
  PlainWindow* b = g.Open(kVisuPeak);
  PlainWindow* never = g.Open(kVisuPhase);
  ASSERT_TRUE(a && b && never);
  uint64_t stamp = 0;
  EXPECT_EQ(g.list.MostRecentWindow(stamp), nullptr) << "no window was activated";
  a->SetStamp(5);
  b->SetStamp(5);
  stamp = 0;
  EXPECT_EQ(g.list.MostRecentWindow(stamp), a) << "the first wins a tie";
  EXPECT_EQ(stamp, 5u);
  b->SetStamp(7);
  stamp = 0;
  EXPECT_EQ(g.list.MostRecentWindow(stamp), b);
  // Every window closes, the never-activated one too; one whose dialog did
  // not take it out leaves all the same.
  never->leavesOnClose = false;
  EXPECT_EQ(g.list.CloseAllWindows(), 3);
  EXPECT_EQ(g.list.WindowCount(), 0);
  EXPECT_EQ(g.list.RegisteredCount(), 0);
  EXPECT_EQ(g.list.RingCapacity(), 0) << "the last window frees the ring";
  EXPECT_EQ(g.log[0], "close 2") << "most recent first";
  (void)g.list.Tick();
  uint64_t none = 0;
  (void)g.list.MostRecentWindow(none);
  EXPECT_EQ(std::count_if(g.log.begin(), g.log.end(), [](const std::string& s) { return s.rfind("destroyed", 0) == 0; }),
            3);
}

// A window that goes without being closed is forgotten: the others are
// numbered anew, the last one gone frees the ring; one not in the group
// changes nothing.
TEST(VisuGroups, AWindowForgottenLeavesTheOthersNumberedAnew) {
  Group g(kVisuGroupPlayback);
  PlainWindow* a = g.Open(kVisuOsci);
  PlainWindow* b = g.Open(kVisuPeak);
  PlainWindow* c = g.Open(kVisuFft1);
  ASSERT_TRUE(a && b && c);
  g.list.Forget(b);
  ASSERT_EQ(g.list.WindowCount(), 2);
  EXPECT_EQ(g.list.WindowByNumber(2), c);
  EXPECT_EQ(c->Number(), 2);
  g.list.Forget(b);
  EXPECT_EQ(g.list.WindowCount(), 2) << "forgotten once";
  g.list.Forget(a);
  EXPECT_EQ(c->Number(), 1);
  EXPECT_GT(g.list.RingCapacity(), 0);
  g.list.Forget(c);
  EXPECT_EQ(g.list.WindowCount(), 0);
  EXPECT_EQ(g.list.RingCapacity(), 0) << "the last window frees the ring";
  for (PlainWindow* w : {a, b, c}) {
    (void)g.list.Unregister(w->Registration());
    delete w;
  }
}

// A change of the ring's channels reaches only the windows that drew
// another count: the phase scope clears, the peak meter gets a new analyser.
TEST(VisuGroups, AChannelChangeReachesTheWindowsThatDrewAnotherCount) {
  Group g(kVisuGroupPlayback);
  (void)g.list.SetRingFormat(kVisuMinRingFrames, 2);
  PlainWindow* meter = g.Open(kVisuPeak);  // the first: a new registration has another id
  PlainWindow* same = g.Open(kVisuPhase);
  PlainWindow* other = g.Open(kVisuPhase);
  ASSERT_TRUE(same && other && meter);
  same->displayChannels = 2;
  other->displayChannels = 1;
  meter->displayChannels = 1;
  const uint32_t before = meter->Registration();
  g.list.OnChannelsChanged();
  EXPECT_EQ(same->resets, 0);
  EXPECT_EQ(other->resets, 1);
  EXPECT_TRUE(other->cleared);
  EXPECT_NE(meter->Registration(), before) << "a new analyser for the meter";
  meter->displayChannels = 2;
  const uint32_t kept = meter->Registration();
  g.list.OnChannelsChanged();
  EXPECT_EQ(meter->Registration(), kept);
}

// The windows of one kind, and with kind -1 every analyser the group feeds.
TEST(VisuGroups, TheWindowsOfAKindAndOfAll) {
  Group g(kVisuGroupPlayback);
  ASSERT_TRUE(g.Open(kVisuOsci) && g.Open(kVisuPeak) && g.Open(kVisuPeak));
  const struct {
    int32_t kind, count;
  } cases[] = {{kVisuPeak, 2}, {kVisuOsci, 1}, {kVisuFft1, 0}, {-1, 3}};
  for (const auto& c : cases) EXPECT_EQ(g.list.CountOfKind(c.kind), c.count) << "kind " << c.kind;
}

TEST(VisuGroups, GroupFlagsAndTheTickSizeTheRingTheWritersAskedFor) {
  Group record(kVisuGroupRecord);
  int32_t flags = 0x70;
  record.list.GroupFlags(flags);
  EXPECT_EQ(flags, 0x70 | kVisModeRecord | 1);
  PlainWindow* w = record.Open(kVisuOsci);
  ASSERT_NE(w, nullptr);
  record.list.GroupFlags(flags);
  EXPECT_EQ(flags, 0x70 | kVisModeRecord);
  Group playback(kVisuGroupPlayback);
  playback.list.GroupFlags(flags);
  EXPECT_EQ(flags, 0x70 | kVisModePlayback);

  // A block of another length is dropped and its size made at the tick.
  std::vector<float> block(static_cast<size_t>(32768) * 2, 0.5f);
  EXPECT_EQ(record.list.Write(false, false, block.data(), kVisuFormatFloat, 2, 32768, 0, 32768, 0, 0), 0);
  EXPECT_TRUE(record.list.Tick());
  EXPECT_EQ(record.list.RingCapacity(), 262144);
  EXPECT_EQ(w->updates, 1);
  EXPECT_EQ(record.list.Write(false, false, block.data(), kVisuFormatFloat, 2, 32768, 0, 32768, 0, 0), 32768);
}

TEST(VisuGroups, EachTickUpdatesEveryWindowOfTheGroupOnce) {
  for (const int count : {1, 2, 5}) {
    SCOPED_TRACE(count);
    Group record(kVisuGroupRecord);
    std::vector<PlainWindow*> windows;
    for (int i = 0; i < count; ++i) {
      windows.push_back(record.Open(kVisuOsci));
      ASSERT_NE(windows.back(), nullptr);
    }
    EXPECT_TRUE(record.list.Tick());
    EXPECT_TRUE(record.list.Tick());
    for (int i = 0; i < count; ++i) EXPECT_EQ(windows[i]->updates, 2) << "window " << i + 1;
  }
  Group empty(kVisuGroupPlayback);
  EXPECT_FALSE(empty.list.Tick()) << "no window: nothing to step";
}

TEST(VisuGroups, TheChosenSourceResetsTheRingAndTheDisplays) {
  Group g(kVisuGroupPlayback);
  PlainWindow* w = g.Open(kVisuPeak);
  ASSERT_NE(w, nullptr);
  int project = 0, other = 0;
  const struct {
    const char* step;
    int32_t track;  // -2: SelectBus (-1)
    const void* project;
    bool force;
    int resets;  // displays reset by the step
    int32_t shown;  // GetSourceFor (project) afterwards
  } steps[] = {
      {"track 3", 3, &project, false, 1, 3},
      {"the same track again", 3, &project, false, 0, 3},
      {"forced", 3, &project, true, 1, 3},
      {"another project", 3, &other, false, 1, -1},
      {"the master", -2, nullptr, false, 1, -1},
      {"the master again", -2, nullptr, false, 0, -1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const int before = w->resets;
    if (s.track == -2)
      g.list.SelectBus(-1);
    else
      (void)g.list.SelectProjectSource(s.project, s.track, s.force);
    EXPECT_EQ(w->resets - before, s.resets);
    EXPECT_EQ(g.list.GetSourceFor(&project), s.shown);
  }
  // A track chosen after a bus leaves the bus.
  g.list.SelectBus(2);
  ASSERT_TRUE(g.list.SelectProjectSource(&project, -1, false));
  EXPECT_EQ(g.list.Bus(), -1);
  const int before = w->resets;
  g.list.SelectBus(-1);
  EXPECT_EQ(w->resets, before) << "the master again";
}

// Only the playback group's choice is the track the mix hands over; the
// record group keeps its own.
TEST(VisuGroups, OnlyThePlaybackGroupsSourceIsTheMixs) {
  int project = 0;
  SetVisualisationSource(-1);
  Group record(kVisuGroupRecord), playback(kVisuGroupPlayback);
  ASSERT_TRUE(record.list.SelectProjectSource(&project, 4, false));
  EXPECT_EQ(GetVisualisationSource(nullptr), -1) << "the record group's track";
  EXPECT_EQ(record.list.GetSourceFor(&project), 4);
  ASSERT_TRUE(playback.list.SelectProjectSource(&project, 2, false));
  EXPECT_EQ(GetVisualisationSource(nullptr), 2) << "the playback group's track";
  SetVisualisationSource(-1);
}

// A reset of all windows reaches each of three (the last one too) with the
// caller's clear and hold, rebuilds its caption and redraws it; the
// spectrogramme is left out when asked. Closing a kind closes its first
// window, or every one of it; a renumbering numbers every window anew.
TEST(VisuGroups, GroupCommandsReachEveryWindowTheyName) {
  for (const bool skip : {false, true}) {
    for (const bool clear : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "skip " << skip << ", clear " << clear);
      Group g(kVisuGroupPlayback);
      PlainWindow* w[] = {g.Open(kVisuOsci), g.Open(kVisuPeak), g.Open(kVisuFft2)};
      ASSERT_TRUE(w[0] && w[1] && w[2]);
      for (PlainWindow* x : w) x->captions = x->redraws = x->resets = 0;
      EXPECT_EQ(g.list.ResetAllWindows(clear, skip, !clear), 3);
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int once = skip && i == 2 ? 0 : 1;
        EXPECT_EQ(w[i]->resets, once);
        EXPECT_EQ(w[i]->captions, once);
        EXPECT_EQ(w[i]->redraws, once);
        if (once == 1) {
          EXPECT_EQ(w[i]->cleared, clear);
          EXPECT_EQ(w[i]->heldReset, !clear);
        }
      }
    }
  }
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all" : "first");
    Group g(kVisuGroupPlayback);
    ASSERT_NE(g.Open(kVisuPeak), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(g.Open(kVisuOsci), nullptr);
    g.log.clear();
    g.list.CloseWindowsOfKind(kVisuOsci, all);
    // Each close renumbers the rest: the next of the kind is number 2 again.
    EXPECT_EQ(g.log, std::vector<std::string>(all ? 3 : 1, "close 2"));
    ASSERT_EQ(g.list.WindowCount(), all ? 1 : 3);
    EXPECT_EQ(g.list.WindowByNumber(1)->Kind(), kVisuPeak);
    // What stays is numbered from 1, each caption rebuilt.
    for (int n = 1; n <= g.list.WindowCount(); ++n) EXPECT_EQ(g.list.WindowByNumber(n)->Number(), n);
  }
}

// Window 1 is handed out unless it is of the kind asked about; a later
// window of that kind does not count.
TEST(VisuGroups, TheFirstWindowUnlessItIsOfTheKind) {
  Group g(kVisuGroupPlayback);
  EXPECT_EQ(g.list.FirstWindowUnlessKind(kVisuPeak), nullptr) << "no window";
  PlainWindow* first = g.Open(kVisuOsci);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(g.Open(kVisuPeak), nullptr);
  EXPECT_EQ(g.list.FirstWindowUnlessKind(kVisuPeak), first);
  EXPECT_EQ(g.list.FirstWindowUnlessKind(kVisuFft1), first);
  EXPECT_EQ(g.list.FirstWindowUnlessKind(kVisuOsci), nullptr);
}

// The record group's reset reaches each of its windows, or only the one
// made active last.
TEST(VisuGroups, TheRecordResetReachesEachWindowOrTheMostRecentOne) {
  for (const bool onlyMostRecent : {false, true}) {
    SCOPED_TRACE(onlyMostRecent ? "the most recent" : "each");
    Group g(kVisuGroupRecord);
    PlainWindow* w[] = {g.Open(kVisuPeak), g.Open(kVisuOsci), g.Open(kVisuFft1)};
    ASSERT_TRUE(w[0] && w[1] && w[2]);
    // The middle one was activated last.
    w[0]->SetStamp(3), w[1]->SetStamp(9), w[2]->SetStamp(5);
    for (PlainWindow* x : w) x->resets = x->redraws = 0;
    ResetRecordVisualisation(g.list, true, onlyMostRecent);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const int once = !onlyMostRecent || i == 1 ? 1 : 0;
      EXPECT_EQ(w[i]->resets, once);
      EXPECT_EQ(w[i]->redraws, once);
      if (once == 1) {
        EXPECT_TRUE(w[i]->cleared);
        EXPECT_FALSE(w[i]->heldReset);
      }
    }
  }
}

TEST(VisuGroups, TheMoreRecentOfTheTwoGroups) {
  Group playback(kVisuGroupPlayback), record(kVisuGroupRecord);
  PlainWindow* p = playback.Open(kVisuOsci);
  PlainWindow* r = record.Open(kVisuPeak);
  ASSERT_TRUE(p && r);
  const struct {
    uint64_t playbackStamp, recordStamp;
    int which;
    VisuGroupWindow* found;
  } cases[] = {
      {4, 4, -1, r},       {5, 4, -1, p},      {3, 4, -1, r},       {5, 9, 1, p},
      {5, 9, 2, r},        {5, 9, 0, nullptr}, {0, 0, -1, nullptr}, {7, 0, -1, p},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.playbackStamp) + " " + std::to_string(c.recordStamp) + " " +
                 std::to_string(c.which));
    p->SetStamp(c.playbackStamp);
    r->SetStamp(c.recordStamp);
    EXPECT_EQ(MostRecentOfGroups(playback.list, record.list, c.which), c.found);
  }
}

// What the popup's "Reset all" and a changed setting reach: the most
// recent window's group, and the kind defaults of that window's group.
TEST(VisuGroups, ResetsAndKindDefaultsActOnTheMostRecentWindowsGroup) {
  Group playback(kVisuGroupPlayback), record(kVisuGroupRecord);
  PlainWindow* p1 = playback.Open(kVisuOsci);
  PlainWindow* p2 = playback.Open(kVisuFft2);
  PlainWindow* r1 = record.Open(kVisuPeak);
  ASSERT_TRUE(p1 && p2 && r1);
  EXPECT_FALSE(ResetVisualisationWindows(playback.list, record.list, true, false, false, true)) << "none activated";
  p1->SetStamp(3);
  r1->SetStamp(3);
  const struct {
    const char* name;
    bool onlyOne, keepSpectrogramme;
    int p1, p2, r1;  // displays reset
  } cases[] = {
      {"tie: the record window alone", true, false, 0, 0, 1},
      {"tie: the record group", false, false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p1->resets = p2->resets = r1->resets = 0;
    EXPECT_TRUE(ResetVisualisationWindows(playback.list, record.list, true, c.onlyOne, c.keepSpectrogramme, true));
    EXPECT_EQ(p1->resets, c.p1);
    EXPECT_EQ(p2->resets, c.p2);
    EXPECT_EQ(r1->resets, c.r1);
  }
  p1->SetStamp(4);
  const struct {
    bool onlyOne, keepSpectrogramme;
    int p1, p2;
  } later[] = {{true, false, 1, 0}, {false, false, 1, 1}, {false, true, 1, 0}};
  for (const auto& c : later) {
    p1->resets = p2->resets = r1->resets = 0;
    EXPECT_TRUE(ResetVisualisationWindows(playback.list, record.list, true, c.onlyOne, c.keepSpectrogramme, true));
    EXPECT_EQ(p1->resets, c.p1);
    EXPECT_EQ(p2->resets, c.p2);
    EXPECT_EQ(r1->resets, 0);
  }

  const std::string profile = ::testing::TempDir() + "visu_groups_kind_defaults.ini";
  std::remove(profile.c_str());
  p1->Settings().peakDecay = 123;
  ASSERT_TRUE(StoreMostRecentAsKindDefault(playback.list, record.list, profile));
  VisuSettings back;
  EXPECT_TRUE(LoadVisuSettings(back, VisSlot{}, profile, kVisuOsci, kVisModePlayback, VisWorkArea{}));
  EXPECT_EQ(back.peakDecay, 123);
  EXPECT_EQ(back.left, 10) << "with its present placement";
  EXPECT_FALSE(LoadVisuSettings(back, VisSlot{}, profile, kVisuOsci, kVisModeRecord, VisWorkArea{}))
      << "the record group's defaults are its own";
  std::remove(profile.c_str());

  int dialog = 0;
  record.list.SetOwnerOfWindows(&dialog);
  EXPECT_EQ(record.list.OwnerOfFirstWindow(), &dialog);
  EXPECT_EQ(playback.list.OwnerOfFirstWindow(), nullptr);
}

TEST(VisuGroups, AWindowOffTheScreenIsMovedBackWhole) {
  const VisuRect area{0, 0, 1920, 1040};
  const struct {
    const char* name;
    VisuRect rect, after;
    bool moved;
  } cases[] = {
      {"20 pixels inside on the left", {-380, 300, 20, 500}, {-380, 300, 20, 500}, false},
      {"19 pixels inside on the left", {-381, 300, 19, 500}, {0, 300, 400, 500}, true},
      {"20 pixels inside on the right", {1900, 300, 2300, 500}, {1900, 300, 2300, 500}, false},
      {"19 pixels inside on the right", {1901, 300, 2301, 500}, {1520, 300, 1920, 500}, true},
      {"20 pixels inside at the top", {100, -180, 500, 20}, {100, -180, 500, 20}, false},
      {"19 pixels inside at the top", {100, -181, 500, 19}, {100, 0, 500, 200}, true},
      {"20 pixels inside at the bottom", {100, 1020, 500, 1220}, {100, 1020, 500, 1220}, false},
      {"19 pixels inside at the bottom", {100, 1021, 500, 1221}, {100, 840, 500, 1040}, true},
      {"past the right edge", {1910, 300, 2310, 500}, {1520, 300, 1920, 500}, true},
      {"above the top", {100, -300, 500, -100}, {100, 0, 500, 200}, true},
      {"below the bottom", {100, 1030, 500, 1230}, {100, 840, 500, 1040}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisuRect r = c.rect;
    EXPECT_EQ(KeepRectInArea(r, area), c.moved);
    EXPECT_EQ(r.left, c.after.left);
    EXPECT_EQ(r.top, c.after.top);
    EXPECT_EQ(r.right, c.after.right);
    EXPECT_EQ(r.bottom, c.after.bottom);
  }
}

}  // namespace
}  // namespace rx
