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
#include "engine/edit/arr_undo.h"
#include "engine/project/undo.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_records.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/master_section.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/track_switches.h"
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


// The 32 bytes of one stored entry, written out by hand: six little-endian
// words (number, id, column, link, mode, reserved) and the reference.
std::string EntryBytes(int32_t number, int32_t id, int32_t column, int32_t link, int32_t mode,
                       const char (&reference)[9]) {
  std::string e;
  for (int32_t w : {number, id, column, link, mode, 0})
    for (int i = 0; i < 4; ++i) e.push_back(char(uint32_t(w) >> (8 * i)));
  e.append(reference, 8);
  return e;
}

// The whole "nsml" chunks of the file (id, size and data) after the last
// track's list: the master's table.
std::vector<std::string> MasterTableChunks(const std::string& file) {
  std::vector<std::string> out;
  for (size_t at = file.find("nsml"); at != std::string::npos; at = file.find("nsml", at + 4))
    if (WordAt(file, at + 4) == 32) out.push_back(file.substr(at + 8, 32));
  return out;
}

TEST_F(MixerLinksKeptTest, TheWindowWideLinksAreWrittenAsTheMixerHasThemWhenSaved) {
  constexpr char kQuarter[9] = "\x00\x00\x00\x00\x00\x00\xD0\x3F";       // 0.25
  constexpr char kThreeQuarters[9] = "\x00\x00\x00\x00\x00\x00\xE8\x3F"; // 0.75
  constexpr char kZero[9] = "\x00\x00\x00\x00\x00\x00\x00\x00";
  ProjektInfo* a = Arrangement("window", 2);
  ProjectMixer* m = Mixer(a);
  ASSERT_NE(m, nullptr);
  SctrlSlider* left = SctrlAsSlider(SctrlFindControl(&m->master, 210, kSctrlNoTrack, 0));
  SctrlSlider* right = SctrlAsSlider(SctrlFindControl(&m->master, 210, kSctrlNoTrack, 1));
  ASSERT_TRUE(left && right) << "the master's two faders";
  std::string bytes;
  ProjektInfo* plain = SaveAndLoad(a, "window-plain", &bytes);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(MasterTableChunks(bytes).empty()) << "no link, no table";

  // The user groups the two master faders (G), inverted, the links'
  // references as the grouping took them.
  SctrlSetSelected(left, true);
  SctrlSetSelected(right, true);
  ASSERT_EQ(SctrlAssignLink(&m->window, left, true), 65000);
  SctrlSetLink(right, 65000, SCTRL_LINK_INVERTED);
  left->sc_link_ref = 0.25;
  right->sc_link_ref = 0.75;
  ProjektInfo* b = SaveAndLoad(a, "window-grouped", &bytes);
  ASSERT_NE(b, nullptr);
  const std::vector<std::string> table = MasterTableChunks(bytes);
  ASSERT_EQ(table.size(), 300u) << "the whole block, numbered";
  // Table order: the master fader's columns first.
  EXPECT_EQ(table[0], EntryBytes(0, 210, 0, 65000, 0, kQuarter));
  EXPECT_EQ(table[1], EntryBytes(1, 210, 1, 65000, int32_t(SCTRL_LINK_INVERTED), kThreeQuarters));
  // Only the controls there are, the list ended by id -1; entries past it
  // are end marks with their number.
  int end = -1;
  for (int n = 0; n < 300 && end < 0; ++n)
    if (WordAt(table[size_t(n)], 4) == -1) end = n;
  ASSERT_GT(end, 1);
  ASSERT_LT(end, 300);
  for (int n = 0; n < end; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(WordAt(table[size_t(n)], 0), n);
    EXPECT_NE(SctrlFindControl(&m->window, WordAt(table[size_t(n)], 4), -1, WordAt(table[size_t(n)], 8)), nullptr)
        << "an entry for a control the window has";
  }
  for (int n = end; n < 300; ++n) EXPECT_EQ(table[size_t(n)], EntryBytes(n, -1, 0, 0, 0, kZero)) << n;

  // The loaded arrangement's mixer has the links back; ungrouped there,
  // the table it came with is written again without them.
  ProjectMixer* again = Mixer(b);
  ASSERT_NE(again, nullptr);
  SctrlSlider* left2 = SctrlAsSlider(SctrlFindControl(&again->master, 210, kSctrlNoTrack, 0));
  SctrlSlider* right2 = SctrlAsSlider(SctrlFindControl(&again->master, 210, kSctrlNoTrack, 1));
  ASSERT_TRUE(left2 && right2);
  EXPECT_EQ(left2->sc_link, 65000);
  EXPECT_EQ(right2->sc_link, 65000);
  EXPECT_EQ(right2->sc_link_mode, SCTRL_LINK_INVERTED);
  EXPECT_DOUBLE_EQ(left2->sc_link_ref, 0.25);
  EXPECT_DOUBLE_EQ(right2->sc_link_ref, 0.75);
  // Linked again: the left fader moves the right one the other way.
  SctrlSetValue(left2, 0.3, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
  EXPECT_NEAR(right2->sc_value, 0.7, 1e-6);
  SctrlSetSelected(left2, true);
  SctrlSetSelected(right2, true);
  EXPECT_EQ(SctrlAssignLink(&again->window, left2, false), 0);
  ProjektInfo* c = SaveAndLoad(b, "window-ungrouped", &bytes);
  ASSERT_NE(c, nullptr);
  const std::vector<std::string> after = MasterTableChunks(bytes);
  ASSERT_EQ(after.size(), 300u) << "the table stays, brought up to date";
  EXPECT_EQ(after[0].substr(0, 24), EntryBytes(0, 210, 0, 0, 0, kZero).substr(0, 24)) << "unlinked";
  for (const std::string& e : after) EXPECT_EQ(WordAt(e, 12), 0);
  ProjectMixer* last = Mixer(c);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(SctrlFindControl(&last->master, 210, kSctrlNoTrack, 1)->sc_link, 0);
}

TEST_F(MixerLinksKeptTest, TheMasterLinkSwitchIsWrittenAsItsFadersLinkAndReadBackByTheSwitch) {
  ProjektInfo* a = Arrangement("masterlink", 2);
  ProjectMixer* m = Mixer(a);
  ASSERT_NE(m, nullptr);
  SetMasterLink(a, true);
  std::string bytes;
  ProjektInfo* b = SaveAndLoad(a, "masterlink", &bytes);
  ASSERT_NE(b, nullptr);
  const std::vector<std::string> table = MasterTableChunks(bytes);
  ASSERT_EQ(table.size(), 300u);
  for (int column = 0; column < 2; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(WordAt(table[size_t(column)], 4), 210);
    EXPECT_EQ(WordAt(table[size_t(column)], 12), kMasterLinkGroup);
    EXPECT_EQ(uint32_t(WordAt(table[size_t(column)], 16)), SCTRL_LINK_RELATIVE);
  }
  // The loaded master's switch decides: off there, the faders are unlinked
  // whatever the table says.
  MasterMixState* state = GetMasterMixState(b, false);
  ASSERT_NE(state, nullptr);
  ASSERT_FALSE(state->controlTable.empty());
  state->flags &= ~kMasterFadersLinked;
  ProjectMixer* again = Mixer(b);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SctrlFindControl(&again->master, 210, kSctrlNoTrack, 0)->sc_link, 0);
  EXPECT_EQ(SctrlFindControl(&again->master, 210, kSctrlNoTrack, 1)->sc_link, 0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A click on a strip's link button is one undo step that holds the links:
// Undo gives back the strips' links as they were (the linked controls,
// the link buttons, the tracks' link bits) and the arrangement saved then
// is byte for byte the one saved before the click; Redo links them again
// as the click did, and the file is the one saved after it.
TEST_F(MixerLinksKeptTest, UndoOfALinkClickGivesBackTheLinksAndTheFile) {
  struct Click {
    int track;
    float value;
  };
  const struct {
    const char* what;
    std::vector<Click> before;  // clicks made first, each its own step
    Click click;
    std::vector<int> basesBefore, basesAfter;  // each track's fader group base, -1 none
  } cases[] = {
      {"linking 1 and 2", {}, {0, 1.0f}, {-1, -1, -1, -1}, {0, 0, -1, -1}},
      {"linking 2 and 3 onto 1 and 2", {{0, 1.0f}}, {1, 1.0f}, {0, 0, -1, -1}, {0, 0, 0, -1}},
      {"unlinking 1 and 2 of a chain of three", {{0, 1.0f}, {1, 1.0f}}, {0, 0.0f}, {0, 0, 0, -1}, {-1, 1, 1, -1}},
      {"unlinking a pair", {{2, 1.0f}}, {2, 0.0f}, {-1, -1, 2, 2}, {-1, -1, -1, -1}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arrangement(("undo" + std::to_string(n)).c_str(), 4);
    ProjectMixer* m = Mixer(a);
    ASSERT_NE(m, nullptr);
    const auto press = [&](Click k) {
      SctrlControl* b = SctrlFindControl(m->strips[size_t(k.track)].get(), 300, k.track, 0);
      ASSERT_NE(b, nullptr);
      SctrlSetValue(b, k.value, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
    };
    const auto bases = [&] {
      std::vector<int> out;
      for (int t = 0; t < 4; ++t) {
        const int g = GetControlLinkGroup(a, t, 200, 0, nullptr);
        out.push_back(g < 0 ? -1 : g / 64);
      }
      return out;
    };
    // Always the same path, which the file holds.
    const auto file = [&] {
      const std::string path = Folder() + "undo" + std::to_string(n) + ".VIP";
      EXPECT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
      std::ifstream in(path, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      // The time of the save (a word of the project record) is blanked:
      // two saves a second apart are the same arrangement.
      std::string bytes = s.str();
      const size_t record = bytes.find("PROI");
      const size_t saved = record + 8 + projectfile::ProjectInfoChunk::kSaved;
      EXPECT_NE(record, std::string::npos);
      if (record != std::string::npos && saved + 4 <= bytes.size()) bytes.replace(saved, 4, 4, '\0');
      return bytes;
    };
    for (const Click& k : c.before) press(k);
    ASSERT_EQ(bases(), c.basesBefore);
    const std::string before = file();
    ASSERT_TRUE(HoldStateBefore(a));
    const int steps = a->pi_UndoCount;
    press(c.click);
    EXPECT_EQ(bases(), c.basesAfter);
    EXPECT_EQ(a->pi_UndoCount - steps, 1) << "one step for the click";
    const std::string after = file();
    EXPECT_TRUE(after != before) << "the file holds the links";
    (void)UndoProjektStep(a, 0);
    EXPECT_EQ(bases(), c.basesBefore) << "Undo gives back the links";
    // The strips are made again by each step: the button is looked up anew.
    const auto button = [&] { return SctrlFindControl(m->strips[size_t(c.click.track)].get(), 300, c.click.track, 0); };
    EXPECT_EQ(button()->sc_variant, c.click.value != 0.0f ? 0 : 1) << "and the link button";
    EXPECT_TRUE(file() == before) << "the file saved after Undo is the one before the click";
    (void)RedoProjektStep(a);
    EXPECT_EQ(bases(), c.basesAfter) << "Redo links as the click did";
    EXPECT_EQ(button()->sc_variant, c.click.value != 0.0f ? 1 : 0);
    EXPECT_TRUE(file() == after) << "and after Redo the one after it";
    ++n;
  }
}

}  // namespace
}  // namespace rx
