// The preset list of the dynamics family: what a fill lists and selects,
// the special entries, loading from elsewhere, saving and deleting, and the
// value forms of the preset files. Against files laid out in a settings
// folder of its own.
#include "effectui/services/effect_preset_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"
#include "platform/testing/scratch_folder.h"

namespace {

namespace pf = rx::platform;
// The writes and reads below use this section, and the header given to Make is its opening
// "[Dynamics", so a file written through the write hook is one that a later fill accepts.
const char kSection[] = "Dynamics";
// These three texts are compared whole with the list's entries, so a change of wording in the list
// has to be repeated here.
const char kForeign[] = "Pre-set from another Index - not from";
const char kOffline[] = "Not saved parameters (Offline Editing)";
const char kMixer[] = "Parameters of the Mixer or of the object-Editor";

// Gives each test an empty settings folder, a scripted bridge that answers dialogs, and records of
// what the list asked its hooks to do. The settings variable, the user bridge, the foreign path
// and the profile cache belong to the process rather than to the fixture, so SetUp and TearDown
// put them in order around each test.
class PresetList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    home_ = rx::ScratchFolder() + "/rx-presetlist-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    previous_ = pf::SetUserBridge(&bridge_);
    // Asked for only after the variable above is set, so that the path lies under this test's
    // home.
    folder_ = EffectPresetList::Folder();
    std::filesystem::create_directories(folder_);
    // The foreign path is shared by every list in the process; a path left by an earlier test
    // would otherwise carry over into this one.
    ForeignPresetPath().clear();
    pf::ClearProfileCache();
  }
  void TearDown() override {
    // The bridge in use until now is a member of this fixture, so the previous one goes back
    // before the member is destroyed.
    pf::SetUserBridge(previous_);
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    pf::ClearProfileCache();
  }
  // Writes a file directly, bypassing the profile functions, and therefore clears their cache;
  // otherwise a later read could still see the old content.
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the cache is cleared.
    std::ofstream(path, std::ios::binary) << text;
    pf::ClearProfileCache();
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Builds a list whose hooks record instead of touching an effect. The list works on the caller's
  // state through a pointer, so the tests declare the state first and it outlives the list.
  EffectPresetList Make(PresetListState* state, const std::string& header = "[Dynamics") {
    EffectPresetList::Hooks hooks;
    // Only the path is noted and no values are loaded, so threshold_ and type_ stay at -6.0 and 3
    // for a following save.
    hooks.read = [this](const std::string& path) { reads_.push_back(path); };
    hooks.write = [this](PresetWrite& w) {
      bool ok = pf::WriteProfileString(w.ini(), kSection, "Threshold", PresetReal(threshold_));
      // The call stands before "&& ok" so that the second key is written even when the first
      // failed, while the result still reports either failure.
      ok = pf::WriteProfileString(w.ini(), kSection, "Type", std::to_string(type_)) && ok;
      if (withCompanion_) w.AddCompanion(w.ini() + "x", "CURVE");
      return ok;
    };
    hooks.restore = [this](EffectPresetList::Special s) { restored_.push_back(s); };
    return EffectPresetList({"dyn", "(*.dyn)|*.dyn|(*.*)|*.*||", header}, state, hooks);
  }
  static std::vector<std::string> Texts(const EffectPresetList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.Entries()) out.push_back(e.text);
    return out;
  }

  pf::ScriptedUserBridge bridge_;
  pf::UserBridge* previous_ = nullptr;
  std::string home_, folder_;
  std::vector<std::string> reads_;
  std::vector<EffectPresetList::Special> restored_;
  double threshold_ = -6.0;
  int type_ = 3;
  bool withCompanion_ = false;
};

