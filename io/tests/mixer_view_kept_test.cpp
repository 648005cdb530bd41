// The mixer's view kept with the arrangement: what the user scrolled and
// hid goes into the project file's mixer bus record 0 ("mix1"), and a
// mixer made for the loaded arrangement shows it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/projectfile/project_binding.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/mixer_view_kept.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_sections.h"

namespace rx {
namespace {

using projectfile::kLoadNoUndo;
using projectfile::ReadProjektFile;
using projectfile::ReleaseProjektFileState;
using projectfile::WriteProjektFile;

// Copied out with memcpy, so `at` needs no alignment; the caller makes sure that four bytes are
// there.
int32_t WordAt(const std::string& bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The data of the "mix1" chunk whose first word is `record`; empty when
// the file has none.
std::string MixerBusRecord(const std::string& file, int record) {
  // The tag is searched for as plain bytes, so a chance "mix1" inside other data can turn up. A
  // hit counts only when the size word after it is 76 and the first data word is the wanted
  // record; otherwise the search goes on behind those four letters.
  for (size_t at = file.find("mix1"); at != std::string::npos; at = file.find("mix1", at + 4)) {
    // The length test comes first: it keeps both WordAt calls and the substr inside the file when
    // a hit lies near its end.
    if (at + 8 + 76 > file.size() || WordAt(file, at + 4) != 76) continue;
    if (WordAt(file, at + 8) == record) return file.substr(at + 8, 76);
  }
  return {};
}

// Keeps every project that was given a mixer and every project read back from a file, so that
// teardown can release them even when an ASSERT leaves a test early.
class MixerViewKeptTest : public projecttest::ProjectTest {
 protected:
  // The mixer layout is shared by the whole program, and a case may change its options, so each
  // test starts from a reset one.
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
  }
  // The mixers go first, as made_ also holds loaded projects, whose state the second loop
  // releases.
  void TearDown() override {
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    for (ProjektInfo* p : loaded_) ReleaseProjektFileState(p);
    ProjectTest::TearDown();
  }
  ProjectMixer* Mixer(ProjektInfo* p) {
    made_.push_back(p);
    return CreateProjectMixer(p);
  }
  // Null when the file can't be written or read. `bytes` is filled before the load, so it holds
  // the file's content even if reading it back fails.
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
  std::vector<ProjektInfo*> made_, loaded_;
};

TEST_F(MixerViewKeptTest, AScrolledViewWithAHiddenSectionComesBackFromTheFile) {
  // The program keeps two tracks of a loaded arrangement: one strip in
  // view, one strip a column, is what there is to scroll.
  struct Case {
    const char* what;
    bool single;
    int visible;
    int scrollTo;
    bool hideAux;
    int first;  // the first strip written and shown again
  };
  const Case cases[] = {
      {"paired, AUX hidden", false, 8, 0, true, 0},
      {"one strip a column, one in view, scrolled to the second", true, 1, 1, false, 1},
      {"scrolled past the end and AUX hidden: the last strip", true, 1, 5, true, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMixerLayout();
    // Set before the first mixer is made and left until the next case, so the mixer of the loaded
    // project is made under the same layout.
    if (c.single) GetMixerLayout().options2 |= kLayoutTracksSingle;
    ProjektInfo* a = Arrangement(("kept" + std::to_string(n)).c_str(), 2);
    ProjectMixer* m = Mixer(a);
    ASSERT_NE(m, nullptr);
    // Taken before a section is hidden, as the full height that the restored console is measured
    // against.
    const int height = m->window.sc_height;
    // Set before scrolling, because the scroll limit depends on it: with 2 strips and 1 in view
    // the last first strip is 1, so a scroll to 5 ends at 1.
    m->window.sw_visible_strips = c.visible;
    (void)ScrollMixerTo(a, c.scrollTo);
    if (c.hideAux) {
      EXPECT_EQ(OnSectionHideButton(a, 421, true), 1) << "the tail's HIDEAUX button";
    }
    std::string bytes;
    // Nothing saves the view explicitly here; writing the project has to pick it up from the open
    // mixer.
    ProjektInfo* b = SaveAndLoad(a, "kept" + std::to_string(n++), &bytes);
    ASSERT_NE(b, nullptr);
    const std::string rec = MixerBusRecord(bytes, 0);
    ASSERT_EQ(rec.size(), 76u) << "mixer bus record 0 is written";
    // Offsets count from the record number at 0: flags at 4, first strip at 8, visible strips + 1
    // at 12, mode word at 20, height at 24.
    EXPECT_EQ(WordAt(rec, 4) & 1, 1) << "marked valid";
    EXPECT_EQ(WordAt(rec, 8), c.first);
    // The count is written as the window had it, not limited to the tracks: 8 in view gives 9
    // although there are 2 strips. Only the restore below limits it, to min(8, 2) = 2.
    EXPECT_EQ(WordAt(rec, 12), c.visible + 1) << "visible strips + 1";
    EXPECT_EQ((WordAt(rec, 20) & 0x2) != 0, c.hideAux) << "the AUX hide bit of the mode word";
    // The same with AUX hidden, although the window itself is then 95 lower.
    EXPECT_EQ(WordAt(rec, 24), 580) << "the layout's mixer height";
    EXPECT_FALSE(MixerBusRecord(bytes, 4).empty()) << "records 0 to 4 are written";

    ProjectMixer* again = Mixer(b);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->window.sw_strip_count, 2);
    // Making the mixer does not apply the kept view; that takes the RestoreMixerViewState call
    // that follows.
    EXPECT_EQ(again->window.sw_first_strip, 0) << "a new mixer starts at the left";
    EXPECT_EQ(RestoreMixerViewState(b, 0), 1);
    EXPECT_EQ(again->window.sw_first_strip, c.first);
    EXPECT_EQ(again->window.sw_visible_strips, std::min(c.visible, 2));
    EXPECT_EQ((again->window.sw_mode & 0x2) != 0, c.hideAux);
    EXPECT_EQ(again->window.sc_height, c.hideAux ? height - 95 : height);
    EXPECT_TRUE(again->strips[size_t(c.first)]->sc_state & SCTRL_STATE_VISIBLE);
    if (c.first > 0) {
      EXPECT_FALSE(again->strips[0]->sc_state & SCTRL_STATE_VISIBLE) << "scrolled out of view";
    }
  }
}

TEST_F(MixerViewKeptTest, AViewNotMarkedValidOrOfAnotherSizeIsNotTaken) {
  ProjektInfo* a = Arrangement("odd", 4);
  ProjectMixer* m = Mixer(a);
  ASSERT_NE(m, nullptr);
  MasterMixState* ms = GetMasterMixState(a, true);
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(RestoreMixerViewState(a, 0), 0) << "nothing kept";
  MixerViewState v;
  v.first_strip = 2;
  v.visible_plus_one = 3;
  v.mode = 0x2;
  const std::vector<uint8_t> bytes = WriteMixerViewState(v);
  // The 72 bytes are the view without its record number; with that word in front they make the 76
  // bytes of the file's chunk.
  std::memcpy(ms->busRecords[0].data(), bytes.data(), 72);
  ms->hasBusRecords = true;
  EXPECT_EQ(RestoreMixerViewState(a, 0), 0) << "flags without the valid bit";
  EXPECT_EQ(m->window.sw_mode & 0x2, 0u);
  v.flags = 1;
  // Two strips are in view (3 - 1) of four, so the last full page starts at 4 - 2 = 2 and 9 is cut
  // to that.
  v.first_strip = 9;
  const std::vector<uint8_t> valid = WriteMixerViewState(v);
  std::memcpy(ms->busRecords[0].data(), valid.data(), 72);
  EXPECT_EQ(RestoreMixerViewState(a, 0), 1);
  EXPECT_EQ(m->window.sw_visible_strips, 2);
  EXPECT_EQ(m->window.sw_first_strip, 2) << "limited to the last full page";
  EXPECT_TRUE(m->window.sw_mode & 0x8000) << "the restored mode word always hides the second AUX";
  // The button returns 1 only when it changes something, and it goes by the restored mode word.
  EXPECT_EQ(OnSectionHideButton(a, 421, true), 0) << "already hidden";
  EXPECT_EQ(OnSectionHideButton(a, 421, false), 1);
  EXPECT_EQ(OnSectionHideButton(a, 999, true), 0) << "not a hide button";
}

// A kept view from a damaged file: any mode word, strip numbers of either
// sign. What is restored is a view the console can show: its strips within
// the tracks, its height that of its shown sections, and the next save a
// record that reads back.
TEST_F(MixerViewKeptTest, ADamagedViewRestoresOnlyWhatTheConsoleCanShow) {
  struct Case {
    const char* what;
    int32_t first, visiblePlusOne;
    uint32_t mode;
  };
  const Case cases[] = {{"every bit of the mode word", 3, 5, 0xFFFFFFFFu},
                        {"strips far past the end", 2000000000, 2000000000, 0x2},
                        {"strips before the start", -2000000000, -2000000000, 0},
                        {"no strips in view", 0, 0, 0x20}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMixerLayout();
    ProjektInfo* a = Arrangement(("damaged" + std::to_string(n++)).c_str(), 6);
    ProjectMixer* m = Mixer(a);
    ASSERT_NE(m, nullptr);
    const int height = m->window.sc_height;
    // A restore may leave the count alone instead of taking a damaged one, so the old count is a
    // permitted result too.
    const int visibleBefore = m->window.sw_visible_strips;
    MasterMixState* ms = GetMasterMixState(a, true);
    ASSERT_NE(ms, nullptr);
    MixerViewState v;
    // Without the valid bit the record would be turned down before its damaged numbers were looked
    // at.
    v.flags = 1;
    v.first_strip = c.first;
    v.visible_plus_one = c.visiblePlusOne;
    v.mode = c.mode;
    const std::vector<uint8_t> bytes = WriteMixerViewState(v);
    std::memcpy(ms->busRecords[0].data(), bytes.data(), 72);
    ms->hasBusRecords = true;
    EXPECT_EQ(RestoreMixerViewState(a, 0), 1);
    // A reference, so the checks after the toggles and the save see the window as it is then.
    const SctrlWindow& w = m->window;
    EXPECT_GE(w.sw_visible_strips, 0);
    EXPECT_LE(w.sw_visible_strips, std::max(w.sw_strip_count, visibleBefore)) << "taken within the strips, or left";
    EXPECT_GE(w.sw_first_strip, 0);
    // With 4 of 6 strips in view the bound is 6 - 4 + 1 = 3. It would be negative when more strips
    // fit than exist, hence the floor of 0.
    EXPECT_LE(w.sw_first_strip, std::max(0, w.sw_strip_count - w.sw_visible_strips + 1));
    EXPECT_GT(w.sc_height, 0);
    EXPECT_LE(w.sc_height, height);
    EXPECT_EQ(w.sw_mode & 0x20, 0u) << "the designer is no part of a kept view";
    // Everything shown again: the console is as tall as it was made.
    for (int g = 1; g < kVisualGroups; ++g)
      if (const uint32_t bit = uint32_t(GetMixerLayout().hide_bit[g]); bit && (w.sw_mode & bit))
        (void)ToggleMixerSection(a, g, kSectionUpdateMode);
    // Holds only if the restore took off exactly the height of the sections it marked hidden.
    EXPECT_EQ(m->window.sc_height, height);
    // Overwrites the damaged record 0 with the view now shown, which must then read back as valid.
    SaveMixerViewState(a, 0);
    MixerViewState back;
    ASSERT_TRUE(GetKeptMixerView(a, 0, &back));
    EXPECT_EQ(back.first_strip, w.sw_first_strip);
    EXPECT_EQ(back.visible_plus_one, w.sw_visible_strips + 1);
  }
}

}  // namespace
}  // namespace rx
