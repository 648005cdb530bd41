// Opening files as a user does it from inside the program: File > Open
// and "Load audio file" through the real main frame with and without a
// project, a file handed over by a second start, the recent-file list
// without a project window. A file that cannot be opened is named in one
// message with the reason, and nothing else changes.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/waveview.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/recentfiles.h"
#include "shell/app/vel4_app.h"
#include "shell/document/vel4_doc.h"
#include "shell/document/doc_template.h"
#include "shell/services/main_frame.h"
#include "shell/services/project_view.h"
#include "shell/view/load_commands.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/tests/short_wav.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

constexpr unsigned kCmdFileOpen = 0xE101, kCmdFirstRecent = 0xE110;
constexpr int kFolderAudio = 1;  // the file dialogs of audio files

class OpenMediaTest : public ProjectFrameTest {
 protected:
  struct Said {
    std::string text, title;
  };

  OpenMediaTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  CWinApp* MakeApp() override {
    program_ = new CVel4App;
    program_->LoadStdProfileSettings(4);
    return program_;
  }
  void SetUp() override {
    ProjectFrameTest::SetUp();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileOpen) {
        dialogs_.push_back(q.text + "|" + q.filter);
        folders_.push_back(q.initialFolder);
        q.paths = chosen_;
        return chosen_.empty() ? 0 : 1;
      }
      said_.push_back({q.text, q.title});
      return 1;
    });
    frame_->MoveWindow(0, 0, 900, 600);
    dir_ = rx::ScratchFolder() + "/rx-openmedia-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjectFrameTest::TearDown();
    ui::SetDialogAnswerer({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Command(unsigned id) { Send(id); }
  std::string File(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    return dir_ + name;
  }
  std::string Wav(const std::string& name) { return File(name, testwav::ShortMonoWav()); }
  // A tenth of a second of a sine in the format of the sox options.
  std::string Sox(const std::string& name, const std::string& format) {
    const std::string cmd = "sox -n " + format + " '" + dir_ + name + "' synth 0.1 sine 440 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir_ + name;
  }
  static int Count(ListHeader* list) {
    int n = 0;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p)) ++n;
    return n;
  }
  static int Projects() { return Count(&SysBase->sb_Projekts) + Count(&SysBase->sb_PLProjekts); }
  // The open wave project of the file, shown in its own window or in the
  // window of a view of it.
  static ProjektInfo* ShownWave(const std::string& path) {
    for (int which : {1, 2}) {
      ProjektInfo* p = FindProjekt(nullptr, which, 0, path.c_str());
      if (p == nullptr || p->pi_Kind != kProjektWave) continue;
      const ProjektInfo* view = periphery::FindVipForWaveProjekt(p);
      if (p->pi_Window != nullptr || (view != nullptr && view->pi_Window != nullptr)) return p;
    }
    return nullptr;
  }
  static bool IsOpen(const ProjektInfo* project) {
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts})
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p))
        if (p == project) return true;
    return false;
  }
  std::vector<std::string> Recent() const {
    std::vector<std::string> out;
    CRecentFileList* list = program_->m_pRecentFileList;
    for (int i = 0; list != nullptr && i < list->GetSize(); ++i)
      if (!(*list)[i].IsEmpty()) out.push_back((*list)[i].GetString());
    return out;
  }

  CVel4App* program_ = nullptr;  // the fixture's application object
  std::string dir_;
  std::vector<std::string> chosen_, dialogs_, folders_;  // folders_: where each file dialog opened
  std::vector<Said> said_;
};

