// An arrangement's objects keep their switches (channels off, effects off,
// inverted channels, mix states) when the arrangement's window opens and
// paints, whether the objects were set up in memory or loaded from a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mixing/object_render.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/import_test_util.h"
#include "shell/view/open_file.h"
#include "shell/tests/view_mouse_fixture.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
namespace ut = ui::testing;

struct Words {
  uint32_t flags, flags1, state;
  bool operator==(const Words&) const = default;
};

void PrintTo(const Words& w, std::ostream* os) {
  *os << std::hex << "{0x" << w.flags << ", 0x" << w.flags1 << ", 0x" << w.state << "}";
}

// The switch words a user sets on objects: both channels off, channels
// inverted, effects off, muted in the mix; one object left plain.
const Words kSet[] = {
    {kObjRightOff | kObjLeftOff, 0, 8},
    {kObjInvertLeft | kObjInvertRight, 0x100, 8 | kObjMuted},
    {kObjRightOff, 0x100 | 0x2, 8 | kObjMuted2},
    {0, 0, 8},
};

class WindowObjectFlags : public ViewMouseTest {
 protected:
  // An arrangement of one track holding one object per entry of kSet,
  // each with its words set.
  ProjektInfo* Arranged() {
    ProjektInfo* wave = Wave("flagsrc", 40000, 44100, 16, kSiRam | kSiStereo, 1);
    EXPECT_NE(wave, nullptr);
    ProjektInfo* vip = Arrangement("flags", 1, 44100, 200000);
    SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
    int64_t at = 0;
    for (const Words& w : kSet) {
      PlayListEntry* o = projecttest::PlaceObject(track, wave, at, at + 30000);
      EXPECT_NE(o, nullptr);
      o->ple_Flags |= w.flags;
      o->ple_Flags1 |= w.flags1;
      o->ple_State = w.state;
      at += 40000;
    }
    return vip;
  }

  static std::vector<Words> Read(const ProjektInfo* p) {
    std::vector<Words> out;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        out.push_back({o->ple_Flags, o->ple_Flags1, o->ple_State});
      }
    }
    return out;
  }

  // Shows the project's window (resized, as a user would) and paints it
  // twice more.
  void ShowAndPaint(ProjektInfo* p) {
    CVel4View* view = Show(p, 700, 400);
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 2; ++i) {
      ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
      ::UpdateWindow(view->m_hWnd);
      ut::Pump();
    }
  }
};

TEST_F(WindowObjectFlags, OpeningAndPaintingAWindowKeepsTheObjectsSwitches) {
  ProjektInfo* vip = Arranged();
  const std::vector<Words> before = Read(vip);
  ASSERT_EQ(before.size(), std::size(kSet));
  ShowAndPaint(vip);
  EXPECT_EQ(Read(vip), before);
}

// The program's open path loads the arrangement into its window: the
// stored object flags come back as written, and words set on the loaded
// objects survive the window's repaints.
TEST_F(WindowObjectFlags, AnArrangementOpenedFromItsFileKeepsTheObjectsSwitches) {
  const std::string path = importtest::TempPath("flags.VIP");
  ProjektInfo* vip = Arranged();
  const std::vector<Words> before = Read(vip);
  ASSERT_EQ(projectfile::WriteProjektFile(vip, path, false, 0, nullptr), 1);
  CloseProjekt(vip, 0);
  ut::Pump();

  ProjektInfo* back = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(GetProjectView(back), nullptr);
  ut::Pump();
  std::vector<Words> loaded = Read(back);
  ASSERT_EQ(loaded.size(), before.size());
  for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(loaded[i].flags, before[i].flags) << i;
  size_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&back->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o), ++i) {
      o->ple_Flags1 |= kSet[i].flags1;
      o->ple_State |= kSet[i].state;
    }
  }
  loaded = Read(back);
  ShowAndPaint(back);
  EXPECT_EQ(Read(back), loaded) << "painting the loaded arrangement changes no switch";
}

}  // namespace
}  // namespace rx
