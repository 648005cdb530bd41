// Writing markers back into a user's WAVE file must never cost the file: a
// kill at any moment, a disk that fills up at any write, a size limit that
// stops the file growing, each leaves the whole old file or the whole new
// one, as ffmpeg, sox and the program's own reader see it, with the audio
// bytes as they were. A failed write answers kIoError and leaves the old.
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/wave_chunks.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/services/periph_wavemarkers.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

constexpr int kOldMarkers = 10;
constexpr int kNewMarkers = 3000;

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

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool HaveTools() {
  return Shell("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && command -v sox >/dev/null && echo y") ==
         "y";
}

class WaveMarkerSafety : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    if (!HaveTools()) GTEST_SKIP() << "ffmpeg, ffprobe and sox are needed";
    dir_ = rx::ScratchFolder() + "/rx_markersafe_" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Two seconds of stereo tones from an outside writer; a copy carrying
    // its texts in front of the data, as ffmpeg puts them.
    const std::string plain = dir_ + "plain.wav", foreign = dir_ + "foreign.wav";
    Shell("sox -n -r 44100 -c 2 -b 16 " + plain + " synth 2 sine 440 sine 660 2>&1");
    Shell("ffmpeg -v error -y -i " + plain + " -metadata title=Foreign -c copy " + foreign + " 2>&1");
    audio_ = AudioPrints(plain);
    ASSERT_FALSE(audio_.ffmpeg.empty());
    ASSERT_EQ(AudioPrints(foreign).ffmpeg, audio_.ffmpeg);
    oldSet_ = Project("Old", "old", kOldMarkers);
    newSet_ = Project("New", "new", kNewMarkers);
    // The old files carry the old set behind their data (the foreign one
    // still has its texts in front: its first write-back moves them).
    ASSERT_EQ(WriteWaveMarkerChunksToFile(oldSet_, plain, kDataBytes), WaveMarkerWrite::kWritten);
    oldPlain_ = Bytes(plain);
    oldForeign_ = Bytes(foreign);
    ASSERT_EQ(Generation(plain), 'O');
    // What a write that runs to its end makes of each.
    const std::string scratch = dir_ + "scratch.wav";
    for (auto [from, to] : {std::pair{&oldPlain_, &newPlain_}, std::pair{&oldForeign_, &newForeign_}}) {
      Put(scratch, *from);
      ASSERT_EQ(WriteWaveMarkerChunksToFile(newSet_, scratch, kDataBytes), WaveMarkerWrite::kWritten);
      ASSERT_EQ(Generation(scratch), 'N');
      *to = Bytes(scratch);
    }
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
    ProjectTest::TearDown();
  }

  ProjektInfo* Project(const char* title, const char* prefix, int markers) {
    ProjektInfo* p = Wave(title, kFrames);
    SetInfoText(p, 0, title);
    for (int i = 0; i < markers; ++i) {
      MarkerListEntry* m = CreateMarkerListEntry();
      m->ml_Position = m->ml_End = 7 + static_cast<int64_t>(i) * (kFrames / markers);
      SetMarkerName(m, (std::string(prefix) + " " + std::to_string(i)).c_str());
      ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], kListIndexLists);
    }
    return p;
  }

  struct Prints {
    std::string ffmpeg, sox;
  };
  static Prints AudioPrints(const std::string& path) {
    int a = -1, b = -1;
    Prints p;
    p.ffmpeg = Shell("ffmpeg -v error -i " + path + " -map 0:a -f md5 - 2>&1", &a);
    p.sox = Shell("sox -V1 " + path + " -t raw - 2>&1 | md5sum", &b);
    if (a != 0 || b != 0) p.ffmpeg += " (failed)";
    return p;
  }

  // 'O' for the old file, 'N' for the new one, or what is wrong with it.
  std::string GenerationText(const std::string& path) {
    const Prints prints = AudioPrints(path);
    if (prints.ffmpeg != audio_.ffmpeg) return "ffmpeg reads " + prints.ffmpeg;
    if (prints.sox != audio_.sox) return "sox reads " + prints.sox;
    int status = -1;
    const std::string title =
        Shell("ffprobe -v error -show_entries format_tags=title -of default=nw=1:nk=1 " + path + " 2>&1", &status);
    if (status != 0) return "ffprobe: " + title;
    ProjektInfo* back = Wave("back", kFrames);
    const int count = ReadWaveMarkerChunks(back, path);
    const MarkerListEntry* first = ListFirstAs<MarkerListEntry>(&back->pi_Markers[0]);
    const std::string firstName = first != nullptr ? first->ml_Name : "";
    const std::string ours = std::string(back->pi_InfoTexts[0] != nullptr ? back->pi_InfoTexts[0] : "");
    DeleteProjekt(back);
    // The foreign file has no markers and its own title until its first write.
    const bool isOld = (count == kOldMarkers && firstName == "old 0" && ours == "Old" && title == "Old") ||
                       (count == 0 && ours == "Foreign" && title == "Foreign");
    const bool isNew = count == kNewMarkers && firstName == "new 0" && ours == "New";
    if (isOld) return "O";
    if (isNew && title == "New") return "N";
    return "mixed: " + std::to_string(count) + " markers from \"" + firstName + "\", ours \"" + ours +
           "\", ffprobe \"" + title + "\"";
  }
  // A file byte for byte like one already checked is what that one was;
  // every other goes through all the readers.
  char Generation(const std::string& path) {
    const std::vector<char> bytes = Bytes(path);
    for (const auto* old : {&oldPlain_, &oldForeign_}) {
      if (!old->empty() && bytes == *old) return 'O';
    }
    for (const auto* fresh : {&newPlain_, &newForeign_}) {
      if (!fresh->empty() && bytes == *fresh) return 'N';
    }
    ++fullChecks_;
    const std::string g = GenerationText(path);
    EXPECT_TRUE(g == "O" || g == "N") << path << ": " << g;
    return g.size() == 1 ? g[0] : '?';
  }

  // The write in a child process, which `stop` may end early.
  template <class Stop>
  int WriteInChild(const std::string& path, Stop stop, rlim_t sizeLimit = RLIM_INFINITY, int killAtWrite = -1,
                   bool killHalfWay = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (killAtWrite >= 0) rx::platform::ArmKillAtWrite(killAtWrite, killHalfWay);
      if (sizeLimit != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{sizeLimit, sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::_exit(static_cast<int>(WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes)));
    }
    stop(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  static constexpr int64_t kFrames = 88200;
  static constexpr int64_t kDataBytes = kFrames * 4;
  std::string dir_;
  Prints audio_;
  ProjektInfo* oldSet_ = nullptr;
  ProjektInfo* newSet_ = nullptr;
  std::vector<char> oldPlain_, oldForeign_, newPlain_, newForeign_;
  int fullChecks_ = 0;
};

// The new file is what it should be: the set behind the data, the file
// ending with the form, and a second write-back over a killed one making
// the same bytes (nothing piles up).
TEST_F(WaveMarkerSafety, AWholeWriteLeavesTheNewSetAndNoRemains) {
  // The foreign file's texts in front of the data became "JUNK".
  const std::string front(newForeign_.data() + 36, 4);
  EXPECT_EQ(front, "JUNK");
  EXPECT_EQ(Shell("ls -A " + dir_), "foreign.wav\nplain.wav\nscratch.wav");
  const std::string path = dir_ + "again.wav";
  Put(path, newPlain_);
  ASSERT_EQ(WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes), WaveMarkerWrite::kWritten);
  EXPECT_TRUE(Bytes(path) == newPlain_);
}

