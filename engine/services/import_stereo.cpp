/*
 * Joins two mono wave projects by checking both, creating a stereo project through the new-project
 * command, then copying the samples block by block and interleaving them. The checks come first,
 * so a refused pair leaves no new project behind. ProcessRunFlag is shared state that can stop the
 * copy between blocks; a stopped or failed copy closes the new project and returns null.
 */
#include "engine/services/import_stereo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

bool IsMonoWave(ProjektInfo* p) {
  SampleInfo* s = GetProjektSample(p, 0);
  return p != nullptr && p->pi_Kind == kProjektWave && p->pi_Mode == 1 && s != nullptr &&
         !(s->si_Flags & kSiStereo);
}

}  // namespace

ProjektInfo* MergeMonoToStereo(ProjektInfo* left, ProjektInfo* right, int64_t leftStart,
                              int64_t rightStart, int64_t length) {
  if (!IsMonoWave(left) || !IsMonoWave(right)) {
    ShowMessageText("Only two mono projects can be joined into a stereo project.", 0);
    return nullptr;
  }
  SampleInfo* l = GetProjektSample(left, 0);
  SampleInfo* r = GetProjektSample(right, 0);
  if (l->si_Bits != r->si_Bits || l->si_Width != r->si_Width) {
    ShowMessageText("The two projects differ in bit resolution.", 0);
    return nullptr;
  }
  // Both spans must fit whole, as nothing is clamped: start 100 with length 50 needs at least 150
  // frames in that sample.
  if (leftStart < 0 || rightStart < 0 || length <= 0 || leftStart + length > l->si_Size ||
      rightStart + length > r->si_Size) {
    return nullptr;
  }
  NewProjectRequest req;
  req.kind = kProjektWave;
  req.length = length;
  req.bits = l->si_Bits;
  req.channels = 1;  // one interleaved pair
  req.rate = left->pi_Rate;
  req.tempo = 120.0;
  req.ticksPerQuarter = 384;
  req.show = 1;
  const bool ram = (l->si_Flags & kSiRam) != 0;
  req.flags = ram ? (kSiRam | kSiStereo) : (kSiDisk | kSiWaveFile | kSiStereo);
  std::string base = left->pi_Name;
  // Only the last extension is cut: for a disk project "take.01.wav" gives "take.01_stereo.wav".
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  std::string name = base + "_stereo" + (ram ? ".rap" : ".wav");
  req.folder = left->pi_Folder;
  MakeUniqueProjektName(nullptr, name, req.folder, ram ? ".rap" : ".wav", !ram);
  // Set after the call above, so that a name changed there is the one requested.
  req.name = name;
  ProjektInfo* p = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) {
    ShowMessageText("A new project cannot be opened.", 0);
    return nullptr;
  }
  SampleInfo* t = GetProjektSample(p, 0);
  const int w = l->si_Width;
  constexpr int64_t kFrames = 65536;
  std::vector<uint8_t> a(static_cast<size_t>(kFrames * w)), b(a.size()), out(a.size() * 2);
  FreeAllPagesForProjekt(p);
  // Clears a stop left from an earlier run, which would end the loop before its first block.
  ProcessRunFlag.store(1);
  bool ok = t != nullptr;
  for (int64_t i = 0; ok && i < length && ProcessRunFlag.load() != 0; i += kFrames) {
    const int64_t n = std::min(kFrames, length - i);
    ok = ReadSampleValues(l, (leftStart + i) * w, a.data(), n * w) &&
         ReadSampleValues(r, (rightStart + i) * w, b.data(), n * w);
    if (!ok) break;
    for (int64_t k = 0; k < n; ++k) {
      // With 2-byte samples, frame 3 puts its left value at byte 12 and its right value at byte
      // 14.
      std::memcpy(&out[static_cast<size_t>(2 * k * w)], &a[static_cast<size_t>(k * w)], static_cast<size_t>(w));
      std::memcpy(&out[static_cast<size_t>((2 * k + 1) * w)], &b[static_cast<size_t>(k * w)],
                  static_cast<size_t>(w));
    }
    ok = WriteSampleValues(t, 2 * i * w, out.data(), 2 * n * w);
  }
  // The flag is read again because a stop leaves the loop with ok still true.
  if (!ok || ProcessRunFlag.load() == 0) {
    // Its files hold nothing of the user's yet.
    MarkProjektFilesTemporary(p);
    CloseProjektAndFiles(p);
    return nullptr;
  }
  FreeAllPagesForProjekt(p);
  // Peaks describe the finished samples, so this follows the last write.
  BuildAllPeaks(p, 0, length);
  p->pi_ChangeCount = ram ? 1 : 0;
  return p;
}

}  // namespace rx