// File > Open (and the toolbar's Open, which is the same command) and
// "Load audio file" (the W key, the OPEN buttons) ask for the file in the
// one open dialog, whether a project is open or not; the file chosen comes
// up in a window of its own and goes to the recent-file list, and the next
// dialog opens in its folder; a dialog cancelled changes nothing.
TEST_F(OpenMediaTest, FileOpenAndLoadAudioFileAskForTheFileWithAndWithoutAProject) {
  const std::string wav = Wav("chosen.wav");
  const struct {
    unsigned command;
    bool withArrangement;
  } cases[] = {{kCmdFileOpen, false}, {kCmdFileOpen, true}, {kCmdLoadAudioFile, false}, {kCmdLoadAudioFile, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + (c.withArrangement ? " with an arrangement" : " alone"));
    CloseAllProjekte(0);
    ui::testing::Pump();
    if (c.withArrangement) {
      ASSERT_NE(ShowProjectInWindow(Arrangement("open-beside", 2, 44100, 1000)), nullptr);
    }
    const int before = Projects();
    periphery::SetDefaultFolder(kFolderAudio, nullptr, "/");
    EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, c.command));
    dialogs_.clear();
    folders_.clear();
    said_.clear();
    chosen_.clear();
    Command(c.command);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(Projects(), before) << "cancelled";
    chosen_ = {wav};
    Command(c.command);
    ASSERT_EQ(dialogs_.size(), 2u);
    for (const char* named : {"Load Audio file...|", "WAV", "BWF", "RF64", "Projects (*.vip", "All files"})
      EXPECT_NE(dialogs_[1].find(named), std::string::npos) << named << " in " << dialogs_[1];
    EXPECT_TRUE(said_.empty()) << said_.front().text;
    EXPECT_NE(ShownWave(wav), nullptr);
    ASSERT_FALSE(Recent().empty());
    EXPECT_EQ(Recent().front(), wav);
    // The program remembers the folder the file came from, and the next
    // dialog opens there.
    EXPECT_EQ(periphery::GetDefaultFolder(kFolderAudio, nullptr), dir_);
    chosen_.clear();
    Command(c.command);
    ASSERT_EQ(folders_.size(), 3u);
    EXPECT_EQ(folders_.back(), dir_);
  }
}