// A file that holds the set already is said to hold it and is not written
// again (its time stays, so a save that finds nothing to do touches
// nothing); one that holds another set, or the same set with more behind
// it, is not, and a write makes it the set alone.
TEST_F(WaveMarkerSafety, AFileHoldingTheSetAlreadyIsLeftAsItIs) {
  const std::string path = dir_ + "held.wav";
  const auto mtime = [&] {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  };
  const auto age = [&] {
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  };
  // Behind the set: a chunk of another program, which a write keeps, and a
  // piece cut short, which a write drops.
  std::vector<char> withChunk = oldPlain_, cutShort = oldPlain_;
  const std::string chunk("ABCD\4\0\0\0abcd", 12);
  withChunk.insert(withChunk.end(), chunk.begin(), chunk.end());
  cutShort.insert(cutShort.end(), chunk.begin(), chunk.begin() + 6);
  const uint32_t form = static_cast<uint32_t>(withChunk.size() - 8);
  for (int i = 0; i < 4; ++i) withChunk[4 + i] = static_cast<char>(form >> (8 * i));
  const struct {
    const char* name;
    std::vector<char> bytes;
    ProjektInfo* set;
    bool holds, untouched;
  } cases[] = {
      {"the old file, the old set", oldPlain_, oldSet_, true, true},
      {"the new file, the new set", newPlain_, newSet_, true, true},
      {"the old file, the new set", oldPlain_, newSet_, false, false},
      {"the foreign file, the old set", oldForeign_, oldSet_, false, false},
      {"another program's chunk behind, the old set", withChunk, oldSet_, true, true},
      {"a piece cut short behind, the old set", cutShort, oldSet_, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(path, c.bytes);
    EXPECT_EQ(WaveFileHoldsMarkersOf(c.set, path), c.holds);
    age();
    const int64_t before = mtime();
    ASSERT_EQ(WriteWaveMarkerChunksToFile(c.set, path, kDataBytes), WaveMarkerWrite::kWritten);
    EXPECT_EQ(Bytes(path) == c.bytes && mtime() == before, c.untouched);
    EXPECT_TRUE(WaveFileHoldsMarkersOf(c.set, path));
    EXPECT_EQ(Generation(path), c.set == oldSet_ ? 'O' : 'N');
  }
}

// A kill before each write of the write-back and half way through each,
// then at 100 moments spread over the time a write takes for the file
// written in place and at 40 for the one written anew beside itself.
TEST_F(WaveMarkerSafety, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
  const std::string path = dir_ + "killed.wav";
  const auto clearCopies = [&] {
    // A killed copy may stay behind for the next open to clear; nothing else.
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("killed.wav.~rx", 0) == 0) fs::remove(e.path());
    }
  };
  for (const auto* source : {&oldPlain_, &oldForeign_}) {
    SCOPED_TRACE(source == &oldPlain_ ? "in place" : "through a copy");
    const auto newer = source == &oldPlain_ ? &newPlain_ : &newForeign_;
    // At each write in turn: the moments do not hang on the machine's speed,
    // so both sides of the change are always met.
    int olds = 0, news = 0, writes = 0;
    for (bool finished = false; !finished && writes < 200; ++writes) {
      for (const bool half : {false, true}) {
        SCOPED_TRACE(testing::Message() << "killed at write " << writes << (half ? ", half way" : ""));
        Put(path, *source);
        const int status = WriteInChild(path, [](pid_t) {}, RLIM_INFINITY, writes, half);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) {
          ASSERT_TRUE(WIFEXITED(status));
          ASSERT_EQ(WEXITSTATUS(status), static_cast<int>(WaveMarkerWrite::kWritten));
          finished = true;
        }
        const char g = Generation(path);
        ASSERT_NE(g, '?');
        if (g == 'O') ++olds;
        if (g == 'N') ++news;
        ASSERT_EQ(WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes), WaveMarkerWrite::kWritten);
        EXPECT_TRUE(Bytes(path) == *newer);
        clearCopies();
      }
    }
    EXPECT_GT(writes, 1);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
    std::printf("%d writes: %d old, %d new\n", writes - 1, olds, news);

    const auto t0 = std::chrono::steady_clock::now();
    Put(path, *source);
    WriteInChild(path, [](pid_t) {});
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    std::mt19937 random(91);
    std::uniform_int_distribution<int> moment(0, static_cast<int>(took.count() * 13 / 10) + 50);
    olds = news = 0;
    fullChecks_ = 0;
    const int trials = source == &oldPlain_ ? 100 : 40;
    for (int trial = 0; trial < trials; ++trial) {
      Put(path, *source);
      const int at = moment(random);
      WriteInChild(path, [at](pid_t pid) {
        ::usleep(static_cast<useconds_t>(at));
        ::kill(pid, SIGKILL);
      });
      const char g = Generation(path);
      if (g == 'O') ++olds;
      if (g == 'N') ++news;
      ASSERT_NE(g, '?') << "killed after " << at << " us of " << took.count();
      // A later write-back finds the file in a state it can finish.
      if (trial % 10 == 0) {
        ASSERT_EQ(WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes), WaveMarkerWrite::kWritten);
        EXPECT_TRUE(Bytes(path) == *newer);
      }
    }
    // Where these land hangs on the machine's speed, so they are counted only.
    std::printf("%d old, %d new, %d in between\n", olds, news, fullChecks_);
    clearCopies();
  }
}