TEST_F(PresetList, ValuesAreWrittenInTheirFormsAndMissingKeysDefault) {
  struct Case {
    double value;
    // Six decimals are always written: 0.5 gains zeros, and -0.0000004 rounds to zero but keeps
    // its sign.
    const char* text;
  } cases[] = {{-6.0, "-6.000000"}, {0.5, "0.500000"}, {1234.56789, "1234.567890"}, {-0.0000004, "-0.000000"}};
  for (const Case& c : cases) EXPECT_EQ(PresetReal(c.value), c.text) << c.value;
  const std::string file = folder_ + "keys.dyn";
  // Attack stands only under [Other], so a read from [Dynamics] must miss it and return the
  // default 20.0 rather than 99.
  Put(file, "[Dynamics]\r\nThreshold=-12.500000\r\nRatio=abc\r\nType=4\r\n[Other]\r\nAttack=99\r\n");
  EXPECT_DOUBLE_EQ(ReadPresetReal(file, kSection, "Threshold", "0.0"), -12.5);
  // A default replaces only a missing key: "abc" is converted and gives 0.0, not the 2.0 passed
  // in.
  EXPECT_DOUBLE_EQ(ReadPresetReal(file, kSection, "Ratio", "2.0"), 0.0);  // present, not a number
  EXPECT_DOUBLE_EQ(ReadPresetReal(file, kSection, "Attack", "20.0"), 20.0);
  EXPECT_EQ(ReadPresetInt(file, kSection, "Type", 0), 4);
  EXPECT_EQ(ReadPresetInt(file, kSection, "Gate", -100), -100);
  // A missing file counts like a missing key.
  EXPECT_DOUBLE_EQ(ReadPresetReal(folder_ + "none.dyn", kSection, "Threshold", "-6.0"), -6.0);
}

TEST_F(PresetList, TheFillListsTheFolderAndKeepsTheRememberedIndexInside) {
  Put(folder_ + "alpha.dyn", "[Dynamics]\r\nType=1\r\n");
  // The extension matches in any case; the entry reads "beta", and its load path is built with the
  // list's own lower-case ".dyn".
  Put(folder_ + "beta.DYN", "[Dynamics]\r\nType=2\r\n");
  Put(folder_ + "foreign.dyn", "[Distortion]\r\nType=2\r\n");  // lacks the header
  // Has the right header but another extension, while the next file has both right but lies in a
  // subfolder; neither may be listed.
  Put(folder_ + "other.dis", "[Dynamics]\r\n");
  Put(folder_ + "sub/inner.dyn", "[Dynamics]\r\n");
  struct Case {
    int remembered;
    int selected;
  } cases[] = {{0, 0}, {2, 2}, {99, 2}, {-3, 0}};
  for (const Case& c : cases) {
    PresetListState state;
    state.rememberedIndex = c.remembered;
    // The record is shared by all passes, so it is emptied to show only the reads of this fill.
    reads_.clear();
    EffectPresetList list = Make(&state);
    list.Show(false);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{kOffline, "alpha", "beta"})) << c.remembered;
    EXPECT_EQ(list.Selected(), c.selected) << c.remembered;
    EXPECT_EQ(list.DeleteEnabled(), c.selected > 0) << c.remembered;
    if (c.selected == 0) {
      // Entry 0 stands for no file, so it is put in place through the restore hook instead of the
      // read hook.
      EXPECT_TRUE(reads_.empty());
      EXPECT_EQ(restored_.back(), EffectPresetList::Special::kOffline);
    } else {
      EXPECT_EQ(reads_, std::vector<std::string>{folder_ + "beta.dyn"});
    }
  }
}

TEST_F(PresetList, OnALiveStateTheMixerEntryComesFirstAndIsSelected) {
  Put(folder_ + "alpha.dyn", "[Dynamics]\r\n");
  for (bool modified : {false, true}) {
    PresetListState state;
    // Index 2 would be alpha in this list, which shows that a live state overrides the remembered
    // index.
    state.rememberedIndex = 2;
    state.modified = modified;
    reads_.clear();
    EffectPresetList list = Make(&state);
    list.Show(true);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{kMixer, kOffline, "alpha"}));
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_FALSE(list.DeleteEnabled());
    EXPECT_TRUE(reads_.empty());  // the live values stay
    // Filling the list clears the flag whichever way it was set before.
    EXPECT_FALSE(state.modified);
    list.Choose(2);
    EXPECT_TRUE(list.DeleteEnabled());
    list.Choose(0);
    EXPECT_EQ(restored_.back(), EffectPresetList::Special::kMixer);
    EXPECT_FALSE(list.DeleteEnabled());
  }
}

