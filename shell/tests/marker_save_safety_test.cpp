// Saving a view whose sound is its file's, unchanged, writes the markers
// into the WAVE file and the project header beside it. Through the save a
// user starts (SaveProjekt), a kill at any moment or a disk that fills up
// leaves the file readable by ffmpeg and sox with its audio as it was, and
// the program opening it afresh finds all the old markers or all the new
// ones; a save that did not get both onto the disk answers failure; what a
// killed save left goes at the next open. Each save and each fresh open runs
// in a child process of its own, as a separate start of the program would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/marker_list.h"
#include "engine/import/loader.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/tests/edit_test_util.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/project_shell.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

constexpr int kOldMarkers = 10;
constexpr int kNewMarkers = 2000;

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status != nullptr) *status = rc;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every regular file of a folder by name.
using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const std::string& folder) {
  Snapshot s;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file()) s[e.path().filename().string()] = Bytes(e.path().string());
  }
  return s;
}
void Restore(const std::string& folder, const Snapshot& s) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file() && s.count(e.path().filename().string()) == 0) fs::remove(e.path());
  }
  for (const auto& [name, bytes] : s) Put(folder + name, bytes);
}

// Trials for the kill test: a few in the suite, RX_SAVE_TRIALS for the
// long run of tools/trial-data-safety.sh.
int Trials(int fallback) {
  const char* v = std::getenv("RX_SAVE_TRIALS");
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

class MarkerSaveSafety : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (Shell("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && command -v sox >/dev/null && "
              "echo y") != "y") {
      GTEST_SKIP() << "ffmpeg, ffprobe and sox are needed";
    }
    savedQuick_ = GetShellHooks().quickSaveHdProjekt;
    InstallDocumentSaves();
  }
  void TearDown() override {
    GetShellHooks().quickSaveHdProjekt = savedQuick_;
    EditTest::TearDown();
  }

  // A file from an outside writer whose first save put `kOldMarkers` old
  // markers into it and into its header, as a user's first Save does.
  void MakeOldFile(const std::string& folder) {
    folder_ = folder;
    path_ = folder + "song.wav";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + path_ + "' synth 3 sine 440 sine 660").c_str()), 0);
    audio_ = Audio(path_);
    ASSERT_FALSE(audio_.empty());
    ASSERT_EQ(SaveInChild("old", kOldMarkers, nullptr), 0);
    ASSERT_EQ(Opened(), "O");
  }

  static std::string Audio(const std::string& path) {
    int a = -1, b = -1;
    const std::string ff = Shell("ffmpeg -v error -i '" + path + "' -map 0:a -f md5 - 2>&1", &a);
    const std::string sx = Shell("sox -V1 '" + path + "' -t raw - 2>&1 | md5sum", &b);
    return a == 0 && b == 0 ? ff + " " + sx : "unreadable: " + ff;
  }

  // Opens the file as the program does, gives its view `count` markers named
  // "<prefix> <i>" and saves it. The child writes one byte into `ready`
  // right before the save; its exit code is 0 for a save that succeeded.
  // A `rendered` save is one of a view whose sound changed: it renders the
  // view into a file beside the file and moves it over the file.
  int SaveInChild(const char* prefix, int count, const std::function<void(pid_t)>& stop, int ready[2] = nullptr,
                  bool rendered = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::string path = path_;
      ProjektInfo* wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
      ProjektInfo* view = wave != nullptr ? periphery::BuildVipFromWaveProjekt(wave, false) : nullptr;
      if (view == nullptr || !periphery::ViewPlaysItsWaveWhole(view)) ::_exit(3);
      const int64_t length = view->pi_Length;
      // The user replaced every marker the file had.
      while (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0])) DeleteMarker(view, m, 0);
      for (int i = 0; i < count; ++i) {
        MarkerListEntry* m = CreateMarkerListEntry();
        m->ml_Position = m->ml_End = 5 + static_cast<int64_t>(i) * (length / count);
        SetMarkerName(m, (std::string(prefix) + " " + std::to_string(i)).c_str());
        ListAddTail(&view->pi_Markers[0], &m->node, &view->pi_MarkerCount[0], 0);
      }
      view->pi_ChangeCount = rendered ? 1 : 0;
      if (ready != nullptr) {
        const char c = 'r';
        (void)!::write(ready[1], &c, 1);
      }
      ::_exit(SaveProjekt(view, 0, 0, 0) == 1 ? 0 : 1);
    }
    if (stop) stop(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  // What a fresh start of the program finds on opening the file: "O" for
  // all the old markers, "N" for all the new ones, anything else says what.
  std::string Opened() {
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe[0]);
      std::string path = path_;
      ProjektInfo* wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
      std::string said = "not opened";
      if (wave != nullptr) {
        const MarkerListEntry* first = ListFirstAs<MarkerListEntry>(&wave->pi_Markers[0]);
        said = std::to_string(wave->pi_MarkerCount[0]) + " " + (first != nullptr ? first->ml_Name : "");
      }
      (void)!::write(pipe[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    ::close(pipe[0]);
    ::waitpid(pid, nullptr, 0);
    if (said == std::to_string(kOldMarkers) + " old 0") return "O";
    if (said == std::to_string(kNewMarkers) + " new 0") return "N";
    return "the program opens " + said;
  }

  // What the file itself holds, as ffmpeg, sox and the marker reader see it.
  std::string InFile() {
    const std::string audio = Audio(path_);
    if (audio != audio_) return "audio " + audio;
    int status = -1;
    const std::string probed = Shell("ffprobe -v error -show_format '" + path_ + "' >/dev/null 2>&1; echo $?");
    if (probed != "0") return "ffprobe refuses it";
    (void)status;
    ProjektInfo* reader = Wave("reader", 1000);
    const int count = ReadWaveMarkerChunks(reader, path_);
    const MarkerListEntry* first = ListFirstAs<MarkerListEntry>(&reader->pi_Markers[0]);
    const std::string said = std::to_string(count) + " " + (first != nullptr ? first->ml_Name : "");
    DeleteProjekt(reader);
    if (said == std::to_string(kOldMarkers) + " old 0") return "O";
    if (said == std::to_string(kNewMarkers) + " new 0") return "N";
    return "the file holds " + said;
  }

  std::function<int(ProjektInfo*)> savedQuick_;
  std::string folder_, path_, audio_;
};

// Kills at random moments over the time a save takes: each leaves the file
// whole with one set of markers and the program opening it with the old or
// the new set; the next open clears what the kill left.
TEST_F(MarkerSaveSafety, AKillDuringTheSaveLeavesTheOldOrTheNewMarkers) {
  const std::string folder = Folder() + "killed/";
  fs::create_directories(folder);
  MakeOldFile(folder);
  if (HasFatalFailure()) return;
  const Snapshot old = Take(folder);

  // How long a save takes from the moment the child is ready.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::chrono::steady_clock::time_point t0;
  const auto waitReady = [&](pid_t) {
    char c;
    (void)!::read(ready[0], &c, 1);
    t0 = std::chrono::steady_clock::now();
  };
  ASSERT_EQ(SaveInChild("new", kNewMarkers, waitReady, ready), 0);
  const auto took =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(InFile(), "N");
  ASSERT_EQ(Opened(), "N");

  std::mt19937 random(4711);
  std::uniform_int_distribution<int64_t> moment(0, took * 12 / 10);
  const int trials = Trials(12);
  int olds = 0, news = 0, split = 0, cleared = 0;
  for (int trial = 0; trial < trials; ++trial) {
    Restore(folder, old);
    const int64_t at = moment(random);
    SaveInChild("new", kNewMarkers, [&](pid_t pid) {
      waitReady(pid);
      ::usleep(static_cast<useconds_t>(at));
      ::kill(pid, SIGKILL);
    }, ready);
    const std::string file = InFile(), opened = Opened();
    ASSERT_TRUE(file == "O" || file == "N") << "killed " << at << " us into the save: " << file;
    ASSERT_TRUE(opened == "O" || opened == "N") << "killed " << at << " us into the save: " << opened;
    (file == "O" ? olds : news)++;
    if (file != opened) ++split;
    // The next open removes the killed save's work files, nothing else.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (old.count(name) == 0) left.push_back(name);
    }
    cleared += periphery::RemoveKilledSaveLeftovers(path_);
    for (const auto& e : fs::directory_iterator(folder)) {
      EXPECT_EQ(old.count(e.path().filename().string()), 1u) << e.path() << " stays after the next open";
    }
  }
  ::close(ready[0]);
  ::close(ready[1]);
  std::printf("%d kills over %lld us: file old %d, new %d; the program's and the file's markers apart %d; "
              "%d work files cleared\n",
              trials, static_cast<long long>(took), olds, news, split, cleared);
}

