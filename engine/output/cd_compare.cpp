/*
 * Checks a burned disc against reference audio and reports how many samples disagree.
 * TestAndCompareCd finds the drive, cycles the tray, reads the track list and picks a reference,
 * then hands both to a Test object, whose Run loop reads disc and reference in step, block by
 * block. The reference is a forward stream: its file position, or that of the CD image, is shared
 * state that each read moves on, so both sides must consume equal byte counts. Cleanup hangs on
 * local guard objects, whose declaration order matters. The last error count and the tally of
 * faulty discs persist in two file-level variables.
 */
#include "engine/output/cd_compare.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/output/cd_image.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/cdrom/cd_drive.h"

namespace rx {

namespace cd = platform::cdrom;

namespace {

// Beyond this many bytes into the disc a mismatch is no longer taken for
// an offset of the audio's start.
constexpr int64_t kAlignmentLimitBytes = 1037232000;
constexpr int kTrackTries = 3;
constexpr int kReadyWaits = 3;

int g_faultyDiscs = 0;
// Set when a test runs through or is stopped by cancel or Escape; a test ended at the error
// question leaves the previous value.
int g_lastErrors = -1;

// Owns its file and closes it on destruction. A null file is a valid state: reads then come from
// the prepared CD image.
struct Reference {
  std::FILE* file = nullptr;
  int64_t start = 0;  // where its sample data begins
  int64_t end = 0;    // where it ends
  ~Reference() {
    if (file != nullptr) std::fclose(file);
  }
  // Bytes past the end arrive as zeros, so a disc longer than the reference is compared with
  // silence there.
  void Read(uint8_t* buffer, int bytes) { ReadCompareSource(buffer, bytes, file, end); }
};

// The compared project's own file when it is 16-bit stereo audio on disk.
bool OpenProjectFile(const ProjektInfo* project, Reference* ref) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return false;
  // Looks at the first sample of the project's list and takes its file to stand for the whole
  // project.
  const auto* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (s == nullptr || s->si_Extension == nullptr || s->si_Channels != 2 || s->si_FileWidth != 2) return false;
  const SampleFileInfo* f = s->si_Extension;
  ref->file = std::fopen(f->sfi_Name, "rb");
  if (ref->file == nullptr) return false;
  ref->start = f->sfi_DataOffset;
  // A stereo 16-bit frame has 4 bytes: with data at offset 44 and a length of 1000 frames, the end
  // is 4044. Stopping there keeps whatever follows the audio in the file out of the comparison.
  ref->end = f->sfi_DataOffset + 4 * project->pi_Length;
  // A failed seek returns false with the file still open in ref, so the caller has to close it
  // before choosing another reference.
  return fseeko(ref->file, ref->start, SEEK_SET) == 0;
}

// Joins two little-endian bytes: F0 FF becomes 0xFFF0, which is -16 as a signed sample.
int16_t SampleAt(const uint8_t* p, int index) {
  return static_cast<int16_t>(p[2 * index] | (p[2 * index + 1] << 8));
}

// Subtracts as int, since the distance between two 16-bit samples can reach 65535. A distance of
// 16 still passes, 17 does not.
bool Differs(int16_t a, int16_t b) { return std::abs(int{a} - int{b}) > kCdCompareTolerance; }

// Turns a frame position into minutes, seconds and CD frames, 75 to the second: sector 4580 gives
// 4580 / 75 = 61 seconds with 5 left over, so "01:01:05".
std::string Msf(int64_t frames) {
  const int64_t cdFrames = frames / cd::kFramesPerSector;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(cdFrames / 75 / 60),
                static_cast<int>(cdFrames / 75 % 60), static_cast<int>(cdFrames % 75));
  return text;
}

class Test {
 public:
  Test(cd::CSCSICD& drive, Reference& ref, int32_t sectors, CdCompareProgress* window)
      : drive_(drive), ref_(ref), sectors_(sectors), window_(window),
        disc_(static_cast<std::size_t>(cd::kReadSectors) * cd::kSectorBytes),
        reference_(disc_.size()) {}

  // False when the user ended the test at the error question.
  bool Run() {
    int32_t sector = 0;
    while (sector < sectors_) {
      // Stopping this way still returns true, so the errors counted so far are reported; false is
      // kept for the error question.
      if (StopRequested()) {
        cancelled_ = true;
        break;
      }
      // The last ten sectors go one at a time, so that the end is met exactly.
      const int count = sectors_ - sector > cd::kReadSectors ? cd::kReadSectors : 1;
      const int bytes = count * cd::kSectorBytes;
      ReadDisc(sector, count);
      ref_.Read(reference_.data(), bytes);
      for (int i = 0; i < bytes / 2; ++i) {
        if (!Differs(SampleAt(disc_.data(), i), SampleAt(reference_.data(), i))) continue;
        // Aligning rewinds the reference, which needs a file; the rendered image can't be sought
        // through this interface. It is tried once, so a later mismatch counts as an error.
        if (!alignmentTried_ && ref_.file != nullptr &&
            static_cast<int64_t>(sector) * cd::kSectorBytes < kAlignmentLimitBytes) {
          alignmentTried_ = true;
          sector = Align();
          i = -1;
          break;
        }
        if (!CountError(static_cast<int64_t>(sector) * cd::kFramesPerSector + i / 2)) return false;
      }
      // Align has already returned the next sector to compare, so adding count here would skip
      // sectors and lose step with the reference.
      if (alignedRestart_) {
        alignedRestart_ = false;
        continue;
      }
      sector += count;
      ShowProgress(sector);
    }
    return true;
  }
  int Errors() const { return errors_; }
  bool Cancelled() const { return cancelled_; }

