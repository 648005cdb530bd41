// The mixer's core arithmetic: the volume fader curve and the volume word,
// how many strips a width shows and where scrolling stops, and the link and
// view states read from bytes written by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "io/mixer/link_states.h"
#include "io/mixer/mixer_geometry.h"
#include "io/mixer/mixer_view_state.h"
#include "io/mixer/mixer_volume.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {
namespace {

// The mixer layout is one shared object that the code under test reads, so every test in this
// fixture starts from its defaults and gives them back. A test may therefore change a layout field
// and leave it changed.
class MixerCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMixerLayout(); }
  void TearDown() override { ResetMixerLayout(); }
};

TEST_F(MixerCoreTest, TheFaderCurveMeetsItsPointsAndTheWordItsUnity) {
  struct Case {
    double position;
    const char* text;
  };
  // Positions are written as steps of a 110-step travel. 90 steps is 0 dB and the full travel is
  // +6 dB. Only the very bottom reads "off": half a step above it already shows the lowest level,
  // -70.0 under the default layout.
  const Case cases[] = {{90.0 / 110, "0.0"}, {0.0, "off"}, {1.0, "6.0"}, {62.0 / 110, "-8.0"}, {0.5 / 110, "-70.0"}};
  for (const Case& c : cases) {
    char text[16];
    FormatFaderDb(c.position, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.position;
  }
  for (double db : {-60.0, -8.0, -3.0, 0.0, 4.5})
    EXPECT_NEAR(FaderPositionToDb(DbToFaderPosition(db)), db, 1e-9) << db;
  // A level is not a position: the 0 dB point lies at 90/110, about 0.818 of the travel, but its
  // level is 100/106, about 0.943.
  EXPECT_NEAR(FaderPositionToLevel(90.0 / 110), 100.0 / 106, 1e-12) << "links compare levels";
  // Lowering the layout's minimum moves the foot of the curve. Half a step, which read -70 above,
  // now reads -90, and -70 is met at 5 steps instead.
  GetMixerLayout().fader_min_db = -90.0f;
  EXPECT_NEAR(FaderPositionToDb(5.0 / 110), -70.0, 1e-9);
  EXPECT_NEAR(FaderPositionToDb(0.5 / 110), -90.0, 1e-9);

  struct Word {
    int32_t in, out;
  };
  // Words close to unity are pulled onto it: 32600 and 32999 both become 32767, while 32500 and
  // 33000 on either side stay as they are. The full negative word must pass through unchanged.
  for (const Word w : {Word{32600, 32767}, Word{32500, 32500}, Word{33000, 33000}, Word{32999, 32767}, Word{-32768, -32768}})
    EXPECT_EQ(SnapVolumeWord(w.in), w.out) << w.in;
  EXPECT_EQ(DbToVolumeWord(0.0), 32767);
  EXPECT_NEAR(VolumeWordToDb(32767), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(VolumeWordToDb(-32768), -100.0);
  // The expected words are linear in gain, with -32768 as silence: gain * 65535 - 32768. For +6 dB
  // the gain is about 1.9953, which gives about 97991. Words above unity do not fit 16 bits, so
  // they need an int32_t.
  EXPECT_NEAR(DbToVolumeWord(6.0), 97991, 5);
}

TEST_F(MixerCoreTest, TheRoomOfAWidthGivesWholeColumnsOfStrips) {
  // Builds a client area that holds the fixed part plus the given number of track widths. 2.5
  // pairs, for example, is 245 + 300 = 545 wide.
  auto room = [](double pairs, int strips) {
    StripRoom r;
    r.fixedWidth = 245;
    r.trackWidth = 120;
    r.clientWidth = int(245 + pairs * 120);
    r.stripCount = strips;
    return r;
  };
  struct Case {
    double pairs;
    int strips, expected;
  };
  // Half a column is enough to count as one: 2.5 columns give 3, so 6 strips, but 2.4 give 2, so
  // 4. The strip count caps the result after rounding up to a whole pair, so 5 strips allow 6, and
  // 12 strips cap the 16 places of 8 columns.
  const Case cases[] = {{2.5, 12, 6}, {2.4, 12, 4}, {3.0, 5, 6}, {0.2, 12, 0}, {8.0, 12, 12}};
  for (const Case& c : cases) EXPECT_EQ(VisibleStripsFor(room(c.pairs, c.strips)), c.expected) << c.pairs;
  StripRoom zoomed = room(2.5, 12);
  zoomed.scale = 0.5;
  // The fixed width is even here so that halving loses nothing: (246 + 300) / 2 = 273, and 273 /
  // 0.5 - 246 = 300, again 2.5 columns.
  zoomed.fixedWidth = 246;
  zoomed.clientWidth = (246 + 300) / 2;  // 2.5 pairs at half size
  EXPECT_EQ(VisibleStripsFor(zoomed), 6);
  StripRoom wide = room(3.0, 12);
  wide.paired = false;
  wide.trackWidth = 500;
  wide.clientWidth = 245 + 3 * 500;
  EXPECT_EQ(VisibleStripsFor(wide), 1) << "one wide strip at a time";
  StripRoom none = room(3.0, 12);
  none.noStrips = true;
  EXPECT_EQ(VisibleStripsFor(none), 0);

  // The columns of eight places a new view has that its strips leave empty.
  const struct {
    int visible, strips;
    bool paired;
    int trackWidth, surplus;
  } surplus[] = {{8, 2, true, 120, 3},  {8, 1, true, 120, 3},  {8, 5, true, 120, 1}, {8, 8, true, 120, 0},
                 {8, 12, true, 120, 0}, {8, 0, true, 120, 4},  {8, 5, false, 60, 3}, {8, 3, false, 500, 7},
                 {2, 2, true, 120, 0},  {6, 1, false, 60, 5}, {0, 3, true, 120, 0}};
  // In pairs, 8 places are 4 columns. 1 or 2 strips fill one and leave 3, and 5 strips fill three
  // and leave 1. Unpaired, 8 - 5 leaves 3, but at a track width of 500 a single strip counts as
  // shown, so 3 strips leave 7. More strips than places give 0, never a negative number.
  for (const auto& c : surplus)
    EXPECT_EQ(SurplusStripColumns(c.visible, c.strips, c.paired, c.trackWidth), c.surplus)
        << c.visible << " in view, " << c.strips << " strips";

  // The last allowed first strip is the total less the visible ones, 12 - 4 = 8. With 11 paired
  // strips the limit of 7 becomes 8, so that a pair is not split. Negative positions go to 0, and
  // an unpaired view may start on an odd strip.
  EXPECT_EQ(LimitFirstStrip(20, 4, 12, true), 8);
  EXPECT_EQ(LimitFirstStrip(9, 4, 10, true), 6) << "10 paired strips, 4 shown";
  EXPECT_EQ(LimitFirstStrip(20, 4, 11, true), 8) << "an odd limit rounds up in pairs";
  EXPECT_EQ(LimitFirstStrip(-3, 4, 12, true), 0);
  EXPECT_EQ(LimitFirstStrip(5, 4, 12, false), 5);
}

// Builds one 32-byte link entry by hand: six words, the last of them zero, then the 8 bytes of the
// reference. Shifting the values out low byte first gives the same layout on any host, and the
// cast to unsigned makes -1 come out as four 0xFF bytes.
std::vector<uint8_t> Entry(int32_t index, int32_t id, int32_t column, int32_t link, int32_t mode, double reference) {
  std::vector<uint8_t> b;
  for (int32_t v : {index, id, column, link, mode, int32_t(0)})
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  uint64_t bits;
  std::memcpy(&bits, &reference, 8);
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
  return b;
}

TEST_F(MixerCoreTest, LinkStatesAreReadToTheirEndMarkOrTheirBoundOnly) {
  std::vector<uint8_t> block;
  // The third entry's id of -1 is the end mark. The fourth looks like a real entry, so a reader
  // that ran past the mark would return more than two.
  for (const auto& e : {Entry(0, 200, 0, 73000, 4, 0.25), Entry(1, 301, 0, 72000, 2, 0.0), Entry(2, -1, 0, 0, 0, 0),
                        Entry(3, 202, 0, 9, 9, 9)})
    block.insert(block.end(), e.begin(), e.end());
  std::vector<LinkStateEntry> read = ReadLinkStates(block.data(), block.size(), kTrackLinkStates);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].id, 200);
  EXPECT_EQ(read[0].link, 73000);
  EXPECT_EQ(read[0].mode, 4);
  EXPECT_DOUBLE_EQ(read[0].reference, 0.25);
  EXPECT_EQ(read[1].link, 72000);

  // A block without its end mark: up to the bound, never past the bytes.
  std::vector<uint8_t> unended;
  for (int i = 0; i < 150; ++i) {
    const auto e = Entry(i, 200, 0, i, 0, 0);
    unended.insert(unended.end(), e.begin(), e.end());
  }
  EXPECT_EQ(ReadLinkStates(unended.data(), unended.size(), kTrackLinkStates).size(), 100u);
  EXPECT_EQ(ReadLinkStates(unended.data(), unended.size(), kWindowLinkStates).size(), 150u);
  for (int i = 150; i < 350; ++i) {
    const auto e = Entry(i, 200, 0, i, 0, 0);
    unended.insert(unended.end(), e.begin(), e.end());
  }
  EXPECT_EQ(ReadLinkStates(unended.data(), unended.size(), kWindowLinkStates).size(), 300u) << "the window's bound";
  // An entry takes 32 bytes, so 31 hold none.
  EXPECT_EQ(ReadLinkStates(unended.data(), 31, kTrackLinkStates).size(), 0u) << "a cut entry is not read";

  const std::vector<uint8_t> written = WriteLinkStates(read, kTrackLinkStates);
  // The writer fills the whole bound, 100 entries of 32 bytes, even for two links. The first 64
  // bytes are those two entries, and reading the block back must still stop after them.
  ASSERT_EQ(written.size(), 3200u);
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + 64, written.begin())) << "the same bytes as by hand";
  EXPECT_EQ(ReadLinkStates(written.data(), written.size(), kTrackLinkStates).size(), 2u);
}

