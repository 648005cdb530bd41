// The commands of the format conversion: the bit-resolution command with its
// undo step and the join of two mono projects into a stereo project.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/convert.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/waveview.h"
#include "engine/services/import_stereo.h"
#include "engine/services/import_waveundo.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

// Runs the bit-resolution and mono-to-stereo commands with no user interface: each test installs
// lambdas for the dialogs and the undo step, which record what the command offers and give the
// user's answer. The sources are ramps, so a sample read back names the frame it came from, and
// the checks compare single values with ones worked out by hand. Cases that refuse, cancel or fail
// also compare the project count before and after, so that a leftover project shows.
class CommandTest : public projecttest::ProjectTest {
 protected:
  // The handlers capture locals of the test body by reference, and those are gone by now; one left
  // installed would be called with dangling references in a later test.
  void TearDown() override {
    SetConvertBitsDialog(nullptr);
    SetLinkProjectsDialog(nullptr);
    SetWaveRangeUndoHandler(nullptr);
    ProjectTest::TearDown();
  }
  // Frame i holds first + i * step. The caller keeps the ramp inside 16 bits, since the cast would
  // wrap: -3200 with step 64 over 100 frames ends at 3136.
  ProjektInfo* Mono16(const char* name, int frames, int16_t first, int16_t step) {
    ProjektInfo* p = Wave(name, frames);
    std::vector<int16_t> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(first + i * step);
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), frames * 2));
    return p;
  }
};

TEST_F(CommandTest, ConvertBitsOffersTheSourceAndConvertsInPlaceAfterTheUndoStep) {
  ProjektInfo* p = Mono16("bits", 100, -3200, 64);
  int offered = 0;
  SetConvertBitsDialog([&](int source) {
    offered = source;
    return 12;
  });
  std::vector<int> undoTexts;
  // Returning null does not stop the conversion, which goes on to 12 bits below. The cancel is
  // told by ProcessRunFlag, as the next test does.
  SetWaveRangeUndoHandler([&](const WaveRangeUndoRequest& r) -> ProjektInfo* {
    EXPECT_EQ(r.project, p);
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 100);
    undoTexts.push_back(r.functionId);
    return nullptr;
  });
  EXPECT_EQ(ConvertBitsCommand(p), p);
  EXPECT_EQ(offered, 16);
  // Comparing the whole list also proves that the undo step is asked for just once.
  EXPECT_EQ(undoTexts, std::vector<int>{44});
  SampleInfo* s = GetProjektSample(p, 0);
  EXPECT_EQ(s->si_Bits, 12);
  int16_t v;
  ASSERT_TRUE(ReadSampleValues(s, 0, &v, 2));
  // From 16 to 12 bits is a division by 16: -3200 / 16 = -200, with no remainder to round.
  EXPECT_EQ(v, -200);
}

TEST_F(CommandTest, ConvertBitsChangesNothingWhenCancelledOrUnchanged) {
  ProjektInfo* p = Mono16("keep", 50, 100, 1);
  int undoSteps = 0;
  SetWaveRangeUndoHandler([&](const WaveRangeUndoRequest&) -> ProjektInfo* {
    ++undoSteps;
    ProcessRunFlag.store(0);  // the user cancels the undo step
    return nullptr;
  });
  struct Case {
    const char* name;
    int answer;
    int undoSteps;  // asked for by this case
  };
  // 12 bits still lie in 16-bit words, so the source itself would change and the undo step comes
  // first; 8 bits leave the source alone and ask for none.
  const Case cases[] = {{"dialog cancelled", -1, 0},
                        {"same bits", 16, 0},
                        {"undo step cancelled", 12, 1},
                        {"name dialog cancelled", 8, 0}};  // another width: a new project
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    undoSteps = 0;
    const int before = SysBase->sb_ProjektCount;
    SetConvertBitsDialog([&](int) { return c.answer; });
    EXPECT_EQ(ConvertBitsCommand(p), nullptr);
    EXPECT_EQ(undoSteps, c.undoSteps);
    EXPECT_EQ(SysBase->sb_ProjektCount, before);
    EXPECT_EQ(GetProjektSample(p, 0)->si_Bits, 16);
    int16_t v;
    ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 0, &v, 2));
    // The first sample of the ramp; a conversion to 12 bits in place would have left about 6.
    EXPECT_EQ(v, 100);
  }
  // Without a dialog window (no user interface here) nothing happens.
  SetConvertBitsDialog(nullptr);
  EXPECT_EQ(ConvertBitsCommand(p), nullptr);
}