 private:
  void ReadDisc(int32_t sector, int count) {
    const int got = drive_.ReadCDDA(sector, count, disc_.data(), 0);
    // An unreadable stretch compares as silence: its samples count against
    // the reference, as they differ on the disc.
    if (got < count) {
      // A negative result counts as zero sectors read, so the whole buffer is cleared and no
      // samples of the previous block remain.
      std::fill(disc_.begin() + static_cast<std::ptrdiff_t>(got > 0 ? got : 0) * cd::kSectorBytes, disc_.end(),
                uint8_t{0});
    }
  }

  // Both channels must be exactly zero; the compare tolerance plays no part, so a sample of 1
  // already counts as sound.
  static bool Silent(const uint8_t* frame) { return (frame[0] | frame[1] | frame[2] | frame[3]) == 0; }

  // Restarts from sector 0, finds the first sound on the disc and in the
  // reference and compares the rest of that sector from those two points;
  // the sector the block comparison goes on with.
  int32_t Align() {
    alignedRestart_ = true;
    (void)fseeko(ref_.file, ref_.start, SEEK_SET);
    int32_t sector = 0;
    int first = -1;
    for (; sector < sectors_ && first < 0; ++sector) {
      ReadDisc(sector, 1);
      for (int f = 0; f < cd::kFramesPerSector; ++f) {
        if (!Silent(disc_.data() + 4 * f)) {
          first = f;
          break;
        }
      }
    }
    if (first < 0) return sectors_;
    // The loop steps once more after the hit: sound in sector 150 leaves 151 here. disc_ still
    // holds the data of sector 150.
    --sector;
    uint8_t frame[4] = {};
    // Reads past the reference's end keep returning zeros, so a silent reference would never end
    // the search without this bound.
    const int64_t maxFrames = static_cast<int64_t>(sectors_) * cd::kFramesPerSector;
    for (int64_t n = 0; n < maxFrames; ++n) {
      ref_.Read(frame, 4);
      if (!Silent(frame)) break;
    }
    for (int f = first; f < cd::kFramesPerSector; ++f) {
      // The search above has already read the frame that pairs with the first one on the disc.
      // Afterwards the file stands just behind the last frame compared, and this carries the
      // offset into the following blocks.
      if (f > first) ref_.Read(frame, 4);
      const uint8_t* d = disc_.data() + 4 * f;
      if (Differs(SampleAt(d, 0), SampleAt(frame, 0)) || Differs(SampleAt(d, 1), SampleAt(frame, 1))) ++errors_;
    }
    ShowProgress(sector + 1);
    return sector + 1;
  }

  // Asks at the first counted error and counts silently after that. Button 1 is "Cancel" and gives
  // false, which ends Run.
  bool CountError(int64_t frame) {
    ++errors_;
    if (asked_) return true;
    asked_ = true;
    platform::RequesterRequest ask;
    ask.buttons = 2;
    ask.text = "Test and compare CD\n\nAn error was found on CD at position " + Msf(frame) +
               " (MSF).\nContinue with error counting?";
    ask.captions = {"Continue", "Cancel"};
    return platform::GetUserBridge().Requester(ask) != 1;
  }

  bool StopRequested() const {
    return (window_ != nullptr && window_->Cancelled()) || CheckEscapeKey();
  }

  void ShowProgress(int32_t done) {
    if (window_ == nullptr) return;
    // The divisor can't be zero, as progress is shown from within a loop that needs sector <
    // sectors_.
    const int percent = static_cast<int>(100LL * done / sectors_);
    // Updates the window when the whole percentage changes, not at each block. The initial -1 lets
    // 0 % through.
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    window_->SetPosition(done);
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", percent);
    window_->SetText(text);
  }

  cd::CSCSICD& drive_;
  Reference& ref_;
  int32_t sectors_;
  CdCompareProgress* window_;
  std::vector<uint8_t> disc_;
  std::vector<uint8_t> reference_;
  int errors_ = 0;
  int shownPercent_ = -1;
  bool asked_ = false;
  bool alignmentTried_ = false;
  bool alignedRestart_ = false;
  bool cancelled_ = false;
};

void Say(const std::string& text) { platform::GetUserBridge().MessageBox(text, "", 0); }

}  // namespace