// Every file that cannot be opened, chosen in the dialog or handed over by
// a second start, gives exactly one message: its first line and its
// caption name the file, its text says why; the open arrangement stays and
// no project is added. A WAV file cut inside its data opens, and the one
// message says how much is missing.
TEST_F(OpenMediaTest, AFileThatCannotBeOpenedIsNamedOnceWithWhyAndChangesNothing) {
  const std::string full = testwav::ShortMonoWav();
  // The same header naming no channel (and so no frame size, no byte rate).
  std::string noChannels = full;
  for (const size_t at : {22, 23, 28, 29, 30, 31, 32, 33}) noChannels[at] = '\0';
  std::string picture;
  {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(0x336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    picture.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  ProjektInfo* arrangement = Arrangement("stays", 2, 44100, 1000);
  ASSERT_NE(ShowProjectInWindow(arrangement), nullptr);
  for (const std::string way : {"dialog", "handed"}) {
    // Files of their own for each way: an opening leaves files beside the
    // one it opened.
    std::filesystem::create_directories(dir_ + way + "-folder.wav");
    const struct {
      std::string path;
      const char* why;  // in the message
      bool opens;
    } cases[] = {
        {File(way + "-cut-header.wav", full.substr(0, 30)), "the WAV header ends after 30 bytes", false},
        {File(way + "-notes.wav", "my notes of the session\n"), "holds text, not sound", false},
        {File(way + "-noise.wav", std::string("\x01\x9F\x33\xFE\x00\x07\x80\x81", 8) + std::string(200, '\x02')),
         "is not a WAV file", false},
        {File(way + "-empty.wav", ""), "the file is empty", false},
        // Kinds the codecs read are damaged when they decode nothing; one
        // no codec takes is still a kind this version lacks.
        {File(way + "-broken.flac", "fLaC" + std::string(300, '\x5A')),
         "cannot be loaded: it is a FLAC file whose sound cannot be decoded (damaged or cut short)", false},
        {File(way + "-broken.ogg", "OggS" + std::string(300, '\x11')),
         "cannot be loaded: it is an Ogg file whose sound cannot be decoded", false},
        {File(way + "-song.mid", "MThd" + std::string(300, '\x00')), "It is a MIDI file, which this version cannot read",
         false},
        {File(way + "-no-channels.wav", noChannels), "0 channels", false},
        // A container the codecs open that holds a picture and no sound
        // (random bytes are sometimes taken for one).
        {File(way + "-picture.wav", picture), "does not contain any Zudove Audio-Stream-data", false},
        {dir_ + way + "-folder.wav", "it is a folder, not a file", false},
        {dir_ + way + "-gone.wav", "the file is not there", false},
        {File(way + "-short.wav", full.substr(0, 44 + 2 * 2205)),
         "the data ends after 0.05 s; the header announces 0.10 s", true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      const int before = Projects();
      said_.clear();
      if (way == "handed") {
        EXPECT_TRUE(program_->OpenShellFile(c.path.c_str())) << "taken, so the second start ends";
        ui::testing::Advance(500);
      } else {
        chosen_ = {c.path};
        Command(kCmdFileOpen);
      }
      ASSERT_EQ(said_.size(), 1u);
      EXPECT_EQ(said_[0].text.rfind(c.path + "\n\n", 0), 0u) << said_[0].text;
      EXPECT_NE(said_[0].text.find(c.why), std::string::npos) << said_[0].text;
      EXPECT_EQ(said_[0].title, std::filesystem::path(c.path).filename().string() + " - restorix");
      if (!c.opens) {
        EXPECT_EQ(Projects(), before) << "nothing opened";
      }
      EXPECT_TRUE(IsOpen(arrangement)) << "the arrangement stays";
      EXPECT_NE(arrangement->pi_Window, nullptr);
      EXPECT_EQ(ShownWave(c.path) != nullptr, c.opens);
    }
  }
}

// A WAV of more channels than a wave project holds, chosen in File > Open
// or named on the command line, comes as one mono file per channel where
// the user says ("Format conversion in Wave-file..."), each holding its
// channel as sox reads it, grouped on consecutive tracks of an arrangement
// that is shown; never refused, never an empty arrangement in its place.
TEST_F(OpenMediaTest, AManyChannelWavOpensAsOneTrackPerChannel) {
  const auto soxBytes = [](const std::string& cmd) {
    std::string bytes;
    FILE* in = ::popen((cmd + " 2>/dev/null").c_str(), "r");
    if (in == nullptr) return bytes;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
    ::pclose(in);
    return bytes;
  };
  // The question where the files go is answered with a name in the
  // test's folder.
  std::string target;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileOpen) {
      q.paths = chosen_;
      return chosen_.empty() ? 0 : 1;
    }
    // The arrangement of the case before goes unsaved.
    if (q.text.find("was changed") != std::string::npos) return 2;
    said_.push_back({q.text, q.title});
    if (q.kind == ui::DialogQuestion::Kind::kFileSave) q.paths = {target};
    return 1;
  });
  for (const std::string way : {"dialog", "command line"}) {
    for (const int channels : {3, 4, 6, 8}) {
      SCOPED_TRACE(way + ", " + std::to_string(channels) + " channels");
      CloseAllProjekte(0);
      ui::testing::Pump();
      const std::string name = (way == "dialog" ? "open-" : "arg-") + std::to_string(channels);
      target = dir_ + name + "-tracks.wav";
      // Each channel a tone of its own, so that a channel in the wrong file shows.
      std::string tones;
      for (int k = 0; k < channels; ++k) tones += " sine " + std::to_string(300 + 110 * k);
      const std::string path = dir_ + name + ".wav";
      const std::string make = "sox -n -r 8000 -b 16 -c " + std::to_string(channels) + " '" + path + "' synth 0.1" +
                               tones + " 2>/dev/null";
      ASSERT_EQ(std::system(make.c_str()), 0) << make;
      said_.clear();
      dialogs_.clear();
      ProjektInfo* shown = nullptr;
      if (way == "dialog") {
        chosen_ = {path};
        Command(kCmdFileOpen);
      } else {
        // As the start opens its arguments: into the arrangement it made.
        ProjektInfo* start = Arrangement("start", 2, 44100, 1000);
        ASSERT_NE(ShowProjectInWindow(start), nullptr);
        shown = OpenFileByType(path, 1, 1, start, nullptr, kOpenForCommandLine);
        EXPECT_EQ(shown, start) << "the channels go into the arrangement the start made";
      }
      bool asked = false;
      for (const Said& s : said_) asked = asked || s.text.find("Format conversion in Wave-file") == 0;
      EXPECT_TRUE(asked) << "where the channels' files go is asked";
      for (const Said& s : said_) EXPECT_EQ(s.text.find("cannot be loaded"), std::string::npos) << s.text;
      // The arrangement shown holds one object per channel, on tracks one
      // after the other, in one group.
      ProjektInfo* arrangement = nullptr;
      for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
        if (a->pi_Window != nullptr && !IsClipProjekt(a)) arrangement = a;
      }
      ASSERT_NE(arrangement, nullptr);
      if (shown != nullptr) {
        EXPECT_EQ(arrangement, shown);
      }
      std::vector<const PlayListEntry*> objects;
      int track = 0, firstTrack = -1;
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t), ++track) {
        for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
          if (firstTrack < 0) firstTrack = track;
          EXPECT_EQ(track, firstTrack + static_cast<int>(objects.size())) << "one object a track";
          objects.push_back(e);
        }
      }
      ASSERT_EQ(objects.size(), static_cast<size_t>(channels));
      // The file is all the arrangement holds: each pane shows every track.
      for (int pane = 0; pane < 3; ++pane) {
        EXPECT_EQ(arrangement->pi_VisibleStartChannels[pane], 0) << "pane " << pane;
        EXPECT_EQ(arrangement->pi_VisibleEndChannels[pane], arrangement->pi_Mode) << "pane " << pane;
      }
      for (const PlayListEntry* o : objects) {
        EXPECT_NE(o->ple_Group, 0);
        EXPECT_EQ(o->ple_Group, objects.front()->ple_Group);
      }
      for (int k = 0; k < channels; ++k) {
        const std::string file = dir_ + name + "-tracks" + (k < 9 ? "0" : "") + std::to_string(k + 1) + ".wav";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(soxBytes("soxi -c '" + file + "'"), "1\n");
        const std::string mine = soxBytes("sox '" + file + "' -t s16 -");
        EXPECT_FALSE(mine.empty());
        EXPECT_TRUE(mine == soxBytes("sox '" + path + "' -t s16 - remix " + std::to_string(k + 1)))
            << "channel " << k + 1 << " of the file in " << file;
      }
    }
  }
}

