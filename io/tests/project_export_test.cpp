// The effect section's save button writes the shown wave project into a
// wave file the user names. Files of every resolution a user opens (made
// here by sox) come out with the values they hold, as sox reads them
// back, whatever their resolution.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/import/rawimport.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/projectpaths.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "io/export/audio_exporters.h"
#include "io/export/project_export.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

// sox's reading of a file as 32-bit integers (full scale 2^31), and its
// channel count.
std::vector<int32_t> SoxRead(const std::string& path, int* channels) {
  const std::string raw = path + ".s32";
  const std::string cmd = "sox '" + path + "' -t s32 '" + raw + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<int32_t> v;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    for (int32_t x; std::fread(&x, 4, 1, f) == 1;) v.push_back(x);
    std::fclose(f);
  }
  fs::remove(raw);
  *channels = 0;
  if (FILE* p = ::popen(("soxi -c '" + path + "' 2>/dev/null").c_str(), "r")) {
    if (std::fscanf(p, "%d", channels) != 1) *channels = 0;
    ::pclose(p);
  }
  return v;
}

class ProjectExportTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = rx::ScratchFolder() + "/rx-project-export-" + std::to_string(::getpid()) + "/";
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "out");
    Playback().abortRequest = 0;
    InstallAudioExporters();
  }
  void TearDown() override {
    SetAudioExporterFactory(nullptr);
    ProjectTest::TearDown();
    fs::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(ProjectExportTest, AWaveProjectOfAnyResolutionIsWrittenWithItsValues) {
  if (std::system("command -v sox >/dev/null 2>&1 && command -v soxi >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox makes and reads the files (tools/deps.sh installs it)";
  }
  struct Case {
    const char* what;
    const char* format;    // sox's output options
    int32_t tolerance;     // in 2^-31 of full scale: what the written resolution keeps
  };
  const Case cases[] = {
      {"16-bit mono", "-b 16 -c 1", 0},
      {"16-bit stereo", "-b 16 -c 2", 0},
      {"8-bit mono", "-b 8 -e unsigned-integer -c 1", 0},
      {"24-bit stereo", "-b 24 -c 2", 256},
      {"24-bit mono", "-b 24 -c 1", 256},
      {"32-bit float stereo", "-b 32 -e floating-point -c 2", 256},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = folder_ + "in" + std::to_string(n) + ".wav";
    const std::string out = folder_ + "out/written" + std::to_string(n++) + ".wav";
    const std::string make = std::string("sox -n -r 48000 ") + c.format + " '" + in +
                             "' synth 0.3 sine 440 sine 660 gain -4";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    int channels = 0;
    const std::vector<int32_t> want = SoxRead(in, &channels);
    ASSERT_FALSE(want.empty());

    ProjektInfo* p = OpenAudioFile(nullptr, in, 0, 0, kOpenCheck);
    ASSERT_NE(p, nullptr) << (Messages().empty() ? "" : Messages().back());
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.QueueFileDialogAnswer({out});
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    const int written = ExportProjectToFile(p, kAudioKindWave);
    platform::SetUserBridge(kept);
    std::vector<std::string> told;
    for (const auto& q : user.Questions())
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) told.push_back(q.text);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(told, std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(out));

    int outChannels = 0;
    const std::vector<int32_t> got = SoxRead(out, &outChannels);
    EXPECT_EQ(outChannels, channels);
    ASSERT_EQ(got.size(), want.size());
    int bad = 0;
    for (size_t i = 0; i < got.size() && bad < 5; ++i) {
      if (std::abs(static_cast<int64_t>(got[i]) - want[i]) > c.tolerance) {
        ADD_FAILURE() << "value " << i << ": " << got[i] << " for " << want[i];
        ++bad;
      }
    }
    CloseProjektAndFiles(p);
  }
}

// A file's view is exported as the file is: its channels stay, its
// resolution is not cut, and the values are the file's as sox reads them.
TEST_F(ProjectExportTest, AFilesViewIsExportedInTheFilesOwnFormat) {
  if (std::system("command -v sox >/dev/null 2>&1 && command -v soxi >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox makes and reads the files (tools/deps.sh installs it)";
  }
  struct Case {
    const char* what;
    const char* format;
    int bits;
  };
  const Case cases[] = {
      {"24-bit mono", "-b 24 -c 1", 24},
      {"16-bit mono", "-b 16 -c 1", 16},
      {"24-bit stereo", "-b 24 -c 2", 24},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = folder_ + "view" + std::to_string(n) + ".wav";
    const std::string out = folder_ + "out/view" + std::to_string(n++) + ".wav";
    const std::string make = std::string("sox -n -r 48000 ") + c.format + " '" + in + "' synth 0.3 sine 440 gain -4";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    int channels = 0;
    const std::vector<int32_t> want = SoxRead(in, &channels);
    ProjektInfo* wave = OpenAudioFile(nullptr, in, 0, 0, kOpenCheck);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.QueueFileDialogAnswer({out});
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    EXPECT_EQ(ExportProjectToFile(view, kAudioKindWave), 1);
    platform::SetUserBridge(kept);
    ASSERT_TRUE(fs::exists(out));
    int outChannels = 0;
    const std::vector<int32_t> got = SoxRead(out, &outChannels);
    EXPECT_EQ(outChannels, channels);
    FILE* bits = ::popen(("soxi -b '" + out + "'").c_str(), "r");
    int b = 0;
    if (bits != nullptr) {
      if (std::fscanf(bits, "%d", &b) != 1) b = 0;
      ::pclose(bits);
    }
    // The resolution the view's project holds the file in, no less.
    EXPECT_GE(b, c.bits);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want) << "the file's own values";
    CloseProjektAndFiles(view);
  }
}

// A file's view exported onto a file that is there: one question, and the
// answer decides. Overwrite puts the export in that file's place (not
// beside it under another name) and the old file's header goes with its
// sound; Cancel leaves the file and its header as they were.
TEST_F(ProjectExportTest, AFilesViewExportedOntoAFileThatIsThereReplacesItOnlyWhenToldTo) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox makes and reads the files (tools/deps.sh installs it)";
  }
  const std::string in = folder_ + "source.wav";
  const std::string make = "sox -n -r 48000 -b 16 -c 2 '" + in + "' synth 0.3 sine 440 gain -4";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  int channels = 0;
  const std::vector<int32_t> want = SoxRead(in, &channels);
  struct Case {
    const char* what;
    int answer;  // to the overwrite question: 0 Overwrite, 1 Cancel
    bool replaced;
    bool usersCopy = false;  // the user keeps a file under the export's work name beside
  };
  const Case cases[] = {{"Cancel", 1, false},
                        {"Overwrite", 0, true},
                        {"Overwrite beside the user's own name~.wav", 0, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stem = folder_ + "taken" + std::to_string(n++);
    const std::string taken = stem + ".wav";
    const std::string make2 = "sox -n -r 22050 -b 16 -c 1 '" + taken + "' synth 1 sine 220";
    ASSERT_EQ(std::system(make2.c_str()), 0) << make2;
    ASSERT_EQ(platform::WriteFileAtomically(stem + ".HDP", "old header"), platform::FileResult::kOk);
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(taken, before));
    const std::string usersCopy = "the user's own copy";
    if (c.usersCopy) {
      ASSERT_EQ(platform::WriteFileAtomically(stem + "~.wav", usersCopy), platform::FileResult::kOk);
    }
    ProjektInfo* wave = OpenAudioFile(nullptr, in, 0, 0, kOpenCheck);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.QueueFileDialogAnswer({taken});
    user.QueueRequesterAnswer(c.answer);
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    const int written = ExportProjectToFile(view, kAudioKindWave);
    platform::SetUserBridge(kept);
    int questions = 0;
    for (const auto& q : user.Questions()) questions += q.text.find("already exists") != std::string::npos;
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(written, c.replaced ? 1 : 0);
    for (const char* beside : {"~.wav", "~.HDP", "~.H0", "~1.wav", "~1.HDP", "~1.H0", "~.wav.rxview"}) {
      if (c.usersCopy && std::string(beside) == "~.wav") continue;
      EXPECT_FALSE(fs::exists(stem + beside)) << stem + beside << " is left";
    }
    EXPECT_FALSE(fs::exists(folder_ + ".taken" + std::to_string(n - 1) + "~1.wav.rxview")) << "the work file's mark";
    if (c.usersCopy) {
      std::string kept;
      EXPECT_TRUE(platform::ReadWholeFile(stem + "~.wav", kept));
      EXPECT_EQ(kept, usersCopy) << "the export wrote over the user's file";
    }
    if (c.replaced) {
      int outChannels = 0;
      EXPECT_EQ(SoxRead(taken, &outChannels), want);
      EXPECT_EQ(outChannels, channels);
      EXPECT_FALSE(fs::exists(stem + ".HDP")) << "the old file's header describes another sound";
    } else {
      std::string after;
      ASSERT_TRUE(platform::ReadWholeFile(taken, after));
      EXPECT_EQ(after, before);
      EXPECT_TRUE(fs::exists(stem + ".HDP"));
    }
    CloseProjektAndFiles(view);
  }
}

