#include "engine/edit/edit_put_back.h"

#include <memory>
#include <string>

#include "engine/core/lists.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/services/edit_copyrange.h"

namespace rx {

namespace {

constexpr int kTextCutting = 21303;  // "Cutting..."

std::vector<SampleInfo*> Tracks(const ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

// Every track at `frames`; the sizes are changed only where they differ.
bool SizesAre(ProjektInfo* p, int64_t frames) {
  bool same = true;
  for (SampleInfo* s : Tracks(p)) same = same && s->si_Size == frames * waveedit::Channels(s);
  if (same) return true;
  RestoreSampleSizes(p, frames);
  for (SampleInfo* s : Tracks(p)) {
    if (s->si_Size != frames * waveedit::Channels(s)) return false;
  }
  return true;
}

struct Removal {
  ProjektInfo* project;
  ProjektInfo* copy;
  int64_t start, length, oldLength;
  std::vector<int64_t> moved;  // values still to move back, per track
  std::vector<bool> filled;    // the removed frames are back
};

// The tail moved towards the start: position start + k holds the value of
// start + length + k for k below the moved count. Moving those back from
// the end never overwrites one not yet moved, so a stop part way leaves
// the same picture with a smaller count. The removed frames come from the
// copy only after the move back, which reads where they go.
bool RunRemoval(Removal& r) {
  ProjektInfo* p = r.project;
  // A failed shrink may have cut some tracks short: the end comes back
  // from the moved values.
  if (!SizesAre(p, r.oldLength)) return false;
  p->pi_Length = r.oldLength;
  const auto tracks = Tracks(p), saved = Tracks(r.copy);
  if (saved.size() < tracks.size()) return false;
  bool ok = true;
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (r.filled[i]) continue;
    SampleInfo* t = tracks[i];
    const int c = waveedit::Channels(t);
    if (r.moved[i] > 0) {
      int64_t done = 0;
      const bool through = CopySampleRangeCounted(t, t, (r.start + r.length) * c, r.start * c, r.moved[i],
                                                  kTextCutting, kCopyThroughCache, &done) != 0;
      r.moved[i] = through ? 0 : r.moved[i] - done;
      if (!through) {
        ok = false;
        continue;
      }
    }
    if (CopySampleRange(t, saved[i], r.start * c, 0, r.length * c, kTextCutting, kCopyThroughCache) == 0) {
      ok = false;
      continue;
    }
    r.filled[i] = true;
  }
  return ok;
}

struct Insertion {
  ProjektInfo* project;
  int64_t at, length, oldLength;
  std::vector<int64_t> first;  // per track, the first value of the run still to move back
  std::vector<int64_t> left;   // and how many are left
};

// The tail moved towards the end, the last values of its run first: moving
// them back towards the start from the first one never overwrites one not
// yet moved. The tracks shrink only once every value is back, as the
// shrink would cut off those still behind the old end.
bool RunInsertion(Insertion& r) {
  ProjektInfo* p = r.project;
  const auto tracks = Tracks(p);
  bool ok = true;
  for (size_t i = 0; i < tracks.size() && i < r.left.size(); ++i) {
    if (r.left[i] <= 0) continue;
    SampleInfo* t = tracks[i];
    const int c = waveedit::Channels(t);
    int64_t done = 0;
    const bool through = CopySampleRangeCounted(t, t, r.at * c + r.first[i], (r.at + r.length) * c + r.first[i],
                                                r.left[i], kTextCutting, kCopyThroughCache, &done) != 0;
    r.first[i] += through ? r.left[i] : done;
    r.left[i] = through ? 0 : r.left[i] - done;
    ok = through && ok;
  }
  if (!ok || !SizesAre(p, r.oldLength)) return false;
  p->pi_Length = r.oldLength;
  return true;
}

}  // namespace

PutBack RemovalPutBack(ProjektInfo* project, ProjektInfo* copy, int64_t start, int64_t length,
                       int64_t oldLength, std::vector<int64_t> moved) {
  if (project == nullptr || copy == nullptr) return nullptr;
  const size_t n = moved.size();
  auto r = std::make_shared<Removal>(Removal{project, copy, start, length, oldLength, std::move(moved),
                                             std::vector<bool>(n, false)});
  return [r] { return RunRemoval(*r); };
}

PutBack InsertionPutBack(ProjektInfo* project, int64_t at, int64_t length, int64_t oldLength,
                         std::vector<int64_t> moved) {
  if (project == nullptr) return nullptr;
  auto r = std::make_shared<Insertion>(Insertion{project, at, length, oldLength, {}, {}});
  const auto tracks = Tracks(project);
  for (size_t i = 0; i < tracks.size() && i < moved.size(); ++i) {
    const int64_t run = (oldLength - at) * waveedit::Channels(tracks[i]);
    r->first.push_back(run - moved[i]);
    r->left.push_back(moved[i]);
  }
  return [r] { return RunInsertion(*r); };
}

PutBack WholePutBack(ProjektInfo* project, ProjektInfo* copy) {
  if (project == nullptr || copy == nullptr) return nullptr;
  return [project, copy] {
    const auto tracks = Tracks(project), saved = Tracks(copy);
    bool ok = saved.size() >= tracks.size();
    for (size_t i = 0; ok && i < tracks.size(); ++i) {
      const int c = waveedit::Channels(tracks[i]);
      ok = CopySampleRange(tracks[i], saved[i], 0, 0, project->pi_Length * c, kTextCutting, kCopyThroughCache) != 0;
    }
    return ok;
  };
}

int EndFailedEdit(ProjektInfo* project, RangeEditStep* step, int kind, const PutBack& putBack, int64_t from,
                  const char* doneText) {
  bool whole = false;
  {
    waveedit::TakeBack back;
    whole = putBack && putBack();
  }
  if (whole) {
    if (step != nullptr) step->Discard();
    if (doneText != nullptr) waveedit::Message(0, doneText);
    return 0;
  }
  if (putBack) {
    const bool kept = step != nullptr ? step->KeepPutBack(project, kind, putBack)
                                      : RangeEditStep().KeepPutBack(project, kind, putBack);
    if (kept) {
      waveedit::Message(0, kRestoreFailedText);
      return 0;
    }
  }
  if (step != nullptr) step->Discard();
  waveedit::Message(0, NotPutBackText(from).c_str());
  return 0;
}

}  // namespace rx
