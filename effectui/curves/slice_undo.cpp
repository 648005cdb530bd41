/*
 * Steps an effect's records back and forth by swapping whole lists. Take stores the list before a
 * change, while Undo and Redo overwrite the live records through Restore and shift the undone
 * marks. The marked copies form one run at the newest end, and its last entry is the list as it
 * stood before the first undo.
 */
#include "effectui/curves/slice_undo.h"

#include <algorithm>
#include <cstring>

#include "effects/enhancers/fft_designer_effect.h"
#include "effects/restoration/repair_regions.h"

int SliceUndoHistory::UndoneCount() const {
  return static_cast<int>(std::count_if(snapshots_.begin(), snapshots_.end(), [](const Snapshot& s) { return s.undone; }));
}

SliceUndoHistory::Snapshot SliceUndoHistory::Copy(CSpectrInt* effect) {
  Snapshot s;
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  if (list.records == nullptr || list.recordBytes < kSpectrIntRegionBytes) return s;
  const size_t bytes = static_cast<size_t>(list.recordBytes);
  for (int32_t i = 0; i < list.count; ++i) {
    const uint8_t* r = list.records + static_cast<size_t>(i) * bytes;
    // Free slots are skipped, so a restored list is packed towards the front.
    if (ReadSpectrIntRegion(r).id <= 0) continue;
    s.records.insert(s.records.end(), r, r + bytes);
    ++s.count;
  }
  return s;
}

void SliceUndoHistory::Restore(CSpectrInt* effect, const Snapshot& s) {
  SpectrIntContainer list = GetSpectrIntContainer(effect);
  if (list.count != s.count) {
    (void)ResizeSpectrIntContainer(effect, s.count - list.count);
    // The resize result is ignored, so pointer and count are read afresh; the count may still
    // differ from the snapshot's.
    list = GetSpectrIntContainer(effect);
  }
  if (list.records == nullptr || list.recordBytes < kSpectrIntRegionBytes) return;
  const size_t bytes = static_cast<size_t>(list.recordBytes);
  for (int32_t i = 0; i < list.count; ++i) {
    uint8_t* r = list.records + static_cast<size_t>(i) * bytes;
    // Id 0 marks a slot free, so records beyond those copied below do not survive the restore.
    SpectrIntRegion free = ReadSpectrIntRegion(r);
    free.id = 0;
    WriteSpectrIntRegion(r, free);
  }
  const size_t snapshotBytes = s.count > 0 ? s.records.size() / static_cast<size_t>(s.count) : bytes;
  const int n = std::min(s.count, list.count);
  for (int i = 0; i < n; ++i)
    std::memcpy(list.records + static_cast<size_t>(i) * bytes, s.records.data() + static_cast<size_t>(i) * snapshotBytes,
                std::min(bytes, snapshotBytes));
}

bool SliceUndoHistory::Take(CSpectrInt* effect) {
  pending_ = false;
  if (effect == nullptr) return true;
  // Dropped before the size check, so copies already taken back never push out an older usable
  // one.
  std::erase_if(snapshots_, [](const Snapshot& s) { return s.undone; });
  if (static_cast<int>(snapshots_.size()) >= kSnapshots) snapshots_.erase(snapshots_.begin());
  snapshots_.push_back(Copy(effect));
  return true;
}

bool SliceUndoHistory::Undo(CSpectrInt* effect) {
  if (effect == nullptr) return true;
  if (UndoneCount() == 0) {
    // The list as it is now, so that a redo can come back to it.
    if (static_cast<int>(snapshots_.size()) >= kSnapshots) snapshots_.erase(snapshots_.begin());
    snapshots_.push_back(Copy(effect));
    snapshots_.back().undone = true;
  }
  // With copies A, B and live list C, the first undo restores B and leaves A, B*, C* (* undone);
  // the second restores A.
  for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it) {
    if (it->undone) continue;
    Restore(effect, *it);
    it->undone = true;
    break;
  }
  return true;
}

bool SliceUndoHistory::Redo(CSpectrInt* effect) {
  if (effect == nullptr) return true;
  for (size_t i = 0; i < snapshots_.size(); ++i) {
    if (!snapshots_[i].undone) continue;
    // From A*, B*, C* a redo restores B and unmarks A. The last copy has no successor and stays
    // marked, so the next undo adds no duplicate of it.
    if (i + 1 < snapshots_.size()) {
      Restore(effect, snapshots_[i + 1]);
      snapshots_[i].undone = false;
    }
    break;
  }
  return true;
}
