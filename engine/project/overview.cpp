#include "engine/project/overview.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/failure.h"
#include "engine/project/overview_scan.h"
#include "engine/services/project_engine.h"
#include "engine/storage/cursor.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

using Extremes = OverviewExtremes;
inline float DropTiny(float v) { return DropTinyOverviewValue(v); }

// A mono float sample's peak is its largest magnitude; any other's is held
// to the format's full scale below zero.
inline float PeakFrom(const Extremes& e, float maxValue, bool monoFloat) {
  if (monoFloat) return std::max(e.hi, -e.lo);
  return std::max(e.hi, std::min(-e.lo, maxValue));
}

float PeakOf(const Extremes& e, const SampleInfo* s, bool monoFloat) {
  return PeakFrom(e, static_cast<float>(s->si_MaxValue), monoFloat && s->si_Width == 4);
}

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                         ? path
                         : path.substr(0, dot);
  return base + ext;
}

// The values of a sample's first level that stand for the values
// [start, start + count) of the sample, the entries of a last block the
// span only touches included.
struct ValueSpan {
  int64_t start = 0, count = 0;
};
ValueSpan SpanAbove(const SampleInfo* s, int64_t start, int64_t count) {
  const int64_t ch = s->si_Channels == 2 ? 2 : 1;
  const int64_t block = kOverviewBlock * ch;
  const int64_t from = std::max<int64_t>(start, 0) / block * ch;
  const int64_t to = (std::max<int64_t>(start + count, 0) + block - 1) / block * ch;
  return {from, to - from};
}

bool FileTime(const std::string& path, struct timespec* out) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  *out = st.st_mtim;
  return true;
}

}  // namespace

int BuildPeakSample(SampleInfo* sample, int64_t start, int64_t count, int /*progress*/,
                    ProgressReporter* /*outer*/, int /*wait*/) {
  // A wave shorter than one block still has its entry, as the cursors'
  // overview writers and a new project give it.
  if (sample == nullptr || sample->si_Size <= 0 || start < 0) return 0;
  SampleInfo* peak = sample->si_Peak;
  if (peak == nullptr || peak->si_Size == 0) return 0;
  if (start + count > sample->si_Size) count = sample->si_Size - start;
  const int channels = sample->si_Channels == 2 ? 2 : 1;
  // An entry stands for its whole block: a span starting inside one would
  // measure two blocks into one entry and shift every entry after it, and
  // one ending inside one would leave the peak of part of it. The blocks
  // the span touches are measured whole.
  const int64_t block = kOverviewBlock * channels;
  const int64_t end = std::min(sample->si_Size, (start + count + block - 1) / block * block);
  start = start / block * block;
  count = end - start;
  const int64_t firstValue = start / block * channels;
  // Whole pairs only: a half pair would read right values as left ones.
  if (channels == 2) count &= ~int64_t{1};
  if (count <= 0) return 0;
  const bool monoFloat = sample->si_Width == 4 && channels == 1;
  const int64_t blockValues = block;
  IncompleteAnswer = 1;
  VPointer* in = CreateVPointerAuto(sample, start, 0, __FILE__, __LINE__, 0);
  VPointer* out = CreateVPointer(peak, firstValue, kCursorWrite, peak->si_Width, __FILE__, __LINE__, 0);
  int64_t done = 0;
  if (in != nullptr && out != nullptr) {
    while (done < count && IncompleteAnswer.load() != 0) {
      const int64_t n = std::min(blockValues, count - done);
      Extremes e[2];
      for (int64_t i = 0; i < n; ++i) {
        float v = ReadVPointerSample(in);
        if (monoFloat) v = DropTiny(v);
        e[channels == 2 ? (i & 1) : 0].Add(v);
      }
      for (int c = 0; c < channels; ++c) WriteVPointerSample(out, PeakOf(e[c], sample, monoFloat));
      done += n;
    }
  }
  if (out != nullptr) FreeVPointer(out, __FILE__, __LINE__);
  if (in != nullptr) FreeVPointer(in, __FILE__, __LINE__);
  // Only a build of the whole sample ends its pending mark: the worker
  // builds a long file a stretch at a time and a pen stroke rebuilds its
  // span, and a mark dropped after a part let a view take the rest, still
  // unbuilt, for done.
  if (start == 0 && end >= sample->si_Size) sample->si_Flags3 &= ~kSiOverviewPending;
  return done > 0 ? 1 : 0;
}