// A real full disk: a small tmpfs with five amounts of room left, from none
// to enough. A failed save leaves the file old and the program opening one
// whole set; a save that succeeds leaves both new.
TEST_F(MarkerSaveSafety, AFullDiskAtFiveLevelsFailsTheSaveAndKeepsTheOldMarkers) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string mount = Folder() + "small/";
  fs::create_directories(mount);
  for (const int64_t room : {int64_t{0}, int64_t{8192}, int64_t{40000}, int64_t{120000}, int64_t{1000000}}) {
    SCOPED_TRACE(room);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Its own mount table, so the tmpfs goes with the child.
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=3m") != 0) {
        ::_exit(77);
      }
      MakeOldFile(mount);
      if (HasFailure()) ::_exit(2);
      struct statvfs vfs{};
      ::statvfs(mount.c_str(), &vfs);
      const int64_t free = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
      Put(mount + "filler", std::string(static_cast<size_t>(std::max<int64_t>(free - room, 0)), 'f'));
      const int saved = SaveInChild("new", kNewMarkers, nullptr);
      const std::string file = InFile(), opened = Opened();
      std::fprintf(stderr, "room %lld: save %s, file %s, the program opens %s\n", static_cast<long long>(room),
                   saved == 0 ? "succeeded" : "failed", file.c_str(), opened.c_str());
      // The project file may hold the set the failed save wanted: the
      // program then opens that one alone, the file stays the old one.
      if (saved != 0 && file == "O" && (opened == "O" || opened == "N")) ::_exit(10);
      if (saved == 0 && file == "N" && opened == "N") ::_exit(11);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_TRUE(WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) << "exit " << WEXITSTATUS(status);
    if (room >= 1000000) {
      EXPECT_EQ(WEXITSTATUS(status), 11);
    }
  }
}

