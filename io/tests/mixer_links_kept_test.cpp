// The links the user gives the mixer's strips are kept with the
// arrangement: each track's list in the file carries its control table as
// "nsml" chunks, and the mixer of the loaded arrangement moves the linked
// controls together again.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/lists.h"
#include "engine/mixing/mixer_services.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {
namespace {

using projectfile::kLoadNoUndo;
using projectfile::ReadProjektFile;
using projectfile::ReleaseProjektFileState;
using projectfile::WriteProjektFile;

int32_t WordAt(const std::string& bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

struct Entry {
  int32_t number, id, column, link, mode;
  double reference;
};

// Every "nsml" chunk of the file in file order, with the offset of the
// "trck" list it stands in (0 outside one).
std::vector<std::pair<size_t, Entry>> ControlChunks(const std::string& file) {
  std::vector<std::pair<size_t, Entry>> out;
  size_t track = 0;
  for (size_t at = 0; at + 8 <= file.size();) {
    const size_t nextTrack = file.find("trck", at), nextEntry = file.find("nsml", at);
    if (nextEntry == std::string::npos) break;
    if (nextTrack != std::string::npos && nextTrack < nextEntry) {
      track = nextTrack;
      at = nextTrack + 4;
      continue;
    }
    if (WordAt(file, nextEntry + 4) == 32) {
      Entry e{WordAt(file, nextEntry + 8), WordAt(file, nextEntry + 12), WordAt(file, nextEntry + 16),
              WordAt(file, nextEntry + 20), WordAt(file, nextEntry + 24), 0};
      std::memcpy(&e.reference, file.data() + nextEntry + 32, 8);
      out.emplace_back(track, e);
    }
    at = nextEntry + 4;
  }
  return out;
}

class MixerLinksKeptTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    GetMixerLayout().options2 |= kLayoutTracksSingle;
  }
  void TearDown() override {
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    for (ProjektInfo* p : loaded_) ReleaseProjektFileState(p);
    projectfile::GetProjectFileHooks().beforeSave = nullptr;
    ProjectTest::TearDown();
  }
  ProjectMixer* Mixer(ProjektInfo* p) {
    made_.push_back(p);
    return CreateProjectMixer(p);
  }
  ProjektInfo* SaveAndLoad(ProjektInfo* p, const std::string& name, std::string* bytes) {
    const std::string path = Folder() + name + ".VIP";
    if (WriteProjektFile(p, path, false, 0, nullptr) != 1) return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    uint32_t opt = kLoadNoUndo;
    ProjektInfo* b = ReadProjektFile(path, false, nullptr, 0, -1, &opt);
    if (b) loaded_.push_back(b);
    return b;
  }
  static SctrlSlider* Fader(ProjectMixer* m, int track) {
    return SctrlAsSlider(SctrlFindControl(m->strips[size_t(track)].get(), 200, track, 0));
  }
  std::vector<ProjektInfo*> made_, loaded_;
};