FirstLevelBuilder::FirstLevelBuilder(SampleInfo* sample) : sample_(sample) {
  if (sample == nullptr || sample->si_Peak == nullptr || sample->si_Size <= 0) return;
  channels_ = sample->si_Channels == 2 ? 2 : 1;
  monoFloat_ = sample->si_Width == 4 && channels_ == 1;
  out_ = CreateVPointer(sample->si_Peak, 0, kCursorWrite, sample->si_Peak->si_Width, __FILE__, __LINE__, 0);
}

FirstLevelBuilder::FirstLevelBuilder(SampleInfo* sample, int64_t start) : sample_(sample), grow_(true) {
  if (sample == nullptr || sample->si_Peak == nullptr || start < 0) {
    grow_ = false;
    return;
  }
  channels_ = sample->si_Channels == 2 ? 2 : 1;
  monoFloat_ = sample->si_Width == 4 && channels_ == 1;
  const int64_t blockValues = kOverviewBlock * channels_;
  start_ = start;
  nextPeak_ = start / blockValues * channels_;
  inBlock_ = start % blockValues;
  if (inBlock_ == 0) return;
  // The start lies inside a block: its peak covers the values already there.
  Extremes e[2];
  if (VPointer* in = CreateVPointerAuto(sample, start - inBlock_, 0, __FILE__, __LINE__, 0)) {
    for (int64_t i = 0; i < inBlock_; ++i) {
      float v = ReadVPointerSample(in);
      if (monoFloat_) v = DropTiny(v);
      e[channels_ == 2 ? (i & 1) : 0].Add(v);
    }
    FreeVPointer(in, __FILE__, __LINE__);
  }
  for (int c = 0; c < 2; ++c) {
    hi_[c] = e[c].hi;
    lo_[c] = e[c].lo;
  }
}

void FirstLevelBuilder::Emit(float peak) {
  if (!grow_) {
    WriteVPointerSample(out_, peak);
    return;
  }
  pending_[pendingCount_++] = peak;
  if (pendingCount_ == static_cast<int>(std::size(pending_))) FlushGrown();
}

void FirstLevelBuilder::FlushGrown() {
  if (pendingCount_ == 0) return;
  SampleInfo* peak = sample_->si_Peak;
  const int64_t end = nextPeak_ + pendingCount_;
  if (peak->si_Size < end) SetSampleSize(peak, end, 1, 0);
  if (peak->si_Size < end) {
    // The level could not grow (a full disk): its peaks are dropped, and
    // Finish says the level is incomplete, so that it is built anew.
    lost_ = true;
    pendingCount_ = 0;
    return;
  }
  // A cursor per flush: the level may have moved its pages while it grew.
  if (VPointer* out = CreateVPointer(peak, nextPeak_, kCursorWrite, peak->si_Width, __FILE__, __LINE__, 0)) {
    for (int i = 0; i < pendingCount_; ++i) WriteVPointerSample(out, pending_[i]);
    FreeVPointer(out, __FILE__, __LINE__);
  }
  nextPeak_ = end;
  pendingCount_ = 0;
}

FirstLevelBuilder::~FirstLevelBuilder() {
  if (out_ != nullptr) FreeVPointer(out_, __FILE__, __LINE__);
}