TEST_F(PresetList, AFileFromElsewhereStandsAsOneForeignEntry) {
  Put(folder_ + "alpha.dyn", "[Dynamics]\r\n");
  const std::string away = home_ + "/elsewhere/mine.dyn";
  Put(away, "[Dynamics]\r\n");
  PresetListState state;
  EffectPresetList list = Make(&state);
  list.Show(false);
  // The same file is loaded twice, and the second load must reuse the foreign entry rather than
  // add another.
  for (int load = 0; load < 2; ++load) {
    bridge_.QueueFileDialogAnswer({away});
    list.OnLoadPreset();
  }
  EXPECT_EQ(Texts(list), (std::vector<std::string>{kOffline, "alpha", kForeign}));
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_FALSE(list.DeleteEnabled());
  EXPECT_EQ(ForeignPresetPath(), away);
  // The folder is kept with its trailing slash, ready for a file name to be appended.
  EXPECT_EQ(state.loadFolder, home_ + "/elsewhere/");
  // Back to the folder's preset, then the foreign entry reloads its file;
  // Delete on it removes nothing.
  bridge_.QueueFileDialogAnswer({folder_ + "alpha.dyn"});
  list.OnLoadPreset();
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_TRUE(list.DeleteEnabled());
  // Emptied so that the next check sees only the read caused by choosing the foreign entry.
  reads_.clear();
  list.Choose(2);
  EXPECT_EQ(reads_, std::vector<std::string>{away});
  EXPECT_FALSE(list.DeleteEnabled());
  // Delete is refused here as well as disabled, so a direct call cannot remove a file outside the
  // preset folder.
  EXPECT_FALSE(list.DeletePresetEntry());
  EXPECT_TRUE(pf::FileExists(away));
  // Cancelled dialogs change nothing.
  list.OnLoadPreset();
  // Both queued answers are used up by now, and a file dialog without an answer counts as
  // cancelled.
  list.OnSavePreset();
  EXPECT_EQ(Texts(list).size(), 3u);
  EXPECT_FALSE(pf::FileExists(folder_ + "Setup.dyn"));
}

TEST_F(PresetList, SavingListsOnlyFilesTheListCanFind) {
  struct Case {
    std::string chosen;   // relative to the preset folder, or absolute
    std::string written;  // the file that holds the keys
    bool listed;          // under its base name; else the foreign entry
  } cases[] = {
      {"loud", "loud.dyn", true},
      {"soft.dyn", "soft.dyn", true},
      {"other.txt", "other.txt", false},  // another extension: never listed by a fill
      {"/elsewhere/far.dyn", "/elsewhere/far.dyn", false},
  };
  // A chosen name without an extension gets the list's own, so "loud" is written as loud.dyn,
  // while "other.txt" keeps the one it has.
  for (const Case& c : cases) {
    PresetListState state;
    EffectPresetList list = Make(&state);
    list.Show(false);
    const bool absolute = c.chosen[0] == '/';
    const std::string chosen = absolute ? home_ + c.chosen : folder_ + c.chosen;
    const std::string written = absolute ? home_ + c.written : folder_ + c.written;
    // The save is not expected to create folders, so the one for the absolute path is made
    // beforehand.
    std::filesystem::create_directories(std::filesystem::path(chosen).parent_path());
    bridge_.QueueFileDialogAnswer({chosen});
    list.OnSavePreset();
    // The whole file is compared, so key order, line ends and the number form are all fixed by
    // this line.
    EXPECT_EQ(Bytes(written), "[Dynamics]\r\nThreshold=-6.000000\r\nType=3\r\n") << c.chosen;
    const std::string base = std::filesystem::path(written).stem().string();
    EXPECT_EQ(list.Entries()[static_cast<size_t>(list.Selected())].text, c.listed ? base : kForeign) << c.chosen;
    EXPECT_EQ(list.DeleteEnabled(), c.listed) << c.chosen;
    if (!c.listed) {
      EXPECT_EQ(ForeignPresetPath(), written);
    }
    // A new fill lists what is on disk and nothing else.
    PresetListState again;
    EffectPresetList fresh = Make(&again);
    fresh.Show(false);
    for (const auto& e : fresh.Entries()) {
      // The datum is the file's name without folder and extension; entries that stand for no file
      // have none and are passed over.
      if (e.datum) {
        EXPECT_TRUE(pf::FileExists(folder_ + *e.datum + ".dyn")) << e.text;
      }
    }
  }
}