TEST_F(MixerCoreTest, LinksSurviveTheStripsBeingTakenDownAndBuiltAgain) {
  auto* window = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
  SctrlInitControl(window, SCTRL_WINDOW, 0, 0, 400, 300);
  auto strip = [&](int track) {
    SctrlControl* g = SctrlCreateControl(window, SCTRL_GROUP, 0, 0, 100, 300);
    SctrlControl* fader = SctrlCreateControl(g, SCTRL_FADER, 0, 0, 20, 100);
    SctrlSetId(fader, 200, track, 0);
    SctrlControl* mute = SctrlCreateControl(g, SCTRL_BUTTON, 0, 0, 20, 10);
    SctrlSetId(mute, 301, track, 0);
    return g;
  };
  std::vector<SctrlControl*> strips = {strip(0), strip(1), strip(2)};
  // A track of -1 in the lookup matches whatever track the control has, as the lookups in
  // strips[2] show.
  SctrlFindControl(strips[0], 200, -1, 0)->sc_link = 73000;
  SctrlAsSlider(SctrlFindControl(strips[2], 200, -1, 0))->sc_link_ref = 0.6;
  SctrlFindControl(strips[2], 200, -1, 0)->sc_link = 73000;
  SctrlFindControl(strips[2], 301, -1, 0)->sc_link = 72000;
  std::vector<std::vector<uint8_t>> saved;
  // The links are turned into bytes before the strips are destroyed, so nothing saved depends on a
  // control that is gone.
  for (SctrlControl* s : strips) saved.push_back(WriteLinkStates(SaveLinkStates(s, StripSectionTable, kTrackLinkStates, true), kTrackLinkStates));
  for (SctrlControl* s : strips) SctrlDestroyControl(s);
  // Track 1 is deleted meanwhile: tracks 0 and 2 (now 1) come back.
  saved.erase(saved.begin() + 1);
  // What track 2 saved is restored into a strip built for track 1. This works only if entries are
  // matched by control and not by track number. From here on just strips[0] and strips[1] point to
  // live controls.
  for (int t = 0; t < 2; ++t) {
    SctrlControl* s = strip(t);
    RestoreLinkStates(s, ReadLinkStates(saved[size_t(t)].data(), saved[size_t(t)].size(), kTrackLinkStates));
    strips[size_t(t)] = s;
  }
  EXPECT_EQ(SctrlFindControl(strips[0], 200, -1, 0)->sc_link, 73000);
  EXPECT_EQ(SctrlFindControl(strips[1], 200, -1, 0)->sc_link, 73000);
  EXPECT_DOUBLE_EQ(SctrlAsSlider(SctrlFindControl(strips[1], 200, -1, 0))->sc_link_ref, 0.6);
  EXPECT_EQ(SctrlFindControl(strips[1], 301, -1, 0)->sc_link, 72000);
  EXPECT_EQ(SctrlFindControl(strips[0], 301, -1, 0)->sc_link, 0);
  SctrlDestroyControl(window);
}