void FirstLevelBuilder::Add(const uint8_t* values, int64_t bytes) {
  if (out_ == nullptr && !grow_) return;
  const int32_t w = sample_->si_Width;
  const int64_t n = bytes / w;
  const int64_t blockValues = kOverviewBlock * channels_;
  // The same steps as BuildPeakSample, which reads the values back through a
  // cursor: a block's values by channel, then one peak per channel.
  Extremes e[2];
  for (int c = 0; c < 2; ++c) {
    e[c].hi = hi_[c];
    e[c].lo = lo_[c];
  }
  int64_t i = 0;
  // Values of one block, through the plain scan: a block's values are
  // measured one channel after the other, then its peaks emitted.
  auto scan = [&](int64_t take) {
    ScanOverviewValues(values + i * w, take, w, channels_, static_cast<int>(inBlock_ & 1), monoFloat_, e);
    i += take;
    inBlock_ += take;
    if (inBlock_ == blockValues) {
      for (int c = 0; c < channels_; ++c) Emit(PeakOf(e[c], sample_, monoFloat_));
      e[0] = e[1] = Extremes{};
      inBlock_ = 0;
    }
  };
  if (inBlock_ > 0) scan(std::min(n, blockValues - inBlock_));
  // Whole blocks, the bulk of an import, through the vector scan (a block
  // always starts with a first-channel value), a run of them at a time.
  if (inBlock_ == 0) {
    constexpr int64_t kRun = 64;
    Extremes x[kRun * 2];
    float peaks[kRun * 2];
    const float maxValue = static_cast<float>(sample_->si_MaxValue);
    const bool monoFloat = monoFloat_ && w == 4;
    while (n - i >= blockValues) {
      const int64_t blocks = std::min(kRun, (n - i) / blockValues);
      const int64_t count = blocks * channels_;
      ScanOverviewBlocks(values + i * w, blocks, w, channels_, monoFloat_, x);
      for (int64_t k = 0; k < count; ++k) peaks[k] = PeakFrom(x[k], maxValue, monoFloat);
      if (grow_) {
        for (int64_t k = 0; k < count; ++k) Emit(peaks[k]);
      } else {
        for (int64_t k = 0; k < count; ++k) WriteVPointerSample(out_, peaks[k]);
      }
      i += blocks * blockValues;
    }
  }
  if (i < n) scan(n - i);
  for (int c = 0; c < 2; ++c) {
    hi_[c] = e[c].hi;
    lo_[c] = e[c].lo;
  }
  added_ += n;
  if (grow_) FlushGrown();
}

bool FirstLevelBuilder::Finish() {
  if (out_ == nullptr && !grow_) return false;
  if (inBlock_ > 0) {
    for (int c = 0; c < channels_; ++c) {
      Extremes e;
      e.hi = hi_[c];
      e.lo = lo_[c];
      Emit(PeakOf(e, sample_, monoFloat_));
    }
    inBlock_ = 0;
  }
  if (grow_) {
    FlushGrown();
    grow_ = false;
    return WriteAllPagesForSI(nullptr, sample_->si_Peak, 0) == 1 && !lost_ && start_ + added_ == sample_->si_Size;
  }
  FreeVPointer(out_, __FILE__, __LINE__);
  out_ = nullptr;
  // Written now, so that the import may drop every page of the project.
  const bool written = WriteAllPagesForSI(nullptr, sample_->si_Peak, 0) == 1;
  return written && added_ == sample_->si_Size;
}

int BuildUpperPeakLevel(SampleInfo* sample, int64_t start, int64_t count, int progress) {
  if (sample == nullptr || sample->si_Peak == nullptr) return 0;
  SampleInfo* first = sample->si_Peak;
  if (count == 0) return BuildPeakSample(first, start / kOverviewBlock, first->si_Size, progress, nullptr, 0);
  const ValueSpan up = SpanAbove(sample, start, count);
  return BuildPeakSample(first, up.start, up.count, progress, nullptr, 0);
}

