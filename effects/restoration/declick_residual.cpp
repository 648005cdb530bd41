/*
 * Produces the residual that the click count reads: the untouched samples of a block minus the
 * same samples after declicking. Two sources give it in the same form. One feeds float blocks
 * straight to the declick library through an owner object; the other renders the block through an
 * effect chain into a temporary project and reads the result back. Both return a callable that
 * runs later, so the projects, sample and chain handed to the rendered one must outlive it.
 * AnalyzeProject makes the temporary project and closes it.
 */
#include "effects/restoration/declick_residual.h"

#include <algorithm>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/sample_value_readers.h"
#include "effects/services/offline_object_render.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/import_diskspace.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "platform/declick/dscr.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace {

// Eight bytes are one stereo frame of two 4-byte floats.
constexpr int32_t kBlockFrames = kDscrBlockBytes / 8;
constexpr float kScale = 32768.0f;

// Serves the block's frames as the library's stereo float blocks, with
// the material that follows as look-ahead (silence past its end).
class ResidualOwner : public CDeclickDecrackBase {
 public:
  // Keeps only a reference, so the stereo vector must outlive the owner.
  ResidualOwner(const std::vector<float>& stereo) : stereo_(stereo), block_(kBlockFrames * 2) {}
  uint8_t* GetInputBlock(int32_t bytes, uint32_t) override {
    // The position moves on by the whole request even past the end, so later calls give silence.
    // The returned pointer is good until the next call, which refills the same buffer.
    const size_t values = static_cast<size_t>(bytes) / 4;
    block_.assign(values, 0.0f);
    for (size_t i = 0; i < values && next_ + i < stereo_.size(); ++i) block_[i] = stereo_[next_ + i];
    next_ += values;
    return reinterpret_cast<uint8_t*>(block_.data());
  }

 private:
  const std::vector<float>& stereo_;
  std::vector<float> block_;
  size_t next_ = 0;
};

}  // namespace

ResidualBlockSource MakeDeclickResidualSource(std::function<bool(int64_t, int32_t, float*)> frames, int channels,
                                              int64_t length, float amount) {
  return [frames = std::move(frames), channels, length, amount](int64_t start, int32_t n, float* const* residual) {
    if (!frames || channels < 1 || channels > 2 || n <= 0) return false;
    // The block and the look-ahead the library needs to finish its end.
    const int64_t ahead = std::min<int64_t>(kDscrLatencyBytes / 8, std::max<int64_t>(0, length - start - n));
    const int64_t total = n + ahead;
    std::vector<float> read(static_cast<size_t>(total) * channels);
    if (!frames(start, static_cast<int32_t>(total), read.data())) return false;
    std::vector<float> stereo(static_cast<size_t>(total) * 2);
    // A mono source fills both library channels with its one channel. The division brings 16-bit
    // values to the float range: 16384 becomes 0.5.
    for (int64_t f = 0; f < total; ++f)
      for (int c = 0; c < 2; ++c)
        stereo[static_cast<size_t>(f * 2 + c)] = read[static_cast<size_t>(f * channels + std::min(c, channels - 1))] / kScale;
    ResidualOwner owner(stereo);
    if (AcquireDscrInstance(&owner) != 0 || GetDscrSlot(&owner) < 0) {
      (void)ReleaseDscrInstance(&owner);
      return false;
    }
    // The library writes whole blocks, so the last one can run up to kBlockFrames - 1 frames past
    // n; the extra block gives it room.
    std::vector<float> out(static_cast<size_t>(n + kBlockFrames) * 2, 0.0f);
    bool ok = true;
    for (int64_t at = 0; at < n && ok; at += kBlockFrames)
      ok = ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data() + at * 2), kDscrBlockBytes, amount, 0) == 0;
    // The release stands first in the expression, so that a failed block cannot skip it and keep
    // the instance taken.
    ok = ReleaseDscrInstance(&owner) == 0 && ok;
    if (!ok) return false;
    for (int64_t f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        residual[c][f] = (stereo[static_cast<size_t>(f * 2 + c)] - out[static_cast<size_t>(f * 2 + c)]) * kScale;
    return true;
  };
}