// Where the data ends 2, 4 or 6 bytes before a page boundary of the file,
// the header that makes the change count would cross it, and a kill can
// cut a write there: killed at each write, before it and after its first
// page, the file is still the old one or the new one. Another program's
// chunk in front of the data moves its end there.
TEST_F(WaveMarkerSafety, AKillWhereTheDataEndsJustBeforeAPageLeavesTheOldOrTheNewFile) {
  const std::string path = dir_ + "page.wav";
  const auto dataAt = static_cast<size_t>(
      std::search(oldPlain_.begin(), oldPlain_.begin() + 200, std::begin("data"), std::end("data") - 1) -
      oldPlain_.begin());
  ASSERT_LT(dataAt, 200u);
  const int64_t plainEnd = static_cast<int64_t>(dataAt) + 8 + kDataBytes;
  for (const int64_t before : {2, 4, 6}) {
    SCOPED_TRACE(testing::Message() << "the data ends " << before << " bytes before a page");
    const int64_t pad = ((4096 - before - plainEnd - 8) % 4096 + 4096) % 4096;
    std::vector<char> source = oldPlain_;
    std::string chunk("ABCD\0\0\0\0", 8);
    for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<char>(pad >> (8 * i));
    chunk.append(static_cast<size_t>(pad), 'x');
    source.insert(source.begin() + static_cast<std::ptrdiff_t>(dataAt), chunk.begin(), chunk.end());
    const uint32_t form = static_cast<uint32_t>(source.size() - 8);
    for (int i = 0; i < 4; ++i) source[4 + i] = static_cast<char>(form >> (8 * i));
    ASSERT_EQ((plainEnd + 8 + pad) % 4096, 4096 - before);
    int olds = 0, news = 0;
    bool finished = false;
    for (int writes = 0; !finished && writes < 200; ++writes) {
      for (const bool half : {false, true}) {
        SCOPED_TRACE(testing::Message() << "killed at write " << writes << (half ? ", half way" : ""));
        Put(path, source);
        const int status = WriteInChild(path, [](pid_t) {}, RLIM_INFINITY, writes, half);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) finished = true;
        const char g = Generation(path);
        ASSERT_TRUE(g == 'O' || g == 'N');
        (g == 'O' ? olds : news) += 1;
      }
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("page.wav.~rx", 0) == 0) fs::remove(e.path());
  }
}