// The export's dialog offers every kind this build writes: the extension
// the user types decides (in any case), and a bare name takes the file type
// the dialog was left on, which starts as the kind asked for, and gets its
// extension. The project's own file is refused and asked again.
TEST_F(ProjectExportTest, TheTypedExtensionOrTheChosenTypeDecidesTheKind) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox makes the file (tools/deps.sh installs it)";
  }
  const std::string in = folder_ + "take.wav";
  const std::string make = "sox -n -r 48000 -b 16 -c 2 '" + in + "' synth 0.3 sine 440 gain -4";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const auto head = [](const std::string& path) {
    std::string bytes(4, '\0');
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      bytes.resize(std::fread(bytes.data(), 1, 4, f));
      std::fclose(f);
    }
    return bytes;
  };
  struct Case {
    const char* what;
    int kind;          // the kind the dialog starts with
    const char* typed;
    const char* file;  // what is written
    int chosen;
  };
  const Case cases[] = {
      {"\".mp3\" under the wave type", kAudioKindWave, "a.mp3", "a.mp3", kAudioKindMp3},
      {"\".OGG\" under the wave type", kAudioKindWave, "b.OGG", "b.OGG", kAudioKindOggVorbis},
      {"a bare name under the Ogg type", kAudioKindOggVorbis, "c", "c.ogg", kAudioKindOggVorbis},
      {"a bare name under the MP3 type", kAudioKindMp3, "d", "d.mp3", kAudioKindMp3},
      {"\".wav\" under the Ogg type", kAudioKindOggVorbis, "e.wav", "e.wav", kAudioKindWave},
      {"another extension under the wave type", kAudioKindWave, "f.take2", "f.take2.wav", kAudioKindWave},
  };
  ProjektInfo* p = OpenAudioFile(nullptr, in, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr) << (Messages().empty() ? "" : Messages().back());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.QueueFileDialogAnswer({folder_ + "out/" + c.typed});
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    int chosen = -1;
    EXPECT_EQ(ExportProjectToFile(p, c.kind, &chosen), 1);
    platform::SetUserBridge(kept);
    EXPECT_EQ(chosen, c.chosen);
    const std::string out = folder_ + "out/" + c.file;
    ASSERT_TRUE(fs::exists(out)) << out;
    const std::string magic = head(out);
    ASSERT_EQ(magic.size(), 4u);
    if (c.chosen == kAudioKindMp3) {
      // No tags: the first Layer III frame's sync word comes first.
      EXPECT_EQ(static_cast<uint8_t>(magic[0]), 0xFF);
      EXPECT_EQ(static_cast<uint8_t>(magic[1]) & 0xE0, 0xE0);
    } else {
      EXPECT_EQ(magic, c.chosen == kAudioKindOggVorbis ? "OggS" : "RIFF");
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder_ + "out")) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 1u) << "only the file";
    fs::remove_all(folder_ + "out");
    fs::create_directories(folder_ + "out");
  }

  // The file the project reads its samples from: refused with a word
  // (before any question about replacing it), then asked again.
  const std::string own = GetProjektFileName(p);
  ASSERT_TRUE(fs::exists(own)) << own;
  const std::string before = head(own) + std::to_string(fs::file_size(own));
  platform::ScriptedUserBridge user;
  user.SetUiThreadToCurrent();
  user.QueueFileDialogAnswer({own});
  user.QueueFileDialogAnswer({folder_ + "out/other.wav"});
  platform::UserBridge* kept = platform::SetUserBridge(&user);
  EXPECT_EQ(ExportProjectToFile(p, kAudioKindWave), 1);
  platform::SetUserBridge(kept);
  std::vector<platform::ScriptedUserBridge::Asked::Kind> asked;
  for (const auto& q : user.Questions()) asked.push_back(q.kind);
  using Asked = platform::ScriptedUserBridge::Asked;
  EXPECT_EQ(asked, (std::vector<Asked::Kind>{Asked::kFileDialog, Asked::kMessageBox, Asked::kFileDialog}));
  EXPECT_TRUE(fs::exists(folder_ + "out/other.wav"));
  EXPECT_EQ(head(own) + std::to_string(fs::file_size(own)), before) << "the project's own file is untouched";
  CloseProjektAndFiles(p);
}