// The same full disk during the save of a view whose sound changed: a save
// that fails says so and leaves the file byte for byte with nothing beside
// it; one that succeeds leaves a file ffmpeg and sox read as the same sound.
TEST_F(MarkerSaveSafety, AViewSaveOnAFullDiskAtFiveLevelsLeavesTheFileOrTheNewOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string mount = Folder() + "small/";
  fs::create_directories(mount);
  for (const int64_t room : {int64_t{0}, int64_t{8192}, int64_t{200000}, int64_t{500000}, int64_t{1400000}}) {
    SCOPED_TRACE(room);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=4m") != 0) {
        ::_exit(77);
      }
      MakeOldFile(mount);
      if (HasFailure()) ::_exit(2);
      const Snapshot before = Take(mount);
      struct statvfs vfs{};
      ::statvfs(mount.c_str(), &vfs);
      const int64_t free = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
      Put(mount + "filler", std::string(static_cast<size_t>(std::max<int64_t>(free - room, 0)), 'f'));
      const int saved = SaveInChild("new", kNewMarkers, nullptr, nullptr, true);
      fs::remove(mount + "filler");
      const std::string audio = Audio(path_), opened = Opened();
      Snapshot after = Take(mount);
      const bool same = after.count("song.wav") != 0 && after["song.wav"] == before.at("song.wav");
      std::string beside;
      for (const auto& [name, bytes] : after) {
        if (before.count(name) == 0) beside += " " + name;
      }
      std::fprintf(stderr, "room %lld: view save %s, file %s, audio %s, the program opens %s, new files:%s\n",
                   static_cast<long long>(room), saved == 0 ? "succeeded" : "failed",
                   same ? "unchanged" : "rewritten", audio == audio_ ? "the same" : audio.c_str(), opened.c_str(),
                   beside.empty() ? " none" : beside.c_str());
      if (saved != 0 && same && beside.empty()) ::_exit(10);
      if (saved == 0 && audio == audio_ && opened == "N") ::_exit(11);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_TRUE(WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) << "exit " << WEXITSTATUS(status);
    if (room >= 1400000) {
      EXPECT_EQ(WEXITSTATUS(status), 11);
    }
  }
}