// A link table read from a damaged file may carry any 64 bits as the
// reference of a relative link: such a reference counts as 0, a linked
// fader only takes values a fader has, and its owner is never told of one
// outside 0..1.
TEST_F(MixerCoreTest, ADamagedLinkReferenceNeverGivesAFaderAValueOutsideItsRange) {
  // The callback below captures nothing and can reach this vector only because it is static. The
  // cases therefore share it, and each has to clear it first.
  static std::vector<float> told;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double reference;
    int32_t mode;
    double expected;  // of the follower once the leader is at 0.6
  };
  // The follower starts at 0.5. In mode 4 it takes the leader's 0.6 plus the reference: 0.1 gives
  // 0.7, a reference counted as 0 gives 0.6, and 1e300 is held at 1.0. In mode 6 the result would
  // fall below 0, so the follower keeps its 0.5.
  const Case cases[] = {{"not a number", nan, 4, 0.6},
                        {"infinite", inf, 4, 0.6},
                        {"minus infinite", -inf, 4, 0.6},
                        {"huge", 1e300, 4, 1.0},
                        {"inverted, not a number: below 0, kept", nan, 6, 0.5},
                        {"an honest reference", 0.1, 4, 0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    auto* window = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
    SctrlInitControl(window, SCTRL_WINDOW, 0, 0, 400, 300);
    SctrlControl* leader = SctrlCreateControl(window, SCTRL_FADER, 0, 0, 20, 100);
    SctrlSetId(leader, 200, 0, 0);
    leader->sc_link = 73000;
    SctrlControl* strip = SctrlCreateControl(window, SCTRL_GROUP, 30, 0, 100, 300);
    SctrlControl* follower = SctrlCreateControl(strip, SCTRL_FADER, 0, 0, 20, 100);
    SctrlSetId(follower, 200, 1, 0);
    // The start value is stored directly and before the callback is set, so the list holds only
    // what the link and the later set calls report.
    SctrlAsSlider(follower)->sc_value = 0.5;
    follower->sc_on_change = [](SctrlControl*, ProjektInfo*, int, int, float v) { told.push_back(v); };
    RestoreLinkStates(strip, {LinkStateEntry{0, 200, 0, 73000, c.mode, 0, c.reference}});
    EXPECT_TRUE(std::isfinite(SctrlAsSlider(follower)->sc_link_ref));
    SctrlSetValue(leader, 0.6, 0x3);
    const double v = SctrlAsSlider(follower)->sc_value;
    EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
    EXPECT_NEAR(v, c.expected, 1e-9);
    for (float t : told) EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << t;
    // Nor does a value that is no number reach a fader from elsewhere.
    SctrlSetValue(follower, nan, 0x1);
    EXPECT_NEAR(SctrlAsSlider(follower)->sc_value, c.expected, 1e-9);
    // The list is checked a second time because the call with the NaN could have notified the
    // owner even though the fader kept its value.
    for (float t : told) EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << t;
    SctrlDestroyControl(window);
  }
}