// The bytes of a file, or of the file a link names; "" when there is none.
std::string BytesOf(const std::string& path) {
  std::string bytes;
  return platform::ReadWholeFile(path, bytes) ? bytes : std::string();
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The sources an export over a file is tried from: a wave project in WAV
// (written by the project's own writer), a file's view in WAV (rendered
// beside the file and renamed), and an encoded kind (a work file of the
// encoder's).
struct ExportSource {
  const char* what;
  bool view;
  const char* ext;
};
constexpr ExportSource kExportSources[] = {
    {"a wave project to WAV", false, ".wav"},
    {"a file's view to WAV", true, ".wav"},
    {"a wave project to MP3", false, ".mp3"},
    {"a file's view to Ogg", true, ".ogg"},
};

// The disk found full when the written file is flushed, at the end of an
// export over a file that is there (answered Overwrite): the old file stays
// as it was, nothing is left beside it, and the user is told, whatever
// writes the file.
TEST_F(ProjectExportTest, AnExportWhoseLastFlushFailsSaysSoAndKeepsTheFileItWasToReplace) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox makes the files (tools/deps.sh installs it)";
  }
  const std::string in = folder_ + "source.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -b 16 -c 2 '" + in + "' synth 0.5 sine 440 gain -4").c_str()), 0);
  const std::string out = folder_ + "out/";
  for (const ExportSource& c : kExportSources) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string taken = out + "taken" + c.ext;
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -t wav '" + taken + "' synth 1 sine 220").c_str()), 0);
    const std::string before = BytesOf(taken);
    ProjektInfo* wave = OpenAudioFile(nullptr, in, 0, 0, kOpenCheck);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* p = c.view ? periphery::BuildVipFromWaveProjekt(wave, false) : wave;
    ASSERT_NE(p, nullptr);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.QueueFileDialogAnswer({taken});
    user.QueueRequesterAnswer(0);  // Overwrite
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    platform::ArmSyncFault();
    const int written = ExportProjectToFile(p, kAudioKindWave);
    platform::ClearSyncFault();
    platform::SetUserBridge(kept);
    EXPECT_EQ(written, 0);
    int told = 0;
    for (const auto& q : user.Questions()) {
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) {
        told += q.text.find("Error occurred while writing data!") != std::string::npos;
      }
    }
    EXPECT_EQ(told, 1) << "the user is told once that the export failed";
    EXPECT_EQ(BytesOf(taken), before) << "the file it was to replace";
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"taken" + std::string(c.ext)});
    CloseProjektAndFiles(p);
  }
}