namespace {

// Quiet mode for the making of a project nobody sees: no questions.
class QuietRun {
 public:
  // The old state is read before the flag is set, so a run nested in another quiet one leaves
  // quiet mode on.
  QuietRun() : was_(rx::IsQuietMode()) { rx::SetRuntimeFlag(rx::kRuntimeQuiet, true); }
  ~QuietRun() { rx::SetRuntimeFlag(rx::kRuntimeQuiet, was_); }
  QuietRun(const QuietRun&) = delete;
  QuietRun& operator=(const QuietRun&) = delete;

 private:
  bool was_;
};

}  // namespace

AnalyzeProject::AnalyzeProject(rx::ProjektInfo* source, rx::SampleInfo* sample) {
  if (source == nullptr || sample == nullptr) return;
  const bool stereo = sample->si_Channels == 2;
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = kCleaningBlockFrames;
  r.bits = sample->si_Bits;
  r.rate = source->pi_Rate;
  r.flags = rx::kSiDisk | rx::kSiWaveFile | (stereo ? rx::kSiStereo : rx::kSiMono);
  r.channels = stereo ? 2 : 1;
  r.tempo = source->pi_Tempo;
  r.ticksPerQuarter = source->pi_TicksPerQuarter;
  r.folder = rx::GetTempFolder();
  if (!r.folder.empty() && r.folder.back() != '/') r.folder += '/';
  r.name = "Analyze";
  r.show = 0;
  {
    QuietRun quiet;
    project_ = rx::SendNewProjectCommand(&r);
    rx::GlobalNewProjekt = nullptr;
    rx::GlobalNewProjektResult = nullptr;
  }
  if (project_ == nullptr) return;
  rx::MarkProjektFilesTemporary(project_);
  if (rx::CheckDiskSpaceForProjekt(r.folder, rx::RequestDiskBytes(nullptr, r), 0) != rx::kSpaceGoOn) {
    rx::CloseProjektAndFiles(project_);
    project_ = nullptr;
  }
}

AnalyzeProject::~AnalyzeProject() {
  if (project_ != nullptr) rx::CloseProjektAndFiles(project_);
}

ResidualBlockSource MakeRenderedResidualSource(rx::ProjektInfo* source, rx::SampleInfo* sample, int channels,
                                               rx::ProjektInfo* analyze, CAudioEffect* chain) {
  // The material of each block as 16-bit scaled values, interleaved.
  const auto readSource = SampleFrameReader(sample, channels);
  return [=](int64_t start, int32_t n, float* const* residual) {
    // The limit on n is the length AnalyzeProject gives its project; a longer block would not fit.
    if (source == nullptr || sample == nullptr || analyze == nullptr || chain == nullptr || channels < 1 ||
        channels > 2 || n <= 0 || n > kCleaningBlockFrames)
      return false;
    rx::SampleInfo* result = rx::ListFirstAs<rx::SampleInfo>(&analyze->pi_Samples);
    if (result == nullptr) return false;
    analyze->pi_RangeInfo.ri_Left = 0;
    analyze->pi_RangeInfo.ri_Right = n;
    // The library takes float blocks only: the block renders in float
    // whatever the program's processing format. A render the user stopped
    // holds only part of the block.
    const bool wasFloat = ProgramProcessesInFloat();
    SetProgramProcessesInFloat(true);
    const int rendered = rx::effects::RenderRangeThroughChain(analyze, source, chain, start, start + n, 0, 1.0);
    // Put back before the result is tested, so that a failed or stopped render cannot leave the
    // whole program processing in float.
    SetProgramProcessesInFloat(wasFloat);
    if (!rendered || rx::ProcessRunFlag.load() == 0) return false;
    std::vector<float> before(static_cast<size_t>(n) * channels), after(static_cast<size_t>(n) * channels);
    // The source is read from `start` but the render from 0, as every block is rendered to the
    // beginning of the temporary project.
    if (!readSource(start, n, before.data()) || !SampleFrameReader(result, channels)(0, n, after.data()))
      return false;
    for (int32_t f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        residual[c][f] = before[static_cast<size_t>(f * channels + c)] - after[static_cast<size_t>(f * channels + c)];
    return true;
  };
}