// The disk fills up at each write of the write-back in turn, or a sync
// reports that the disk lost what it had: the answer says so, and the
// file is the old one; once the disk has room it is the new one.
TEST_F(WaveMarkerSafety, AFullDiskAtAnyWriteLeavesTheOldFile) {
  const std::string path = dir_ + "full.wav";
  for (const auto* source : {&oldPlain_, &oldForeign_}) {
    const bool copy = source == &oldForeign_;
    SCOPED_TRACE(copy ? "through a copy" : "in place");
    bool finished = false;
    for (int passing = 0; passing < 200 && !finished; ++passing) {
      SCOPED_TRACE(passing);
      Put(path, *source);
      WaveMarkerWrite result;
      {
        platform::ScopedWriteFault full(passing);
        result = WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes);
        finished = platform::WriteFaultsHit() == 0;
      }
      const char g = Generation(path);
      if (result == WaveMarkerWrite::kIoError) {
        EXPECT_EQ(g, 'O');
        // A file written through a copy is never touched before the copy is whole.
        if (copy) {
          EXPECT_TRUE(Bytes(path) == *source);
        }
      } else {
        EXPECT_EQ(result, WaveMarkerWrite::kWritten);
        EXPECT_EQ(g, 'N');
      }
    }
    EXPECT_TRUE(finished);
    for (int syncs = 0; syncs < 1; ++syncs) {
      Put(path, *source);
      platform::ArmSyncFault();
      EXPECT_EQ(WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes), WaveMarkerWrite::kIoError);
      platform::ClearSyncFault();
      EXPECT_EQ(Generation(path), 'O');
    }
    // A folder with no room left at all.
    Put(path, *source);
    {
      platform::ScopedFullFolder noRoom(dir_);
      EXPECT_EQ(WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes), WaveMarkerWrite::kIoError);
    }
    EXPECT_TRUE(Bytes(path) == *source);
    EXPECT_EQ(Shell("ls -A " + dir_ + " | grep -c '~rx'"), "0");
  }
}