TEST_F(MixerLinksKeptTest, FadersGroupedByTheUserAreLinkedAgainInTheLoadedArrangement) {
  struct Case {
    const char* what;
    uint32_t mode;       // given to track 2's fader after the grouping
    double moveTo;       // track 1's fader, moved after the load
    double secondAfter;  // where track 2's fader then stands
  };
  // Track 2's fader starts at 0.5 and track 1's at the 0 dB position.
  const double unity = 90.0 / 110.0;
  const Case cases[] = {
      {"plain link: the other fader takes the value", 0, 0.3, 0.3},
      {"inverted: the other takes 1 - value", SCTRL_LINK_INVERTED, 0.3, 0.7},
      {"relative: the offset of the grouping stays", SCTRL_LINK_RELATIVE, unity - 0.1, 0.4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arrangement(("links" + std::to_string(n)).c_str(), 2);
    ProjectMixer* m = Mixer(a);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->strips.size(), 2u);
    SctrlSlider* f1 = Fader(m, 0);
    SctrlSlider* f2 = Fader(m, 1);
    ASSERT_TRUE(f1 && f2);
    f2->sc_value = 0.5;
    SctrlSetSelected(f1, true);
    SctrlSetSelected(f2, true);
    ASSERT_EQ(SctrlAssignLink(&m->window, f1, true), 73000) << "the volume faders' range";
    SctrlSetLink(f1, 73000, c.mode & SCTRL_LINK_RELATIVE);  // a relative link follows from both sides
    SctrlSetLink(f2, 73000, c.mode);
    SctrlCaptureLinkReference(&m->window, 73000, false);
    const double ref2 = f2->sc_link_ref;

    std::string bytes;
    ProjektInfo* b = SaveAndLoad(a, "links" + std::to_string(n++), &bytes);
    ASSERT_NE(b, nullptr);
    // The file: 100 entries in each track's list, numbered 0 to 99, the
    // fader's entry with the link, its mode and reference.
    const auto chunks = ControlChunks(bytes);
    ASSERT_EQ(chunks.size(), 200u);
    EXPECT_NE(chunks[0].first, 0u) << "inside a track's list";
    EXPECT_NE(chunks[0].first, chunks[100].first) << "the second hundred in the second track's list";
    int faders = 0;
    for (size_t k = 0; k < chunks.size(); ++k) {
      const Entry& e = chunks[k].second;
      EXPECT_EQ(e.number, int32_t(k % 100));
      if (e.id != 200) continue;
      ++faders;
      EXPECT_EQ(e.link, 73000);
      if (k >= 100) {
        EXPECT_EQ(uint32_t(e.mode), c.mode);
        EXPECT_DOUBLE_EQ(e.reference, ref2);
      }
    }
    EXPECT_EQ(faders, 2);

    ProjectMixer* again = Mixer(b);
    ASSERT_NE(again, nullptr);
    SctrlSlider* g1 = Fader(again, 0);
    SctrlSlider* g2 = Fader(again, 1);
    ASSERT_TRUE(g1 && g2);
    EXPECT_EQ(g1->sc_link, 73000);
    EXPECT_EQ(g2->sc_link, 73000);
    EXPECT_EQ(g2->sc_link_mode, c.mode);
    EXPECT_FALSE(g1->sc_style & SCTRL_STYLE_SELECTED) << "the selection is not kept, the link is";
    SctrlSetValue(g1, c.moveTo, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
    EXPECT_NEAR(g2->sc_value, c.secondAfter, 1e-6);
    // The mix follows the faders: both tracks' volume words moved.
    SampleInfo* t2 = ListNextAs(ListFirstAs<SampleInfo>(&b->pi_Samples));
    ASSERT_NE(t2, nullptr);
    EXPECT_NE(t2->si_MixSettings.volume, 32767) << "track 2 plays at its fader's level";
  }
}

TEST_F(MixerLinksKeptTest, AnUnlinkedMixerWritesNoTablesAndAnUngroupedOneClearsItsOwn) {
  ProjektInfo* a = Arrangement("plain", 2);
  ProjectMixer* m = Mixer(a);
  ASSERT_NE(m, nullptr);
  std::string bytes;
  ProjektInfo* b = SaveAndLoad(a, "plain", &bytes);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(ControlChunks(bytes).empty()) << "no link, no table";

  SctrlSlider* f1 = Fader(m, 0);
  SctrlSlider* f2 = Fader(m, 1);
  SctrlSetSelected(f1, true);
  SctrlSetSelected(f2, true);
  ASSERT_NE(SctrlAssignLink(&m->window, f1, true), 0);
  ProjektInfo* c = SaveAndLoad(a, "grouped", &bytes);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(ControlChunks(bytes).size(), 200u);
  // Ungrouped in the loaded arrangement's mixer: its tables are written
  // again, without the link.
  ProjectMixer* again = Mixer(c);
  ASSERT_NE(again, nullptr);
  SctrlSetSelected(Fader(again, 0), true);
  SctrlSetSelected(Fader(again, 1), true);
  EXPECT_EQ(SctrlAssignLink(&again->window, Fader(again, 0), false), 0);
  ProjektInfo* d = SaveAndLoad(c, "ungrouped", &bytes);
  ASSERT_NE(d, nullptr);
  const auto chunks = ControlChunks(bytes);
  ASSERT_EQ(chunks.size(), 200u) << "the tables stay, brought up to date";
  for (const auto& [track, e] : chunks) EXPECT_EQ(e.link, 0) << "entry " << e.number << " id " << e.id;
  ProjectMixer* last = Mixer(d);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(Fader(last, 1)->sc_link, 0);
}

TEST_F(MixerLinksKeptTest, ANewSkinBuildsTheMixerWithTheLinksItHad) {
  ProjektInfo* a = Arrangement("skin", 2);
  ProjectMixer* m = Mixer(a);
  ASSERT_NE(m, nullptr);
  SctrlSetSelected(Fader(m, 0), true);
  SctrlSetSelected(Fader(m, 1), true);
  ASSERT_EQ(SctrlAssignLink(&m->window, Fader(m, 0), true), 73000);
  DestroyAllProjectMixers();
  ProjectMixer* again = Mixer(a);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Fader(again, 0)->sc_link, 73000);
  EXPECT_EQ(Fader(again, 1)->sc_link, 73000);
}

}  // namespace
}  // namespace rx