// A name that is a folder, a write-protected file or a link to one is no
// file an export may replace: the user is told why before any question
// about replacing it, the dialog comes again, and nothing changes on disk
// (a rename would go through over a protected file, or over the link).
TEST_F(ProjectExportTest, AFolderOrAWriteProtectedFileIsRefusedBeforeAnyOverwriteQuestion) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox makes the files (tools/deps.sh installs it)";
  }
  const std::string in = folder_ + "source.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -b 16 -c 2 '" + in + "' synth 0.5 sine 440 gain -4").c_str()), 0);
  const std::string out = folder_ + "out/";
  enum Target { kFolder, kProtected, kLinkToProtected };
  struct Case {
    const char* what;
    Target target;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", kFolder, "(Is a directory)"},
      {"a write-protected file", kProtected, "(Permission denied)"},
      {"a link to a write-protected file", kLinkToProtected, "(Permission denied)"},
  };
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const ExportSource& source : kExportSources) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(source.what) + ", onto " + c.what);
      fs::remove_all(out);
      fs::create_directories(out);
      const std::string taken = out + "taken" + source.ext;
      const std::string real = folder_ + "real" + source.ext;
      fs::remove(real);
      if (c.target == kFolder) {
        fs::create_directories(taken);
      } else {
        const std::string file = c.target == kProtected ? taken : real;
        ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -t wav '" + file + "' synth 1 sine 220").c_str()), 0);
        fs::permissions(file, readOnly);
        if (file != taken) fs::create_symlink(real, taken);
      }
      const std::string before = c.target == kFolder ? std::string() : BytesOf(taken);
      ProjektInfo* wave = OpenAudioFile(nullptr, in, 0, 0, kOpenCheck);
      ASSERT_NE(wave, nullptr);
      ProjektInfo* p = source.view ? periphery::BuildVipFromWaveProjekt(wave, false) : wave;
      ASSERT_NE(p, nullptr);
      platform::ScriptedUserBridge user;
      user.SetUiThreadToCurrent();
      user.QueueFileDialogAnswer({taken});
      user.QueueRequesterAnswer(0);  // Overwrite, were it asked
      platform::UserBridge* kept = platform::SetUserBridge(&user);
      const int written = ExportProjectToFile(p, kAudioKindWave);  // the second dialog is cancelled
      platform::SetUserBridge(kept);
      EXPECT_EQ(written, 0);
      using Asked = platform::ScriptedUserBridge::Asked;
      std::vector<Asked::Kind> asked;
      std::string told;
      for (const auto& q : user.Questions()) {
        asked.push_back(q.kind);
        if (q.kind == Asked::kMessageBox) told = q.text;
      }
      EXPECT_EQ(asked, (std::vector<Asked::Kind>{Asked::kFileDialog, Asked::kMessageBox, Asked::kFileDialog}));
      EXPECT_EQ(told, "The file\n" + taken + "\ncannot be written!\n" + c.reason);
      EXPECT_EQ(NamesIn(out), std::vector<std::string>{"taken" + std::string(source.ext)});
      struct stat st {};
      ASSERT_EQ(::lstat(taken.c_str(), &st), 0);
      switch (c.target) {
        case kFolder: EXPECT_TRUE(S_ISDIR(st.st_mode)); break;
        case kProtected: EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) << std::oct << st.st_mode; break;
        case kLinkToProtected: EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left a link"; break;
      }
      if (c.target != kFolder) {
        EXPECT_EQ(BytesOf(taken), before);
      }
      CloseProjektAndFiles(p);
    }
  }
}

}  // namespace
}  // namespace rx