int CompareCdWithFile(cd::CSCSICD& drive, std::FILE* reference, int64_t start, int64_t end, int32_t sectors,
                      CdCompareProgress* window, bool* cancelled) {
  Reference ref;
  ref.file = reference;
  ref.start = start;
  ref.end = end;
  Test test(drive, ref, sectors, window);
  const bool finished = test.Run();
  // Without this the destructor of Reference would close a file that belongs to the caller.
  ref.file = nullptr;  // the caller's
  if (cancelled != nullptr) *cancelled = test.Cancelled();
  return finished ? test.Errors() : -1;
}

int FaultyCdCount() { return g_faultyDiscs; }
int LastCdCompareErrors() { return g_lastErrors; }

int TestAndCompareCd(ProjektInfo* project, ProjektInfo* compared, const char* vendor, const char* product,
                     CdCompareProgress* window) {
  cd::CdAccess& access = cd::GetCdAccess();
  if (!access.Available()) return 0;
  const std::string dumpName = CdImageDumpName();
  // Whatever way the test ends, the dump is not needed any more.
  struct DumpRemover {
    std::string name;
    ~DumpRemover() {
      // Ending the image closes its dump handle before the file is deleted. Being declared early,
      // this guard runs after Reference has closed its own handle.
      EndCdImage();
      if (!name.empty()) platform::DeleteFile(name);
    }
  } remover{dumpName};

  cd::CMapDrive table(access);
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  const std::string wantVendor = vendor != nullptr ? vendor : "";
  const std::string wantProduct = product != nullptr ? product : "";
  int index = table.FindDrive(wantVendor, wantProduct);
  if (index < 0) {
    table.Reset();
    index = table.FindDrive(wantVendor, wantProduct);
  }
  std::unique_ptr<cd::CSCSICD> drive;
  if (index >= 0) drive = access.Open(table.Drives()[static_cast<std::size_t>(index)]);
  if (drive == nullptr) {
    Say("Your CD Drive is not supported !");
    return 0;
  }
  // Raw reading ends with the test, however it ends.
  struct ReadingFinisher {
    // Declared after the drive's unique_ptr and therefore destroyed first, while the drive object
    // still exists.
    cd::CSCSICD& drive;
    ~ReadingFinisher() { drive.FinishCDDA(); }
  } finisher{*drive};

  // The tray goes out and in, so that the drive reads the disc as written.
  drive->LockDoor(false);
  drive->EjectDisk();
  drive->CloseTray();
  // With three waits the user is asked at most twice; after the third failure the loop gives up
  // and the track list read below decides whether the disc is usable.
  for (int waits = 1; !cd::WaitForDisc(*drive); ++waits) {
    if (waits >= kReadyWaits) break;
    platform::RequesterRequest ask;
    ask.buttons = 2;
    ask.text = "To continue please close the cd tray.";
    ask.captions = {"Continue", "Cancel"};
    if (platform::GetUserBridge().Requester(ask) != 0) return 1;
  }
  (void)drive->Lasterror();
  (void)table.Save();

  cd::TTrackList list;
  bool tracks = false;
  if (drive->PrepareCDDA()) {
    for (int i = 0; i < kTrackTries && !tracks; ++i) tracks = drive->ReadTrackInfo(&list);
  }
  if (!tracks) {
    Say("Test and compare CD aborted.\n\nCD not readable !");
    return 1;
  }
  // Counted from sector 0, where the comparison starts: a first sector of 32 and a length of 1000
  // give 1032 sectors.
  const int32_t sectors = list.firstSector + list.length;
  if (window != nullptr) {
    window->SetText("Test and compare CD");
    window->SetRange(sectors);
  }

  Reference ref;
  if (!OpenProjectFile(compared, &ref)) {
    if (ref.file != nullptr) std::fclose(ref.file);
    ref.file = nullptr;
    // Second choice is the dump, read from its first byte to its full size. Failing that, the
    // image is rendered afresh without a dump and ref.file stays null, which sends the reads to
    // it.
    if (!dumpName.empty() && (ref.file = std::fopen(dumpName.c_str(), "rb")) != nullptr) {
      ref.start = 0;
      ref.end = platform::FileSize(dumpName);
    } else if (PrepareCdImage(project, 0) == 0) {
      Say("Test and compare CD aborted.\n\nCD not readable !");
      return 1;
    }
  }

  Test test(*drive, ref, sectors, window);
  // Declining at the error question leaves without a result message and without touching the
  // counters.
  if (!test.Run()) return 1;
  if (window != nullptr) window->SetText("100 %");
  g_lastErrors = test.Errors();
  char text[160];
  std::snprintf(text, sizeof text,
                test.Cancelled() ? "Test and compare CD cancelled.\n\n%d Errors found on CD !"
                                 : "Test and compare CD finished.\n\n%d Errors found on CD !",
                test.Errors());
  Say(text);
  // A stopped test counts its disc as faulty too if it had found errors by then.
  if (test.Errors() > 0) ++g_faultyDiscs;
  return 1;
}

}  // namespace rx