// An empty arrangement takes the rate of a many-channel WAV opened into it,
// its length kept in seconds.
TEST_F(OpenMediaTest, AnEmptyArrangementTakesTheRateOfAManyChannelWav) {
  const std::string path = dir_ + "rate.wav";
  const std::string target = dir_ + "rate-tracks.wav";
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileSave) q.paths = {target};
    return 1;
  });
  const std::string make = "sox -n -r 8000 -b 16 -c 3 '" + path + "' synth 0.1 sine 300 sine 410 sine 520 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  ProjektInfo* start = Arrangement("start", 2, 44100, 441000);
  ASSERT_NE(ShowProjectInWindow(start), nullptr);
  ASSERT_EQ(OpenFileByType(path, 1, 0, start, nullptr, kOpenForCommandLine), start);
  EXPECT_EQ(start->pi_Rate, 8000);
  EXPECT_EQ(start->pi_Length, 80000);
}

// "Load project" (the O key) closes what is open and asks for an
// arrangement; an audio file chosen there opens as in File > Open instead
// of being refused as a damaged arrangement, and a file that cannot be
// opened is named once; the empty arrangement stands in either way.
TEST_F(OpenMediaTest, LoadProjectOpensAnAudioFileChosenThereByItsKind) {
  const std::string wav = Wav("in-load-project.wav");
  const std::string text = File("load-project-notes.vip", "not an arrangement at all\n");
  const struct {
    std::string chosen;
    bool opens;
  } cases[] = {{wav, true}, {text, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    said_.clear();
    dialogs_.clear();
    chosen_ = {c.chosen};
    Command(kCmdLoadProject);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].find("Load project...|Projects (*.vip)|*.vip|Audio and project files"), 0u) << dialogs_[0];
    EXPECT_EQ(ShownWave(c.chosen) != nullptr, c.opens);
    EXPECT_GE(Count(&SysBase->sb_PLProjekts), 1) << "the stand-in arrangement";
    if (c.opens) {
      EXPECT_TRUE(said_.empty()) << said_.front().text;
    } else {
      ASSERT_EQ(said_.size(), 1u);
      EXPECT_EQ(said_[0].text.rfind(c.chosen + "\n\n", 0), 0u) << said_[0].text;
    }
  }
}