// A view whose range an effect reverses plays the result from a file made
// for it ("song_FX001.wav" here, as the user keeps a "song_FX.wav"). A kill
// at any moment of the apply or of the save after it leaves, once the file
// is opened again, the folder as it was: the file old or saved whole, the
// user's effect files byte for byte, the made files and their marks gone,
// and the marked file another running program holds still there.
class ViewEditsKillSafety : public MarkerSaveSafety {
 protected:
  void MakeFiles(const std::string& folder) {
    fs::create_directories(folder);
    folder_ = folder;
    path_ = folder + "song.wav";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + path_ + "' synth 10 sine 440 sine 660").c_str()), 0);
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + folder + "song_FX.wav' synth 1 sine 220").c_str()), 0);
    Put(folder + "song_FX.H0", "the user's overview");
    audio_ = Audio(path_);
    userFx_ = Audio(folder + "song_FX.wav");
    // A first open makes the file's own overview and header.
    ASSERT_EQ(EditInChild(nullptr, nullptr, kOpen), 0);
  }

  enum Steps { kOpen, kApply, kApplyAndSave, kApplyAndClose };
  // In a child, as a start of the program: opens the file as a view,
  // reverses 2 s to 8 s of it and saves or closes it. One byte goes into
  // `ready` right before the apply; the exit code is 0 when all went well.
  int EditInChild(const std::function<void(pid_t)>& stop, int ready[2], Steps steps) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(Edit(ready, steps));
    if (stop) stop(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  int Edit(int ready[2], Steps steps) {
    std::string path = path_;
    ProjektInfo* wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
    ProjektInfo* view = wave != nullptr ? periphery::BuildVipFromWaveProjekt(wave, false) : nullptr;
    if (view == nullptr) return 3;
    if (steps == kOpen) return 0;
    view->pi_RangeInfo.ri_Left = 2 * 44100;
    view->pi_RangeInfo.ri_Right = 8 * 44100;
    if (ready != nullptr) {
      const char c = 'r';
      (void)!::write(ready[1], &c, 1);
    }
    if (ApplyEffectDestructive(view, kFxReverse, 0, 0, 0, nullptr) != 1) return 4;
    if (!platform::FileExists(folder_ + "song_FX001.wav") || !platform::FileExists(folder_ + ".song_FX001.wav.rxview"))
      return 5;
    if (steps == kApplyAndSave) return SaveProjekt(view, 0, 0, 0) == 1 ? 0 : 6;
    if (steps == kApplyAndClose) return CloseProjekt(view, 0) == 1 ? 0 : 7;
    return 0;
  }

  // The folder's names, without the file's own overview and header: a save
  // replaces them, and an open makes them again.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder_)) {
      const std::string name = e.path().filename().string();
      if (name != "song.H0" && name != "song.HDP") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // In a child: the view reverses 2 s to 8 s, its markers become the new
  // set, and it is saved; the byte in `ready` goes right before the save,
  // and `beforeSave` runs right before it. The exit code: 0 saved, else
  // kFailed with kToldWhy when the messages named the file and the reason,
  // kTold when there was any message, kFaultHit when a write fault armed by
  // `beforeSave` made a write fail; 64 and more when the edit failed.
  static constexpr int kFailed = 1, kToldWhy = 2, kTold = 4, kFaultHit = 8;
  int ChangeAndSaveInChild(const std::function<void(pid_t)>& stop, int ready[2],
                           const std::function<void()>& beforeSave = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::string path = path_;
      ProjektInfo* wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
      ProjektInfo* view = wave != nullptr ? periphery::BuildVipFromWaveProjekt(wave, false) : nullptr;
      if (view == nullptr || view->pi_MarkerCount[0] != kOldMarkers) ::_exit(64);
      view->pi_RangeInfo.ri_Left = 2 * 44100;
      view->pi_RangeInfo.ri_Right = 8 * 44100;
      if (ApplyEffectDestructive(view, kFxReverse, 0, 0, 0, nullptr) != 1) ::_exit(65);
      const int64_t length = view->pi_Length;
      while (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0])) DeleteMarker(view, m, 0);
      for (int i = 0; i < kNewMarkers; ++i) {
        MarkerListEntry* m = CreateMarkerListEntry();
        m->ml_Position = m->ml_End = 5 + static_cast<int64_t>(i) * (length / kNewMarkers);
        SetMarkerName(m, ("new " + std::to_string(i)).c_str());
        ListAddTail(&view->pi_Markers[0], &m->node, &view->pi_MarkerCount[0], 0);
      }
      if (ready != nullptr) (void)!::write(ready[1], "r", 1);
      const size_t before = Messages().size();
      // Faults an earlier test of this process hit stay counted until a
      // fault is armed again: arming one that never fires starts the count.
      platform::ArmWriteFault(std::numeric_limits<int>::max());
      platform::ClearWriteFault();
      if (beforeSave) beforeSave();
      const bool saved = SaveProjekt(view, 0, 0, 0) == 1;
      const bool hit = platform::WriteFaultsHit() > 0;
      platform::ClearWriteFault();
      int result = (saved ? 0 : kFailed) | (hit ? kFaultHit : 0);
      // The reason: the system's, or the free room the save found too small.
      const std::vector<std::string> told = Messages();
      bool named = false, why = false;
      for (size_t i = before; i < told.size(); ++i) {
        if (!saved) std::fprintf(stderr, "told: %s\n", told[i].c_str());
        result |= kTold;
        named = named || told[i].find(path_) != std::string::npos;
        why = why || told[i].find("No space left on device") != std::string::npos ||
              told[i].find(" free, but the new project") != std::string::npos;
      }
      ::_exit(result | (named && why ? kToldWhy : 0));
    }
    if (stop) stop(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  // The save of a changed view run once whole from the folder `start`,
  // timed from the child's ready byte (`whole` looks at its result), then
  // `trials` times from `start` again, each killed at a moment drawn by
  // `seed` from that time and a fifth more (`killed` looks at the folder
  // after each). The whole save's time in microseconds.
  int64_t KillSavesAtRandomMoments(const Snapshot& start, unsigned seed, int trials, const std::function<void()>& whole,
                                   const std::function<void(int64_t at)>& killed) {
    int ready[2];
    if (::pipe(ready) != 0) {
      ADD_FAILURE() << "no pipe";
      return 0;
    }
    std::chrono::steady_clock::time_point t0;
    const auto waitReady = [&](pid_t) {
      char c;
      (void)!::read(ready[0], &c, 1);
      t0 = std::chrono::steady_clock::now();
    };
    Restore(folder_, start);
    const int result = ChangeAndSaveInChild(waitReady, ready);
    const int64_t took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(result, 0) << "the whole save failed";
    if (result == 0) whole();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> moment(0, took * 12 / 10);
    for (int trial = 0; trial < trials && result == 0 && !HasFatalFailure(); ++trial) {
      Restore(folder_, start);
      const int64_t at = moment(random);
      ChangeAndSaveInChild([&](pid_t pid) {
        waitReady(pid);
        ::usleep(static_cast<useconds_t>(at));
        ::kill(pid, SIGKILL);
      }, ready);
      SCOPED_TRACE(testing::Message() << "killed " << at << " us into the save");
      killed(at);
    }
    ::close(ready[0]);
    ::close(ready[1]);
    return took;
  }

  std::string userFx_;
};