void BuildUpperPeakLevels(ProjektInfo* project, int64_t start, int64_t count, int progress) {
  if (project == nullptr) return;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    const int ch = s->si_Channels == 2 ? 2 : 1;
    BuildUpperPeakLevel(s, start * ch, count * ch, progress);
  }
  project->pi_Flags &= ~kPiOverviewInvalid;
}

void BuildAllPeaks(ProjektInfo* project, int64_t start, int64_t count, const SampleInfo* firstLevelBuilt) {
  if (project == nullptr) return;
  IncompleteAnswer = 1;
  IncompleteWarning = 1;
  AbortAllowed = 1;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first != nullptr && first->si_Channels == 2) {
    start *= 2;
    count *= 2;
  }
  bool complete = true;
  for (SampleInfo* s = first; s; s = ListNextAs(s)) {
    if (IncompleteAnswer.load() == 0) {
      complete = false;
      break;
    }
    if (s != firstLevelBuilt) BuildPeakSample(s, start, count, 1, nullptr, 0);
    if (s->si_Peak != nullptr) {
      const ValueSpan up = SpanAbove(s, start, count);
      BuildPeakSample(s->si_Peak, up.start, up.count, 1, nullptr, 0);
    }
    s->si_Flags3 &= ~kSiOverviewPending;
  }
  if (complete && IncompleteAnswer.load() != 0) {
    project->pi_Flags &= ~kPiOverviewInvalid;
    project->pi_StateFlags &= ~kPiStateOverviewScheduled;
  }
  IncompleteWarning = 0;
  AbortAllowed = 0;
}

bool IsOverviewTimeStale(const struct timespec& overviewTime, const struct timespec& dataTime) {
  // 2^32 x 100 ns, as the file-time arithmetic of the stored projects has it.
  constexpr int64_t kSlackNs = int64_t{4294967296} * 100;
  const int64_t o = int64_t{overviewTime.tv_sec} * 1000000000 + overviewTime.tv_nsec;
  const int64_t d = int64_t{dataTime.tv_sec} * 1000000000 + dataTime.tv_nsec;
  return o < d - kSlackNs;
}

int CheckGraphicFile(ProjektInfo* project, void* /*target*/, const std::string& path, int quiet) {
  if (project == nullptr) return 0;
  if (project->pi_StateFlags & kPiStateOverviewScheduled) return 0;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  struct timespec overview{};
  std::string projectFile = path, peakFile = path;
  SetProjektFileExtension(projectFile, project->pi_FileFlags);
  SetPeakFileExtension(peakFile, project->pi_FileFlags);
  if (!FileTime(projectFile, &overview) && !FileTime(peakFile, &overview)) return 0;
  struct timespec reference = overview;
  FileTime(ReplaceExtension(path, project->pi_SampleExt), &reference);
  const bool stale = (project->pi_Flags & kPiOverviewInvalid) || IsOverviewTimeStale(overview, reference);
  if (!stale) return 1;
  ProjectSettings& set = GetProjectSettings();
  const bool ask = !(project->pi_Flags & kPiOverviewInvalid) && project->pi_Length >= 2646001;
  if (quiet || IsQuietMode()) return (set.overviewAnswer & 0x10) ? 1 : 0;
  if (!set.neverAskOverview && ask && (set.overviewAnswer & 0x18) == 0) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "The graphic data for the project:\n \"%s\"\nis not up to date.\n\n"
                  "Should I rebuild the graphic information ?",
                  ReplaceExtension(path, project->pi_SampleExt).c_str());
    int showAgain = 1;
    const int yes = TwoReqTexts(text, "Rebuild Graphic", "&Ignore", &showAgain, 0);
    if (showAgain == 0) set.neverAskOverview = true;
    set.overviewAnswer = yes ? 0x8 : 0x10;
  }
  const bool rebuild = !(set.overviewAnswer & 0x10);
  if (!rebuild) return 1;
  ScheduleOverviewUpdate(project, first);
  QuickSaveHDProjekt(project);
  return 0;
}

}  // namespace rx