// A file size limit that stops the file (or its copy) growing at five
// sizes around what the write needs: the write fails and the file is the
// old one, or, with room enough, the new one.
TEST_F(WaveMarkerSafety, ASizeLimitStopsTheWriteWithTheOldFileWhole) {
  const std::string path = dir_ + "limited.wav";
  for (const auto* source : {&oldPlain_, &oldForeign_}) {
    const auto newer = source == &oldPlain_ ? &newPlain_ : &newForeign_;
    SCOPED_TRACE(source == &oldPlain_ ? "in place" : "through a copy");
    const rlim_t oldSize = source->size(), tail = newer->size() - kDataBytes;
    for (const rlim_t limit : {oldSize / 2, oldSize, oldSize + tail / 2, oldSize + tail + 16, oldSize + 4 * tail}) {
      SCOPED_TRACE(limit);
      Put(path, *source);
      const int status = WriteInChild(path, [](pid_t) {}, limit);
      ASSERT_TRUE(WIFEXITED(status));
      const auto result = static_cast<WaveMarkerWrite>(WEXITSTATUS(status));
      const char g = Generation(path);
      if (limit >= oldSize + 4 * tail) {
        EXPECT_EQ(result, WaveMarkerWrite::kWritten);
        EXPECT_TRUE(Bytes(path) == *newer);
      } else if (result == WaveMarkerWrite::kIoError) {
        EXPECT_EQ(g, 'O');
        EXPECT_TRUE(Bytes(path) == *source);
      } else {
        EXPECT_EQ(result, WaveMarkerWrite::kWritten);
        EXPECT_EQ(g, 'N');
      }
    }
  }
}

// A real full disk: a tmpfs of 4 MiB (where this test may mount one) filled
// up to leave five amounts of room, from none to enough.
TEST_F(WaveMarkerSafety, ASmallFilesystemFullAtFiveLevelsLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string mount = dir_ + "small/", path = mount + "song.wav";
  fs::create_directories(mount);
  const int64_t tail = static_cast<int64_t>(newPlain_.size()) - kDataBytes;
  for (const int64_t room : {int64_t{0}, int64_t{4096}, tail / 2, tail + 4096, 4 * tail}) {
    SCOPED_TRACE(room);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Its own mount table, so the tmpfs goes with the child.
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=4m") != 0) {
        ::_exit(77);
      }
      Put(path, oldPlain_);
      struct statvfs vfs{};
      ::statvfs(mount.c_str(), &vfs);
      const int64_t free = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
      Put(mount + "filler", std::vector<char>(static_cast<size_t>(std::max<int64_t>(free - room, 0)), 'f'));
      const WaveMarkerWrite result = WriteWaveMarkerChunksToFile(newSet_, path, kDataBytes);
      const std::string g = GenerationText(path);
      std::fprintf(stderr, "room %lld: result %d, file %s\n", static_cast<long long>(room), static_cast<int>(result),
                   g.c_str());
      if (result == WaveMarkerWrite::kIoError && g == "O" && Bytes(path) == oldPlain_) ::_exit(10);
      if (result == WaveMarkerWrite::kWritten && g == "N" && Bytes(path) == newPlain_) ::_exit(11);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), room >= 4 * tail ? 11 : 10);
  }
}

}  // namespace
}  // namespace rx