TEST_F(ViewEditsKillSafety, AKillDuringTheEffectOrTheSaveLeavesNoFileOfTheEditsAfterTheNextOpen) {
  MakeFiles(Folder() + "viewfx/");
  if (HasFatalFailure()) return;
  const Snapshot old = Take(folder_);
  const std::vector<std::string> oldNames = Names();

  // A saved edit and a closed one leave no made file and no mark; the save
  // changes the file's sound and nothing else of the folder.
  for (const Steps steps : {kApplyAndClose, kApplyAndSave}) {
    SCOPED_TRACE(steps == kApplyAndSave ? "saved" : "closed");
    Restore(folder_, old);
    ASSERT_EQ(EditInChild(nullptr, nullptr, steps), 0);
    EXPECT_EQ(Names(), oldNames);
    EXPECT_EQ(Audio(folder_ + "song_FX.wav"), userFx_);
  }
  const std::string saved = Audio(path_);
  ASSERT_NE(saved, audio_);
  ASSERT_EQ(saved.rfind("unreadable", 0), std::string::npos);

  // Another running program edits a view of the old file too: its made
  // file and mark are held.
  Restore(folder_, old);
  int holding[2];
  ASSERT_EQ(::pipe(holding), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    if (!periphery::MarkMadeForViewEdits(folder_ + "song_FX002.wav", path_)) ::_exit(3);
    std::ofstream held(folder_ + "song_FX002.wav");
    held << "being written";
    held.flush();
    (void)!::write(holding[1], "x", 1);
    for (;;) ::pause();
  }
  // Ends the other program however the test ends.
  struct Ender {
    pid_t pid;
    ~Ender() {
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
  } ender{holder};
  char c;
  ASSERT_EQ(::read(holding[0], &c, 1), 1);
  const std::vector<std::string> heldNames = {".song_FX002.wav.rxview", "song_FX002.wav"};
  // Each trial starts from the folder as it is now, the held files in it.
  const Snapshot start = Take(folder_);

  // How long the apply and the save take from the moment the child is ready.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::chrono::steady_clock::time_point t0;
  const auto waitReady = [&](pid_t) {
    (void)!::read(ready[0], &c, 1);
    t0 = std::chrono::steady_clock::now();
  };
  Restore(folder_, start);
  ASSERT_EQ(EditInChild(waitReady, ready, kApplyAndSave), 0);
  const auto took =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(Audio(path_), saved);

  std::mt19937 random(815);
  std::uniform_int_distribution<int64_t> moment(0, took * 12 / 10);
  const int trials = Trials(16);
  int olds = 0, news = 0, marked = 0, cleared = 0;
  for (int trial = 0; trial < trials; ++trial) {
    Restore(folder_, start);
    const int64_t at = moment(random);
    EditInChild([&](pid_t pid) {
      waitReady(pid);
      ::usleep(static_cast<useconds_t>(at));
      ::kill(pid, SIGKILL);
    }, ready, kApplyAndSave);
    SCOPED_TRACE(testing::Message() << "killed " << at << " us into the apply");
    if (fs::exists(folder_ + ".song_FX001.wav.rxview")) ++marked;
    cleared += periphery::RemoveKilledSaveLeftovers(path_);
    std::vector<std::string> want = oldNames;
    want.insert(want.end(), heldNames.begin(), heldNames.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Names(), want);
    const std::string audio = Audio(path_);
    ASSERT_TRUE(audio == audio_ || audio == saved) << audio;
    (audio == audio_ ? olds : news)++;
    EXPECT_EQ(Bytes(folder_ + "song_FX.wav"), old.at("song_FX.wav"));
    EXPECT_EQ(Bytes(folder_ + "song_FX.H0"), old.at("song_FX.H0"));
    EXPECT_EQ(Audio(folder_ + "song_FX.wav"), userFx_);
  }
  std::printf("%d kills over %lld us: file old %d, saved %d; %d left a marked effect file; %d files cleared\n",
              trials, static_cast<long long>(took), olds, news, marked, cleared);
  EXPECT_GT(marked, 0) << "no kill landed while the effect's file existed";

  // Once the other program has ended, its made file goes at the next open.
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ender.pid = 0;
  (void)periphery::RemoveKilledSaveLeftovers(path_);
  EXPECT_EQ(Names(), oldNames);
  for (int fd : {ready[0], ready[1], holding[0], holding[1]}) ::close(fd);
}


// The view's sound and its markers both change before the save: the save
// renders the view into a file beside the file and moves it over the file,
// where a header and overviews describing the old sound stand. A kill at any
// moment leaves a file ffmpeg and sox read whole, and the next open finds the
// old sound with the old markers or the new sound with the new ones: never
// no markers, never the old ones on the new sound, never both sets.
TEST_F(ViewEditsKillSafety, AKillDuringTheSaveOfAChangedViewKeepsItsSoundAndItsMarkersTogether) {
  MakeFiles(Folder() + "viewmarkers/");
  if (HasFatalFailure()) return;
  ASSERT_EQ(SaveInChild("old", kOldMarkers, nullptr), 0);
  ASSERT_EQ(Opened(), "O");
  ASSERT_EQ(Audio(path_), audio_);
  const Snapshot old = Take(folder_);

  std::string saved;
  const int trials = Trials(16);
  int olds = 0, news = 0;
  const int64_t took = KillSavesAtRandomMoments(
      old, 2718, trials,
      [&] {
        saved = Audio(path_);
        ASSERT_NE(saved, audio_);
        ASSERT_EQ(saved.rfind("unreadable", 0), std::string::npos);
        ASSERT_EQ(Opened(), "N");
      },
      [&](int64_t) {
        const std::string audio = Audio(path_);
        ASSERT_TRUE(audio == audio_ || audio == saved) << audio;
        const std::string want = audio == audio_ ? "O" : "N";
        (audio == audio_ ? olds : news)++;
        ASSERT_EQ(Opened(), want);
        // The open that clears what the kill left finds the same.
        (void)periphery::RemoveKilledSaveLeftovers(path_);
        ASSERT_EQ(Audio(path_), audio);
        ASSERT_EQ(Opened(), want);
      });
  std::printf("%d kills over %lld us: old sound and markers %d, new sound and markers %d\n", trials,
              static_cast<long long>(took), olds, news);
}

// The user keeps files under the name the save renders into ("song~.wav",
// with an overview and a header of its own): a save of a changed view
// renders beside them under another name and never writes over them, and
// a kill at any moment of that save leaves them byte for byte through the
// next open, which removes only the save's own work files.
TEST_F(ViewEditsKillSafety, TheUsersOwnFilesUnderTheSavesWorkNameStayThroughTheSaveAKillAndTheNextOpen) {
  MakeFiles(Folder() + "viewtilde/");
  if (HasFatalFailure()) return;
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 '" + folder_ + "song~.wav' synth 1 sine 330").c_str()), 0);
  Put(folder_ + "song~.HDP", "the user's header");
  Put(folder_ + "song~1.H0", "the user's other overview");
  ASSERT_EQ(SaveInChild("old", kOldMarkers, nullptr), 0);
  const Snapshot old = Take(folder_);
  const std::vector<std::string> oldNames = Names();
  const auto usersFilesStay = [&] {
    for (const char* name : {"song~.wav", "song~.HDP", "song~1.H0", "song_FX.wav", "song_FX.H0"}) {
      EXPECT_TRUE(old.count(name) != 0 && Bytes(folder_ + name) == old.at(name)) << name << " changed";
    }
  };

  // An open keeps them, and a save that went through leaves the folder with
  // the new sound and nothing else.
  EXPECT_EQ(periphery::RemoveKilledSaveLeftovers(path_), 0);
  usersFilesStay();
  ASSERT_EQ(ChangeAndSaveInChild(nullptr, nullptr), 0);
  const std::string saved = Audio(path_);
  ASSERT_NE(saved, audio_);
  ASSERT_EQ(Opened(), "N");
  usersFilesStay();
  EXPECT_EQ(Names(), oldNames);

  const int trials = Trials(12);
  int workFilesLeft = 0;
  const int64_t took = KillSavesAtRandomMoments(old, 1618, trials, [] {}, [&](int64_t) {
    if (fs::exists(folder_ + ".song~2.wav.rxview")) ++workFilesLeft;
    usersFilesStay();
    (void)periphery::RemoveKilledSaveLeftovers(path_);
    usersFilesStay();
    const std::string audio = Audio(path_);
    EXPECT_TRUE(audio == audio_ || audio == saved) << audio;
    EXPECT_EQ(Names(), oldNames);
  });
  std::printf("%d kills over %lld us: %d left the save's marked work file\n", trials, static_cast<long long>(took),
              workFilesLeft);
  EXPECT_GT(workFilesLeft, 0) << "no kill landed while the save's work file stood";
}

// A full disk, a real one (a small tmpfs), during the save of a changed
// view, with ten amounts of room left, from none to enough: a save that
// fails says which file it could not write and why, and leaves the file
// byte for byte (its old sound and its old markers) with nothing of the
// save beside it; one that succeeds leaves the new sound with the new
// markers.
TEST_F(ViewEditsKillSafety, AFullDiskDuringTheSaveOfAChangedViewFailsItAndKeepsTheOldSoundAndMarkers) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string mount = Folder() + "viewsmall/";
  fs::create_directories(mount);
  // The rendered file: the sound's 1764704 bytes and the markers behind it.
  constexpr int64_t kRender = 1764704 + 89628;
  for (const int64_t room : {int64_t{0}, int64_t{65536}, int64_t{1000000}, kRender - 8192, kRender + 8192,
                             kRender + 65536, kRender + 131072, kRender + 262144, kRender + 524288,
                             kRender + 2000000}) {
    SCOPED_TRACE(room);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=10m") != 0) {
        ::_exit(77);
      }
      MakeFiles(mount);
      if (HasFatalFailure() || SaveInChild("old", kOldMarkers, nullptr) != 0 || Opened() != "O") ::_exit(2);
      const Snapshot before = Take(mount);
      const int result = ChangeAndSaveInChild(nullptr, nullptr, [&] {
        struct statvfs vfs{};
        ::statvfs(mount.c_str(), &vfs);
        const int64_t free = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
        Put(mount + "filler", std::string(static_cast<size_t>(std::max<int64_t>(free - room, 0)), 'f'));
      });
      fs::remove(mount + "filler");
      const std::string audio = Audio(path_), opened = Opened();
      const Snapshot after = Take(mount);
      const bool same = after.count("song.wav") != 0 && after.at("song.wav") == before.at("song.wav");
      std::string beside;
      for (const auto& [name, bytes] : after) {
        if (before.count(name) == 0 && name.rfind("song_FX001", 0) != 0 && name != ".song_FX001.wav.rxview") {
          beside += " " + name;
        }
      }
      std::fprintf(stderr, "room %lld: view save %s (%d), file %s, audio %s, the program opens %s, new files:%s\n",
                   static_cast<long long>(room), result == 0 ? "succeeded" : "failed", result,
                   same ? "unchanged" : "rewritten", audio == audio_ ? "the old" : "another", opened.c_str(),
                   beside.empty() ? " none" : beside.c_str());
      if (result == (kFailed | kTold | kToldWhy) && same && opened == "O" && beside.empty()) ::_exit(10);
      if (result == 0 && audio != audio_ && audio.rfind("unreadable", 0) != 0 && opened == "N") ::_exit(11);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_TRUE(WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) << "exit " << WEXITSTATUS(status);
    if (room == 0) {
      EXPECT_EQ(WEXITSTATUS(status), 10);
    }
    if (room >= kRender + 2000000) {
      EXPECT_EQ(WEXITSTATUS(status), 11);
    }
  }
}

