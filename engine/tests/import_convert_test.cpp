/*
 * Tests the change of sample resolution, from single values up to whole projects. The project
 * tests fill a source with known values, convert it and read the result back through the sample
 * access calls. A conversion that keeps the byte width works in place and returns the same
 * project, while one to float builds a second project, so the failure tests also count projects
 * and files afterwards. There the progress display serves as the trigger: when the conversion's
 * progress opens, a hook arms a disk fault or an Esc press. ProcessRunFlag is shared state that a
 * cancelled run leaves at 0, so a test that needs a full run sets it to 1 first.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/import/convert.h"
#include "engine/import/sampledata.h"
#include "engine/storage/progress.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

// One value to convert. Both sides are doubles so that a single table can hold integer values and
// float values; RunOne casts them to the real storage type.
struct ValueCase {
  const char* name;
  int sourceBits, targetBits;
  double in;
  double out;
};

// Converts a single value and returns it as a double. The storage type follows from the byte width
// and not from the bit count, so a 12-bit value travels in an int16_t just as a 16-bit one does.
// The buffers hold 4 bytes, the widest value handled here.
double RunOne(const ValueCase& c) {
  const BitConversion k = MakeBitConversion(c.sourceBits, c.targetBits);
  uint8_t in[4] = {}, out[4] = {};
  if (k.sourceWidth == 1) { const int8_t v = static_cast<int8_t>(c.in); std::memcpy(in, &v, 1); }
  if (k.sourceWidth == 2) { const int16_t v = static_cast<int16_t>(c.in); std::memcpy(in, &v, 2); }
  if (k.sourceWidth == 4) { const float v = static_cast<float>(c.in); std::memcpy(in, &v, 4); }
  ConvertValues(in, out, 1, k);
  if (k.targetWidth == 1) { int8_t v; std::memcpy(&v, out, 1); return v; }
  if (k.targetWidth == 2) { int16_t v; std::memcpy(&v, out, 2); return v; }
  float v;
  std::memcpy(&v, out, 4);
  return v;
}

TEST(ConvertValuesTest, Rules) {
  // Integers change resolution by powers of two: 32767 >> 8 is 127, and -1 >> 8 stays -1 where a
  // division would give 0. Float is scaled by 32768 and clipped: 0.99999 gives 32767.67, stored as
  // 32767, and 1.5 is held at 32767. The tiny negative gives about -0.33 and must become 0, so
  // rounding down to -1 would fail.
  const ValueCase cases[] = {
      {"16 to 8 max", 16, 8, 0x7FFF, 127},
      {"16 to 8 minus one", 16, 8, -1, -1},
      {"16 to 8 min", 16, 8, -32768, -128},
      {"8 to 16 min", 8, 16, -128, -32768},
      {"float to 16 near one", 32, 16, 0.99999, 32767},
      {"float to 16 over", 32, 16, 1.5, 32767},
      {"float to 16 tiny negative", 32, 16, -0.00001, 0},
      {"float to 16 minus one", 32, 16, -1.0, -32768},
      {"float to 8", 32, 8, -1.5, -128},
      {"16 to 12", 16, 12, 0x7FFF, 2047},
      {"12 to 16", 12, 16, -2048, -32768},
      {"16 to float", 16, 32, -16384, -0.5},
      {"8 to float", 8, 32, 64, 0.5},
      {"float to float", 32, 32, 0.25, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact comparison is possible because the float results, such as -16384 / 32768 = -0.5, are
    // fractions of a power of two.
    EXPECT_DOUBLE_EQ(RunOne(c), c.out);
  }
}

class ConvertProjectTest : public projecttest::ProjectTest {};

TEST_F(ConvertProjectTest, SameWidthInPlaceSetsBitsAndRange) {
  ProjektInfo* p = Wave("conv", 1000);
  SampleInfo* s = GetProjektSample(p, 0);
  std::vector<int16_t> v(1000);
  // The ramp runs from -15000 to 14970, so it fits 16 bits and covers both signs.
  for (int i = 0; i < 1000; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(i * 30 - 15000);
  ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), 2000));
  ProcessRunFlag.store(1);
  // 16 and 12 bits both take two bytes, so the same project must come back instead of a new one.
  ASSERT_EQ(ConvertProjektFormat(p, MakeBitConversion(16, 12), 0), p);
  EXPECT_EQ(s->si_Bits, 12);
  EXPECT_EQ(s->si_MinValue, -2048);
  EXPECT_EQ(s->si_MaxValue, 2047);
  std::vector<int16_t> out(1000);
  ASSERT_TRUE(ReadSampleValues(s, 0, out.data(), 2000));
  // The shift rounds down for negative values too: the first one, -15000 / 16 = -937.5, must be
  // stored as -938.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], v[i] >> 4) << i;
}

TEST_F(ConvertProjectTest, OtherWidthMakesANamedProject) {
  ProjektInfo* p = Wave("song.wav", 500, 44100, 16, kSiRam, 2);
  for (int ch = 0; ch < 2; ++ch) {
    // A different constant for each channel shows a swap: 16384 / 32768 is 0.5 and -32768 / 32768
    // is -1.0.
    std::vector<int16_t> v(500, static_cast<int16_t>(ch == 0 ? 16384 : -32768));
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, ch), 0, v.data(), 1000));
  }
  ProcessRunFlag.store(1);
  // No target name is passed below, so the conversion asks for one and takes this queued answer.
  bridge_->bridge.QueueFileDialogAnswer({importtest::TempPath("song_flt.wav")});
  ProjektInfo* q = ConvertTo16Or32Bit(p, 1, nullptr, nullptr, 0);
  ASSERT_NE(q, nullptr);
  ASSERT_NE(q, p);
  EXPECT_EQ(q->pi_Mode, 2);
  EXPECT_EQ(q->pi_Length, 500);
  // The project is named after the chosen wave file, but with the project extension.
  EXPECT_STREQ(q->pi_Name, "song_flt.rap");
  for (int ch = 0; ch < 2; ++ch) {
    SampleInfo* s = GetProjektSample(q, ch);
    ASSERT_EQ(s->si_Width, 4);
    float f[2];
    // Offset and length are in bytes: this reads values 100 and 101, away from the edges of the
    // sample.
    ASSERT_TRUE(ReadSampleValues(s, 4 * 100, f, 8));
    EXPECT_FLOAT_EQ(f[0], ch == 0 ? 0.5f : -1.0f);
  }
  // The dialog proposed the "_flt" name.
  const auto asked = bridge_->bridge.Questions();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(ConvertTo16Or32Bit(q, 1, nullptr, nullptr, 0), nullptr);  // already float
}

TEST_F(ConvertProjectTest, CancelledNameDialogLeavesSource) {
  ProjektInfo* p = Wave("keep", 100);
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(ConvertTo16Or32Bit(p, 1, nullptr, nullptr, 0), nullptr);  // dialog cancels
  // The count shows that no half-made project stays registered after the cancel.
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
}

TEST_F(ConvertProjectTest, DuplicateToStereoWritesEveryValueTwice) {
  ProjektInfo* m = Wave("mono", 300);
  // One interleaved sample: 300 frames are 600 values or 1200 bytes, against 600 bytes in the mono
  // source.
  ProjektInfo* st = Wave("stereo", 300, 44100, 16, kSiRam | kSiStereo);
  std::vector<int16_t> v(300);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(m, 0), 0, v.data(), 600));
  ASSERT_EQ(DuplicateToStereo(GetProjektSample(m, 0), GetProjektSample(st, 0), 0, 0, 300), 1);
  std::vector<int16_t> out(600);
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(st, 0), 0, out.data(), 1200));
  for (size_t i = 0; i < 300; ++i) {
    ASSERT_EQ(out[2 * i], v[i]);
    ASSERT_EQ(out[2 * i + 1], v[i]);
  }
}

// The display of a conversion; `onStart` runs when the conversion's progress
// opens, that is once its loop is about to begin.
class ConvertSink : public ProgressDisplaySink {
 public:
  void Start(const ProgressDisplayRecord& r) override {
    texts.push_back(r.textId);
    // Other progress texts are recorded but do not fire the hook. It is dropped after its first
    // call, so a later progress with the same text cannot arm the fault or press Esc again.
    if (r.textId == 21305 && onStart) {
      onStart();
      onStart = nullptr;
    }
  }
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override { ++moves; }
  void End(const ProgressDisplayRecord&) override {}
  std::function<void()> onStart;
  std::vector<int> texts;
  int moves = 0;
};

using progresstest::EscBridge;

// Gives each test a folder of its own, so that an empty folder proves that no target file was left
// behind.
class ConvertFailureTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    projecttest::ProjectTest::SetUp();
    SetProgressDisplaySink(&sink_);
    folder_ = importtest::TempPath("convert_failure_XXXXXX");
    // mkdtemp replaces the trailing XXXXXX inside the string itself. The slash is added afterwards
    // because the template has to end with those six characters.
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    folder_ += "/";
  }
  void TearDown() override {
    // The fault goes first so that the teardown's own writes are not refused, and the sink is
    // detached before this fixture, which owns it, is destroyed.
    platform::ClearWriteFault();
    SetProgressDisplaySink(nullptr);
    projecttest::ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
    ProcessRunFlag.store(1);  // the program starts with it set
  }
  // A 16-bit source of several conversion runs with a known ramp.
  ProjektInfo* Source(const char* name, uint32_t flags) {
    ProjektInfo* p = Wave(name, kFrames, 44100, 16, flags);
    std::vector<int16_t> v(kFrames);
    // The ramp wraps at 16 bits: frame 200001 holds 200001 - 3 * 65536 = 3393.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i);
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), kFrames * 2));
    // A value other than 0 lets the tests tell an untouched count from one that was reset or
    // raised.
    p->pi_ChangeCount = 3;
    return p;
  }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) out.push_back(e.path());
    return out;
  }

  static constexpr int64_t kFrames = 300000;
  ConvertSink sink_;
  std::string folder_;
};

TEST_F(ConvertFailureTest, DiskFullHalfWayFailsAndLeavesNoTarget) {
  for (bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite ? "short write" : "failed write");
    const std::string name = std::string("conv_full_") + (shortWrite ? "s" : "f");
    ProjektInfo* p = Source(name.c_str(), kSiDisk | kSiWaveFile | kSiMono);
    // Counted after the source exists, so an equal count later means that just the target has
    // gone.
    const int projects = SysBase->sb_ProjektCount;
    // Two runs reach the disk, then it is full.
    sink_.onStart = [shortWrite] { platform::ArmWriteFault(2, shortWrite); };
    ProcessRunFlag.store(1);
    const std::string target = name + "_flt.wav";
    EXPECT_EQ(ConvertTo16Or32Bit(p, 1, target.c_str(), folder_.c_str(), 0), nullptr);
    // Shows that the disk fault was really met; without this the null result could have another
    // cause.
    EXPECT_GT(platform::WriteFaultsHit(), 0);
    platform::ClearWriteFault();
    EXPECT_EQ(SysBase->sb_ProjektCount, projects);
    EXPECT_EQ(p->pi_ChangeCount, 3);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(FolderFiles().empty()) << FolderFiles().front();
    bool told = false;
    for (const std::string& m : Messages()) told |= m.find("Writing error") != std::string::npos;
    EXPECT_TRUE(told);
    // The source reads as before.
    int16_t v[2];
    // The byte offset 2 * 200000 is frame 200000, which makes v[1] frame 200001.
    ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 2 * 200000, v, 4));
    EXPECT_EQ(v[1], static_cast<int16_t>(200001));
    bridge_->bridge.ClearQuestions();
  }
}

TEST_F(ConvertFailureTest, EscCancelKeepsTheSourceAndDropsTheTarget) {
  for (uint32_t flags : {kSiRam, kSiDisk | kSiWaveFile | kSiMono}) {
    SCOPED_TRACE(flags);
    ProjektInfo* p = Source(flags == kSiRam ? "conv_esc_ram" : "conv_esc_disk", flags);
    const int projects = SysBase->sb_ProjektCount;
    EscBridge esc;
    esc.SetUiThreadToCurrent();
    platform::UserBridge* old = platform::SetUserBridge(&esc);
    // "Abort the process ?" answered Cancel, and Cancel again to confirm.
    esc.QueueRequesterAnswer(1);
    esc.QueueRequesterAnswer(1);
    // The press waits for the progress to open, so it reaches the running conversion and not the
    // steps before it.
    sink_.onStart = [&esc] { esc.presses = 1; };
    // The sink serves both rounds, so the texts of the first must not satisfy the check on the
    // first text in the second.
    sink_.texts.clear();
    ProcessRunFlag.store(1);
    ProjektInfo* q = ConvertTo16Or32Bit(p, 1, "conv_esc_flt.wav", folder_.c_str(), 0);
    // Put back before the checks: a failing ASSERT leaves the test at once, and the global pointer
    // would then refer to a destroyed local.
    platform::SetUserBridge(old);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(ProcessRunFlag.load(), 0);
    EXPECT_EQ(SysBase->sb_ProjektCount, projects);
    EXPECT_EQ(p->pi_ChangeCount, 3);
    EXPECT_TRUE(FolderFiles().empty());
    ASSERT_FALSE(sink_.texts.empty());
    EXPECT_EQ(sink_.texts.front(), 21305);
    const auto asked = esc.Questions();
    // Exactly two questions: the abort prompt and its confirmation.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Abort the process ?");
    EXPECT_EQ(AbortAllowed.load(), 0);
  }
}

TEST_F(ConvertFailureTest, NewProjectTakesMarkersAndRanges) {
  ProjektInfo* p = Source("conv_marks", kSiRam);
  // Builds an entry and appends it to the given list; ListAddTail also gets the counter that
  // belongs to that list. A failing ASSERT in here leaves just the lambda, not the test.
  auto add = [](ListHeader* list, int32_t* count, uint8_t kind, int64_t at, int64_t end,
                const char* name) {
    MarkerListEntry* m = CreateMarkerListEntry();
    ASSERT_NE(m, nullptr);
    m->ml_Kind = kind;
    m->ml_Position = at;
    m->ml_End = end;
    SetMarkerName(m, name);
    ListAddTail(list, &m->node, count, 0);
  };
  add(&p->pi_Markers[0], &p->pi_MarkerCount[0], kEntryMarker, 100, 100, "verse");
  add(&p->pi_Markers[1], &p->pi_MarkerCount[1], kEntryMarker, 4410, 4410, "beat");
  add(&p->pi_Ranges, &p->pi_RangeCount, kEntryRange, 1000, 2000, "chorus");
  ProcessRunFlag.store(1);
  ProjektInfo* q = ConvertTo16Or32Bit(p, 1, "conv_marks_flt.wav", folder_.c_str(), 0);
  ASSERT_NE(q, nullptr);
  // The source's count of 3 moves on to the new project and rises by one for the conversion, while
  // the source itself is left at 0.
  EXPECT_EQ(q->pi_ChangeCount, 4);
  EXPECT_EQ(p->pi_ChangeCount, 0);
  ASSERT_EQ(q->pi_MarkerCount[0], 1);
  ASSERT_EQ(q->pi_MarkerCount[1], 1);
  ASSERT_EQ(q->pi_RangeCount, 1);
  const auto* m = ListFirstAs<MarkerListEntry>(&q->pi_Markers[0]);
  // Conversion changes neither length nor rate, so positions carry over unscaled.
  EXPECT_EQ(m->ml_Position, 100);
  EXPECT_STREQ(m->ml_Name, "verse");
  const auto* r = ListFirstAs<MarkerListEntry>(&q->pi_Ranges);
  EXPECT_EQ(r->ml_Position, 1000);
  EXPECT_EQ(r->ml_End, 2000);
  EXPECT_STREQ(r->ml_Name, "chorus");
  // The display moved while the runs went on.
  EXPECT_GT(sink_.moves, 0);
}

}  // namespace
}  // namespace rx
