// The plug-in list through real modules in a folder laid out as an
// installation: the scan's classification (in its helper), the list file
// it writes, the next start reading it, and the reading rules of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_host_start.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using testing::VstTestPlugin;

// Lays out a temporary program folder with six loadable-looking modules, five in VstPlugins and
// one a level deeper, next to things a scan has to pass over. Each test makes its own, so list
// files and added modules do not leak from one to another.
class Installation {
 public:
  Installation() {
    std::string name = rx::ScratchFolder() + "/rx_vst_list_XXXXXX";
    root_ = std::string(mkdtemp(name.data())) + "/";
    fs::create_directories(root_ + "VstPlugins/More");
    for (const char* v : {"gain", "mono", "shell", "crash", "noentry"}) Link(v, "VstPlugins/");
    Link("oldentry", "VstPlugins/More/");
    // A loop back to the folder itself, and files that are no modules.
    fs::create_directory_symlink(root_ + "VstPlugins", root_ + "VstPlugins/More/loop");
    std::ofstream(root_ + "VstPlugins/readme.txt") << "not a plug-in";
    // A real module under the wrong ending, so when it is passed over, the reason is its name and
    // not its contents.
    fs::copy_file(VstTestPlugin("gain"), root_ + "VstPlugins/gain.dll");
  }
  ~Installation() { fs::remove_all(root_); }
  // The destructor deletes the tree, so a copy would delete it under the original.
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  [[nodiscard]] VstPluginFolders Folders() const { return {root_, ""}; }
  [[nodiscard]] const std::string& Root() const { return root_; }
  // Returns the whole file as text, or an empty string when there is none, so a missing file shows
  // up as a failed comparison.
  [[nodiscard]] std::string ListFile() const {
    std::ifstream in(root_ + kVstListFileName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a list
  // reads it.
  void WriteListFile(const std::string& text) const { std::ofstream(root_ + kVstListFileName) << text; }
  // Links to the built test module instead of copying it. The entry's path is the link's, as the
  // expected list file shows.
  void Link(const std::string& variant, const std::string& folder) const {
    fs::create_symlink(VstTestPlugin(variant), root_ + folder + "rx_test_" + variant + ".so");
  }

 private:
  std::string root_;
};

// One line per entry: name, flags in hex, shell id, group.
std::string Describe(const VstPluginList& list) {
  std::string out;
  for (const VstPluginListEntry& e : list.Entries()) {
    char line[160];
    // The group comes last, so a line without one ends in a blank; the expected texts below
    // contain that blank. Lines longer than the buffer are cut, not overrun.
    std::snprintf(line, sizeof line, "%s %x %d %s\n", e.name.c_str(), e.flags, e.shellId, e.group.c_str());
    out += line;
  }
  return out;
}

TEST(VstPluginList, ScanClassifiesEachModuleOnceAndKeepsACrashOut) {
  Installation install;
  VstPluginList list;
  list.Build(install.Folders());
  EXPECT_EQ(Describe(list),
            "rx_test_oldentry 0 0 More\n"
            "rx_test_crash 200 0 \n"
            "rx_test_gain 0 0 \n"
            "rx_test_mono 0 0 \n"
            "rx_test_noentry 4 0 \n"
            "rx_test_shell 200002 0 \n"
            "Sub A 200000 101 rx_test_shell\n"
            "Sub B 200000 102 rx_test_shell\n"
            "Sub C 200000 103 rx_test_shell\n");
  // Six modules: oldentry, crash, gain, mono, noentry and shell. The ".dll", the text file and the
  // loop back add nothing to the count, and the three sub-plug-ins come out of the one check of
  // their shell.
  EXPECT_EQ(list.Classifications(), 6);
  // Usable are oldentry, gain, mono and the three sub-plug-ins. Crash, noentry and the shell's own
  // entry are kept in the list but counted as unusable.
  EXPECT_EQ(list.UsableCount(), 6);
  EXPECT_EQ(list.UnusableCount(), 3);
  EXPECT_EQ(list.EffectCount(1), 6);
  // Effect indexes skip the unusable entries: oldentry 0, gain 1, mono 2, Sub A 3, Sub B 4, Sub C
  // 5. Letter case does not matter in the search by name.
  ASSERT_NE(list.EffectEntry(3), nullptr);
  EXPECT_EQ(list.EffectEntry(3)->name, "Sub A");
  EXPECT_EQ(list.EffectEntry(0)->description, "VST2 effect by Rx Test");
  EXPECT_EQ(list.EffectEntry(0)->version, "1100.0");
  EXPECT_EQ(list.FindEffectIndexByName("SUB c"), 5);
  int index = -1;
  // The result is the position among all entries, while index receives the position among the
  // effects. Sub B is entry 7 because crash, noentry and the shell stand before it, but it is
  // effect 4.
  EXPECT_EQ(list.FindEntry(install.Root() + "VstPlugins/rx_test_shell.so", kVstEntryUnusable, 102, &index), 7);
  EXPECT_EQ(index, 4);
  // Matching by file name ignores both the folder and the case, so a path that does not exist
  // still finds mono at entry 3.
  EXPECT_EQ(list.FindEntry("/elsewhere/RX_TEST_MONO.so", kVstEntryMatchFileName, 0, &index), 3);

  const std::string r = install.Root();
  // Flags are decimal in the file: 512 is 0x200 for the crashed module, 2097154 is 0x200002 for
  // the shell. Unusable modules are written without a name, and sub-plug-ins are not written at
  // all, which is why a shell has to be asked again at the next start.
  EXPECT_EQ(install.ListFile(), "IniVersion=9001\n"
                                "DirectoryRecursionDepth=2\n"
                                "\"" + r + "VstPlugins/More/rx_test_oldentry.so\",0,\"rx_test_oldentry\",\"More\"\n"
                                "\"" + r + "VstPlugins/rx_test_crash.so\",512\n"
                                "\"" + r + "VstPlugins/rx_test_gain.so\",0,\"rx_test_gain\"\n"
                                "\"" + r + "VstPlugins/rx_test_mono.so\",0,\"rx_test_mono\"\n"
                                "\"" + r + "VstPlugins/rx_test_noentry.so\",4\n"
                                "\"" + r + "VstPlugins/rx_test_shell.so\",2097154\n");

  // The next start: only the shell is checked again, and its three
  // sub-plug-ins come back; the module that crashed is not touched.
  VstPluginList next;
  next.Build(install.Folders());
  EXPECT_EQ(next.Classifications(), 1);
  EXPECT_EQ(Describe(next), Describe(list));

  // A dropped module is taken when it is a ".so" only.
  EXPECT_EQ(next.Build(install.Folders(), install.Root() + "VstPlugins/gain.dll"), 0);
  fs::create_directories(install.Root() + "dropped");
  install.Link("gain", "dropped/");
  // The list already has a module of this file name in another folder. The full path differs, so
  // it is added and the usable count goes from 6 to 7.
  EXPECT_EQ(next.Build(install.Folders(), install.Root() + "dropped/rx_test_gain.so"), 1);
  EXPECT_EQ(next.UsableCount(), 7);
}

TEST(VstPluginList, ReadingRules) {
  Installation install;
  const std::string r = install.Root();
  fs::create_directories(r + "Synth");
  // Reading drops entries whose file is missing, so every module a case expects to see must exist
  // on disk.
  fs::copy_file(VstTestPlugin("gain"), r + "VstPlugins/two.dots.so");
  fs::copy_file(VstTestPlugin("gain"), r + "Synth/maker.so");
  const std::string gain = r + "VstPlugins/rx_test_gain.so";
  const std::string mono = r + "VstPlugins/rx_test_mono.so";
  struct Case {
    const char* name;
    std::string file;
    const char* expected;  // Describe, then preference and fader map of the first entry
  };
  // The first number of a :Parameter line is the preference, the other eight are fader numbers
  // counted from 1, with 0 for none. "1 3 0 1 2 3 4 5 6" therefore reads as preference 1 and the
  // map 2 -1 0 1 2 3 4 5. Without a valid line the map is 0 to 7. In the flags, 524288 is 0x80000,
  // and reading a shell entry turns 0x200002 into 0x600002.
  const Case cases[] = {
      {":Parameter with nine numbers sets preference and faders",
       "IniVersion=9001\n\"" + gain + "\",0,\"Gain\"\n:Parameter 1 3 0 1 2 3 4 5 6\n", "Gain 0 0 \n| 1 2 -1 0 1 2 3 4 5"},
      {":Parameter with eight numbers is ignored",
       "IniVersion=9001\n\"" + gain + "\",0,\"Gain\"\n:Parameter 1 3 0 1 2 3 4 5\n", "Gain 0 0 \n| 0 0 1 2 3 4 5 6 7"},
      {":Parameter after a skipped entry is ignored",
       "IniVersion=9001\n\"" + gain + "\",0,\"Gain\"\n\"" + r + "gone.so\",0,\"Gone\"\n:Parameter 1 3 0 1 2 3 4 5 6\n",
       "Gain 0 0 \n| 0 0 1 2 3 4 5 6 7"},
      {"comments, blank lines and a missing module",
       "# note\n; note\n\n\"" + r + "gone.so\",0\n\"" + mono + "\",0,\"Mono\",\"Strings\"\n",
       "Mono 0 0 Strings\n| 0 0 1 2 3 4 5 6 7"},
      {"a maker entry outside the program folder is dropped",
       "IniVersion=9001\n\"" + VstTestPlugin("gain") + "\",524288,\"Far\"\n\"" + r + "Synth/maker.so\",524288,\"Near\"\n",
       "Near 80000 0 \n| 0 0 1 2 3 4 5 6 7"},
      {"two dots and no name: all before the last dot",
       "IniVersion=9001\n\"" + r + "VstPlugins/two.dots.so\",0\n", "two.dots 0 0 \n| 0 0 1 2 3 4 5 6 7"},
      {"an old file keeps a two-dot file's own name", "IniVersion=8000\n\"" + r + "VstPlugins/two.dots.so\",0,\"Other\"\n",
       "two.dots 0 0 \n| 0 0 1 2 3 4 5 6 7"},
      {"shell entries are checked again", "IniVersion=9001\n\"" + gain + "\",2097154\n",
       "rx_test_gain 600002 0 \n| 0 0 1 2 3 4 5 6 7"},
  };
  for (const Case& c : cases) {
    install.WriteListFile(c.file);
    // A new list for each case, so entries and fader maps of the case before cannot show through.
    VstPluginList list;
    ASSERT_TRUE(list.Read(install.Folders())) << c.name;
    std::string seen = Describe(list) + "|";
    // front() on an empty vector is undefined, so a case that yields no entry ends at the bar and
    // fails in the comparison instead.
    if (!list.Entries().empty()) {
      const VstPluginListEntry& e = list.Entries().front();
      seen += " " + std::to_string(e.preference);
      for (int f : e.faderMap) seen += " " + std::to_string(f);
    }
    EXPECT_EQ(seen, c.expected) << c.name;
  }
  // No list file is reported as false, which differs from a file that was read but gave no
  // entries.
  fs::remove(r + kVstListFileName);
  VstPluginList none;
  EXPECT_FALSE(none.Read(install.Folders()));
}

TEST(VstPluginList, WrittenParameterLineAndDepth) {
  Installation install;
  const std::string gain = install.Root() + "VstPlugins/rx_test_gain.so";
  // The depth of 0 differs from the 2 a fresh scan writes, so the test sees the value being kept
  // rather than replaced by the default. The fader numbers are held one lower than in the file and
  // must be raised again on writing.
  install.WriteListFile("IniVersion=9001\nDirectoryRecursionDepth=0\n\"" + gain +
                        "\",0,\"Gain\",\"Mine\"\n:Parameter 1 3 0 1 2 3 4 5 6\n");
  VstPluginList list;
  ASSERT_TRUE(list.Read(install.Folders()));
  ASSERT_TRUE(list.Write());
  EXPECT_EQ(install.ListFile(), "IniVersion=9001\nDirectoryRecursionDepth=0\n\"" + gain +
                                    "\",0,\"Gain\",\"Mine\"\n:Parameter 1 3 0 1 2 3 4 5 6\n");
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The program's list: the user's folder from the settings, the list file
// in the settings folder, written at exit.
TEST(VstProgramPluginList, ScannedFromTheSettingsAndWrittenAtExit) {
  Installation install;
  // Stored without a closing slash; the folders read back below have one, as the list code joins
  // names directly.
  const std::string user = install.Root() + "VstPlugins";
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", user));
  const VstPluginFolders folders = ProgramVstPluginFolders();
  EXPECT_EQ(folders.userFolder, user + "/");
  EXPECT_EQ(folders.programFolder, platform::SettingsFolder() + "/");
  const std::string listFile = platform::SettingsFolder() + "/" + kVstListFileName;
  // A list file left from before would be read by the scan and could hide what it finds itself.
  std::filesystem::remove(listFile);

  ScanVstPluginFolder();
  VstPluginList& list = GetVstPluginList();
  ASSERT_TRUE(list.IsBuilt());
  EXPECT_EQ(list.UsableCount(), 6);
  // Effect 0 is oldentry from the More subfolder, as in the direct scan above, so gain is 1.
  ASSERT_NE(list.EffectEntry(1), nullptr);
  EXPECT_EQ(list.EffectEntry(1)->name, "rx_test_gain");
  SaveVstPluginList();
  // Saving also gives the list up. The reference taken above stays usable because the object
  // itself remains and only its contents go.
  EXPECT_FALSE(list.IsBuilt());
  std::ifstream in(listFile);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "IniVersion=9001");
  // Reads on from where getline stopped, so rest lacks the first line. The extra parentheses keep
  // this from being parsed as a function declaration.
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(rest.find(user + "/rx_test_gain.so\",0,\"rx_test_gain\""), std::string::npos) << rest;
  std::filesystem::remove(listFile);
  // The folder disappears with install, so the setting must not go on naming it for tests that run
  // later in this process.
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", ""));
}

}  // namespace
}  // namespace rx