// One write of the save of a changed view fails (the disk refuses it once,
// then takes writes again), for every write the save makes. A save that
// fails before the file is replaced says which file and why and leaves it
// byte for byte (the old sound and the old markers) with nothing of the
// save beside it; any other ends with the new sound and the new markers,
// and says so when it could not write all the rest.
TEST_F(ViewEditsKillSafety, AWriteRefusedAtAnyPointOfTheSaveOfAChangedViewLeavesTheOldOrTheNewFileWhole) {
  MakeFiles(Folder() + "viewrefused/");
  if (HasFatalFailure()) return;
  ASSERT_EQ(SaveInChild("old", kOldMarkers, nullptr), 0);
  ASSERT_EQ(Opened(), "O");
  const Snapshot old = Take(folder_);
  ASSERT_EQ(ChangeAndSaveInChild(nullptr, nullptr), 0);
  const std::string saved = Audio(path_);
  ASSERT_NE(saved, audio_);
  ASSERT_EQ(Opened(), "N");

  int writes = 0, kept = 0;
  for (;; ++writes) {
    ASSERT_LT(writes, 10000) << "the save never ended without a refused write";
    Restore(folder_, old);
    const int result = ChangeAndSaveInChild(nullptr, nullptr, [&] { platform::ArmWriteFaultOnce(writes); });
    ASSERT_LT(result, 64) << "the edit failed";
    if (!(result & kFaultHit)) {
      EXPECT_EQ(result, 0) << "a save whose writes all went through failed";
      break;
    }
    SCOPED_TRACE(testing::Message() << "write " << writes << " refused");
    const std::string audio = Audio(path_);
    if (audio == audio_) {
      ++kept;
      EXPECT_EQ(result, kFailed | kTold | kToldWhy | kFaultHit) << "a save that kept the old file did not fail so";
      EXPECT_TRUE(Bytes(path_) == old.at("song.wav")) << "the failed save changed the file";
      EXPECT_EQ(Opened(), "O");
      for (const char* name : {"song~.wav", "song~.H0", "song~.HDP"}) {
        EXPECT_FALSE(platform::FileExists(folder_ + name)) << name;
      }
    } else {
      EXPECT_EQ(audio, saved);
      EXPECT_EQ(Opened(), "N");
      if (result & kFailed) {
        EXPECT_TRUE(result & kTold) << "the save failed without a word";
      }
    }
  }
  EXPECT_GT(kept, 0);
  std::printf("a save makes %d writes; %d refused ones kept the old file\n", writes, kept);
}

}  // namespace
}  // namespace rx