TEST_F(CommandTest, LinkMonoProjectsInterleavesLeftAndRight) {
  ProjektInfo* l = Mono16("left.wav", 300, 1, 2);
  ProjektInfo* r = Mono16("right.wav", 200, -1, -2);
  ProjektInfo* offeredLeft = nullptr;
  // Both pointers are passed by reference: they arrive holding the preselection and leave holding
  // the choice. True accepts it.
  SetLinkProjectsDialog([&](ProjektInfo*& left, ProjektInfo*& right) {
    offeredLeft = left;
    EXPECT_EQ(right, nullptr);
    right = r;
    return true;
  });
  ProjektInfo* st = LinkMonoProjekts(l);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(offeredLeft, l);  // the current mono project is preselected
  EXPECT_EQ(st->pi_Length, 200);  // the shorter of the two
  SampleInfo* s = GetProjektSample(st, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->si_Flags & kSiStereo);
  int16_t v[4];
  // The offset is in bytes: 2 channels * 2 bytes * frame 10. Left is 1 + 10 * 2 = 21 and right -1
  // - 10 * 2 = -21; frame 11 follows with 23 and -23.
  ASSERT_TRUE(ReadSampleValues(s, 2 * 2 * 10, v, 8));
  EXPECT_EQ(v[0], 21);
  EXPECT_EQ(v[1], -21);
  EXPECT_EQ(v[2], 23);
  EXPECT_EQ(v[3], -23);
  EXPECT_STREQ(st->pi_Name, "left_stereo.rap");
}

TEST_F(CommandTest, LinkFromAnArrangementPlacesTheStereoProject) {
  ProjektInfo* l = Mono16("a.wav", 100, 0, 1);
  ProjektInfo* r = Mono16("b.wav", 100, 0, 1);
  ProjektInfo* arr = Arrangement("arr", 2);
  SetLinkProjectsDialog([&](ProjektInfo*& left, ProjektInfo*& right) {
    left = l;
    right = r;
    return true;
  });
  ProjektInfo* st = LinkMonoProjekts(arr);
  ASSERT_NE(st, nullptr);
  int objects = 0;
  // Summed over both tracks, so the test holds whichever track receives the object.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) {
    objects += t->si_ObjectCount;
  }
  EXPECT_EQ(objects, 1);
}

TEST_F(CommandTest, LinkOfAProjectShownAsAViewJoinsWhatTheViewPlays) {
  ProjektInfo* l = Mono16("viewed.wav", 120, 5, 1);
  ProjektInfo* r = Mono16("plain.wav", 120, -5, -1);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(l, false);
  ASSERT_NE(view, nullptr);
  SetLinkProjectsDialog([&](ProjektInfo*& left, ProjektInfo*& right) {
    EXPECT_EQ(left, l);  // the view's wave project is preselected
    right = r;
    return true;
  });
  ProjektInfo* st = LinkMonoProjekts(view);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->pi_Length, 120);
  int16_t v[2];
  // Frame 7 of each ramp: 5 + 7 = 12 on the left, -5 - 7 = -12 on the right.
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(st, 0), 2 * 2 * 7, v, 4));
  EXPECT_EQ(v[0], 12);
  EXPECT_EQ(v[1], -12);
}

TEST_F(CommandTest, JoinRefusesWhatIsNotTwoMatchingMonoProjects) {
  ProjektInfo* a = Mono16("m16", 100, 0, 1);
  ProjektInfo* b = Wave("m8", 100, 44100, 8);
  ProjektInfo* st = Wave("st", 100, 44100, 16, kSiRam | kSiStereo);
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(MergeMonoToStereo(a, b, 0, 0, 100), nullptr);   // other resolution
  EXPECT_EQ(MergeMonoToStereo(a, st, 0, 0, 100), nullptr);  // not mono
  // 100 frames from frame 50 would end at 150, past the 100 the source has.
  EXPECT_EQ(MergeMonoToStereo(a, a, 50, 0, 100), nullptr);  // span outside
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
  // A cancelled choice makes nothing.
  SetLinkProjectsDialog([](ProjektInfo*&, ProjektInfo*&) { return false; });
  EXPECT_EQ(LinkMonoProjekts(a), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
}

// A join whose source cannot be read leaves no stereo project and no file
// of one; the two mono projects and their files stay.
TEST_F(CommandTest, FailedJoinTakesItsHalfMadeFilesWithIt) {
  std::string folder = importtest::TempPath("join_XXXXXX");
  // mkdtemp writes the final name over the X's in place and needs them at the end of the string,
  // so the slash is added only afterwards.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  folder += "/";
  auto mono = [&](const char* name) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 70000;  // more than one copy step
    r.rate = 44100;
    r.bits = 16;
    r.flags = kSiDisk | kSiWaveFile;
    r.channels = 1;
    r.name = name;
    r.folder = folder;
    ProjektInfo* p = CreateProjekt(&r);
    EXPECT_NE(p, nullptr);
    std::vector<int16_t> v(70000, 1234);
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), 140000));
    FreeAllPagesForProjekt(p);  // written to the files, so the join reads them
    return p;
  };
  ProjektInfo* l = mono("left.wav");
  ProjektInfo* r = mono("right.wav");
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(folder)) n.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; without the sort two equal listings could compare as
    // different.
    std::sort(n.begin(), n.end());
    return n;
  };
  const std::vector<std::string> before = names();
  const int projects = SysBase->sb_ProjektCount;
  {
    // The fault lasts only for this block, so the checks and closes below read normally again.
    platform::ScopedReadFault fault(0);
    EXPECT_EQ(MergeMonoToStereo(l, r, 0, 0, 70000), nullptr);
  }
  EXPECT_EQ(SysBase->sb_ProjektCount, projects);
  EXPECT_EQ(names(), before);
  // Both projects keep their waves on disk in this folder, so they are closed before it is
  // removed.
  CloseProjekt(l, 0);
  CloseProjekt(r, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx
