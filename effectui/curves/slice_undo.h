#pragma once
// The undo history of the spectral designer's window: up to ten copies of
// the spectral interval effect's records in use (id above 0, verbatim, in
// list order), each marked once it has been taken back. A new copy drops
// every copy taken back, so redo ends with the next change.
//
// User-interface thread only. Without an effect nothing is stored or
// restored, and every operation still answers true.
#include <cstdint>
#include <vector>

class CSpectrInt;

class SliceUndoHistory {
 public:
  static constexpr int kSnapshots = 10;
  bool Take(CSpectrInt* effect);
  bool Undo(CSpectrInt* effect);
  bool Redo(CSpectrInt* effect);
  [[nodiscard]] int Count() const { return static_cast<int>(snapshots_.size()); }
  [[nodiscard]] int UndoneCount() const;
  // A gesture that began asks for a copy before its first change.
  void SetPending(bool on) { pending_ = on; }
  [[nodiscard]] bool Pending() const { return pending_; }

 private:
  struct Snapshot {
    std::vector<uint8_t> records;  // whole records, one after the other
    int count = 0;
    bool undone = false;
  };
  static Snapshot Copy(CSpectrInt* effect);
  static void Restore(CSpectrInt* effect, const Snapshot& s);
  std::vector<Snapshot> snapshots_;  // oldest first
  bool pending_ = false;
};