TEST_F(MixerCoreTest, TheViewStateComesFromItsSeventyTwoBytes) {
  std::vector<uint8_t> bytes;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  // Seven single words and the eleven placement words make 18 words, or 72 bytes. The placement
  // values run from 100 to 110, so a shifted read would show in the last one.
  put(1);
  put(4);
  put(7);
  put(2);
  put(0x2106);
  put(580);
  put(0x3F400000);  // 0.75f
  for (int i = 0; i < 11; ++i) put(uint32_t(100 + i));
  MixerViewState s;
  ASSERT_TRUE(ReadMixerViewState(bytes.data(), bytes.size(), &s));
  EXPECT_EQ(s.flags, 1u);
  EXPECT_EQ(s.first_strip, 4);
  EXPECT_EQ(s.visible_plus_one, 7);
  EXPECT_EQ(s.master_plus_one, 2);
  EXPECT_EQ(s.mode, 0x2106u);
  EXPECT_EQ(s.mixer_height, 580);
  EXPECT_FLOAT_EQ(s.scale_y, 0.75f);
  EXPECT_EQ(s.placement[10], 110);
  EXPECT_EQ(WriteMixerViewState(s), bytes);
  MixerViewState untouched;
  // One byte short is refused as a whole, and the caller's state keeps its default first strip
  // instead of the 4 in the bytes.
  EXPECT_FALSE(ReadMixerViewState(bytes.data(), 71, &untouched));
  EXPECT_EQ(untouched.first_strip, 0);
}

}  // namespace
}  // namespace rx