// A second start's file waits while a dialog of this program is on screen
// (the main window is disabled under it) and opens in the running window
// once it is gone.
TEST_F(OpenMediaTest, AHandedOverFileWaitsForTheDialogOnScreen) {
  const std::string wav = Wav("handed.wav");
  ::EnableWindow(frame_->m_hWnd, FALSE);
  EXPECT_TRUE(program_->OpenShellFile(wav.c_str()));
  ui::testing::Advance(1000);
  EXPECT_EQ(ShownWave(wav), nullptr);
  ::EnableWindow(frame_->m_hWnd, TRUE);
  ui::testing::Advance(500);
  EXPECT_NE(ShownWave(wav), nullptr);
  EXPECT_TRUE(said_.empty());
}

// The recent-file list without any project window: its entry opens the
// file (a wave project listed by its audio file), and an entry whose file
// is gone leaves the list when chosen.
TEST_F(OpenMediaTest, RecentEntriesOpenWithoutAProjectWindow) {
  const std::string wav = Wav("listed.wav");
  std::string project = wav;
  project.replace(project.size() - 4, 4, ".HDP");
  const std::string gone = dir_ + "gone.wav";
  program_->AddToRecentFileList(gone.c_str());
  program_->AddToRecentFileList(project.c_str());
  ASSERT_EQ(Recent(), (std::vector<std::string>{wav, gone}));
  ASSERT_EQ(Projects(), 0);
  Command(kCmdFirstRecent);
  EXPECT_NE(ShownWave(wav), nullptr);
  said_.clear();
  Command(kCmdFirstRecent + 1);
  EXPECT_EQ(said_.size(), 1u);
  EXPECT_EQ(Recent(), std::vector<std::string>{wav});
}

// Files of one name and different kinds side by side: the project file
// the first one left ("take.HDP", of "take.wav") never stands in for
// another ("take.aiff", "take.dat"), which opens as itself.
TEST_F(OpenMediaTest, AProjectFileBesideOpensOnlyForItsOwnAudioFile) {
  InstallDocumentSaves();
  const std::string wav = Sox("take.wav", "-r 8000 -c 1 -b 16");
  const std::string aiff = Sox("take.aiff", "-r 8000 -c 2 -b 16");
  const std::string dat = Sox("take.dat", "-r 8000 -c 2 -b 16 -t wav");
  const struct {
    std::string path;
    bool stereo;
  } cases[] = {{wav, false}, {aiff, true}, {dat, true}, {wav, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    chosen_ = {c.path};
    said_.clear();
    Command(kCmdFileOpen);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "take.HDP")) << "the project file beside";
    ProjektInfo* shown = ShownWave(c.path);
    ASSERT_NE(shown, nullptr) << (said_.empty() ? "" : said_.front().text);
    const SampleInfo* sample = ListFirstAs<SampleInfo>(&shown->pi_Samples);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ((sample->si_Flags & kSiStereo) != 0, c.stereo);
  }
}

// The File menu puts the recent files in place of its "Recent File" item
// while a project window is active, as without one.
TEST_F(OpenMediaTest, TheFileMenuListsTheRecentFilesWhileAProjectWindowIsActive) {
  const std::string wav = Wav("in-the-menu.wav");
  chosen_ = {wav};
  Command(kCmdFileOpen);
  ASSERT_NE(ShownWave(wav), nullptr);
  HMENU file = ::CreatePopupMenu();
  ::AppendMenu(file, MF_STRING, kCmdFileOpen, "&Open...");
  ::AppendMenu(file, MF_STRING, kCmdFirstRecent, "Recent File");
  frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  char text[512] = {};
  ::GetMenuString(file, kCmdFirstRecent, text, sizeof text, MF_BYCOMMAND);
  EXPECT_NE(std::string(text).find("in-the-menu.wav"), std::string::npos) << text;
  EXPECT_EQ(::GetMenuState(file, kCmdFirstRecent, MF_BYCOMMAND) & MF_GRAYED, 0u);
  ::DestroyMenu(file);
}

}  // namespace
}  // namespace rx