TEST_F(PresetList, ASaveThatFailsKeepsTheOldPresetAndItsCompanion) {
  withCompanion_ = true;
  const std::string path = folder_ + "kept.dyn";
  Put(path, "[Dynamics]\r\nThreshold=-1.000000\r\n");
  Put(path + "x", "OLD");
  bool sawFailure = false, sawSuccess = false;
  // Each pass moves the failure later in the save, starting at 0, until one save runs through; the
  // bound of 16 only stops a save that never succeeds.
  for (int passing = 0; passing < 16 && !sawSuccess; ++passing) {
    Put(path, "[Dynamics]\r\nThreshold=-1.000000\r\n");
    Put(path + "x", "OLD");
    bridge_.ClearQuestions();
    bool ok = false;
    {
      // The fault lasts only for this block, so the checks below and the next pass's files are not
      // affected by it.
      pf::ScopedWriteFault full(passing);
      ok = WritePresetFiles(path, [this](PresetWrite& w) {
        bool written = pf::WriteProfileString(w.ini(), kSection, "Threshold", PresetReal(threshold_));
        w.AddCompanion(w.ini() + "x", "NEW");
        return written;
      });
    }
    if (ok) {
      sawSuccess = true;
      EXPECT_NE(Bytes(path).find("Threshold=-6.000000"), std::string::npos);
      EXPECT_EQ(Bytes(path + "x"), "NEW");
    } else {
      sawFailure = true;
      // Preset and companion must both be the old ones: a new preset beside an old companion would
      // be a mixture the user never saved.
      EXPECT_EQ(Bytes(path), "[Dynamics]\r\nThreshold=-1.000000\r\n") << passing;
      EXPECT_EQ(Bytes(path + "x"), "OLD") << passing;
      // Must stop the test here, because the next line takes the last question and an empty list
      // has none.
      ASSERT_FALSE(bridge_.Questions().empty()) << passing;
      // Finding the text at position 0 means the message starts with it; the rest may name the
      // file.
      EXPECT_EQ(bridge_.Questions().back().text.rfind("Writing error to file ", 0), 0u);
    }
  }
  // Without at least one failed pass the loop would have shown nothing about keeping the old
  // files.
  EXPECT_TRUE(sawFailure);
  EXPECT_TRUE(sawSuccess);
  // No temporaries are left beside the files.
  for (const auto& e : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(e.path().string().find(".rxtmp-"), std::string::npos) << e.path();
}

// A save with several companion files puts every one in place, the last
// as the first, over what the files held.
TEST_F(PresetList, ASaveLandsEveryCompanion) {
  const std::string path = folder_ + "pair.dyn";
  const std::vector<std::string> companions = {path + "a", path + "b", path + "c"};
  for (const std::string& c : companions) Put(c, "OLD");
  const bool ok = WritePresetFiles(path, [&](PresetWrite& w) {
    bool written = pf::WriteProfileString(w.ini(), kSection, "Threshold", PresetReal(threshold_));
    // Each companion gets its own content, NEW0 to NEW2, so files exchanged with one another would
    // be noticed.
    for (size_t i = 0; i < companions.size(); ++i) w.AddCompanion(companions[i], "NEW" + std::to_string(i));
    return written;
  });
  ASSERT_TRUE(ok);
  EXPECT_NE(Bytes(path).find("Threshold=-6.000000"), std::string::npos);
  for (size_t i = 0; i < companions.size(); ++i) EXPECT_EQ(Bytes(companions[i]), "NEW" + std::to_string(i)) << i;
  for (const auto& e : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(e.path().string().find(".rxtmp-"), std::string::npos) << e.path();
}

TEST_F(PresetList, DeleteRemovesTheEntrysOwnFileOrKeepsTheEntry) {
  // A factory preset listed under its translated name.
  Put(folder_ + "translation.ini", "[hard]\r\nname=Hart\r\n");
  // The section name in translation.ini is the file's base name, so this file is shown as "Hart"
  // while its path stays hard.dyn.
  Put(folder_ + "hard.dyn", "[Dynamics]\r\n");
  Put(folder_ + "zeta.dyn", "[Dynamics]\r\n");
  PresetListState state;
  state.rememberedIndex = 1;
  EffectPresetList list = Make(&state);
  list.Show(false);
  ASSERT_EQ(Texts(list), (std::vector<std::string>{kOffline, "Hart", "zeta"}));
  EXPECT_EQ(reads_.back(), folder_ + "hard.dyn");  // loaded from its own file
  // Declined: nothing changes.
  bridge_.QueueRequesterAnswer(2);
  // The queued answer 2 declines the question; the next delete has no queued answer, and the
  // bridge's default agrees.
  EXPECT_FALSE(list.OnDeletePreset());
  EXPECT_TRUE(pf::FileExists(folder_ + "hard.dyn"));
  // Agreed: the entry's own file goes (not "Hart.dyn", which its display
  // text would name); the entry before it is selected.
  EXPECT_TRUE(list.OnDeletePreset());
  EXPECT_FALSE(pf::FileExists(folder_ + "hard.dyn"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{kOffline, "zeta"}));
  // Entry 1 was removed, so the selection moves to 0 and not to zeta, which has slid into its
  // place.
  EXPECT_EQ(list.Selected(), 0);
  // A file gone from disk meanwhile: the removal fails, the entry stays
  // selected and the user is told.
  list.Choose(1);
  // Removed without telling the list, which still shows the entry when Delete is called.
  std::filesystem::remove(folder_ + "zeta.dyn");
  // Drops the questions of the earlier deletes, so that only messages from this attempt can
  // satisfy the search below.
  bridge_.ClearQuestions();
  EXPECT_FALSE(list.OnDeletePreset());
  EXPECT_EQ(Texts(list), (std::vector<std::string>{kOffline, "zeta"}));
  EXPECT_EQ(list.Selected(), 1);
  bool told = false;
  for (const auto& q : bridge_.Questions()) told = told || q.text.find(folder_ + "zeta.dyn") != std::string::npos;
  EXPECT_TRUE(told);
  // The special entries stand for no file.
  list.Choose(0);
  EXPECT_FALSE(list.DeletePresetEntry());
}

// A preset of the folder loaded or saved through the file dialog selects
// the entry that lists its file, also under a translated name: the list
// neither shows another preset as chosen (which Delete would then remove)
// nor lists the file twice.
TEST_F(PresetList, LoadAndSaveSelectTheEntryOfTheirFile) {
  Put(folder_ + "translation.ini", "[hard]\r\nname=Hart\r\n");
  Put(folder_ + "hard.dyn", "[Dynamics]\r\n");
  Put(folder_ + "zeta.dyn", "[Dynamics]\r\n");
  struct Case {
    const char* command;
    const char* file;
    // The last case saves as "zeta" without an extension, which must still lead to the existing
    // zeta.dyn.
    const char* selected;
  } cases[] = {{"load", "hard.dyn", "Hart"}, {"save", "hard.dyn", "Hart"}, {"load", "zeta.dyn", "zeta"},
               {"save", "zeta", "zeta"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.command) + " " + k.file);
    PresetListState state;
    state.rememberedIndex = 2;
    EffectPresetList list = Make(&state);
    list.Show(false);
    ASSERT_EQ(Texts(list), (std::vector<std::string>{kOffline, "Hart", "zeta"}));
    // Hart is entry 1 and zeta entry 2, so this picks the one that is not expected; otherwise a
    // command that left the selection alone would pass too.
    list.Choose(k.selected == std::string("zeta") ? 1 : 2);  // another preset chosen before
    bridge_.QueueFileDialogAnswer({folder_ + k.file});
    if (k.command == std::string("load")) list.OnLoadPreset();
    else list.OnSavePreset();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{kOffline, "Hart", "zeta"}));
    // Checked first because a negative selection, cast to size_t below, would index far outside
    // the entries.
    ASSERT_GE(list.Selected(), 0);
    EXPECT_EQ(list.Entries()[static_cast<size_t>(list.Selected())].text, k.selected);
    // The remembered index follows the command, so the next fill with this state starts on the
    // same entry.
    EXPECT_EQ(state.rememberedIndex, list.Selected());
  }
}

}  // namespace
