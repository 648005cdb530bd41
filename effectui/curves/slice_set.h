#pragma once
// The slices of the spectral designer's window: rectangles in time and
// frequency, grouped by processing kind, each spanned by two corner points.
// They mirror the records of an audio object's spectral interval effect;
// the window edits them with the mouse, the owner writes them to the
// records. Two slices never overlap in time, whatever their kinds; a slice
// keeps a margin inside the loaded audio and a kind's maximum length.
//
// User-interface thread only. Plain data: the window owns the set.
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

struct SliceCorner {
  double time = 0.0;
  float freq = 0.0f;
  // Role while a gesture runs: 1 follows the mouse while a new slice is
  // drawn, 2 moves in time and frequency, 4 in time only, 8 in frequency only.
  int roles = 0;
};

struct SliceBox {
  double start = 0.0;
  float top = 0.0f;
  double end = 0.0;
  float bottom = 0.0f;
};

struct Slice {
  SliceBox box;     // always the smallest box holding both corners
  SliceBox stored;  // as last written to the effect record
  int flags = 0;
  float intensity = 1.0f;
  int id = 0;
  int resolution = 512;
  SliceCorner corners[2];
  int cornerCount = 0;
};

struct SliceKind {
  int kind = 0;
  int changes = 0;  // 1 a slice changed, 2 a slice was deleted
  std::list<Slice> slices;
};

// The part of the loaded audio the slices live in and its change flags.
struct SliceSourceRange {
  double start = 0.0, end = 0.0;
  int changes = 0;  // 1 slices changed, 4 a slice deleted
  // A record position p lies at time p + offsetA - offsetB.
  int64_t offsetA = 0, offsetB = 0;
  // The frequencies a slice stays within.
  float lowHz = -3.0e38f, highHz = 3.0e38f;
};

class SliceSet {
 public:
  static constexpr int kSelected = 1, kHitMark = 2, kChanged = 4, kCalculated = 8, kBypass = 0x20,
                       kShowSource = 0x40, kDeleted = 0x80;
  static constexpr int kRoleFollow = 1, kRoleBoth = 2, kRoleTime = 4, kRoleFreq = 8;
  static constexpr double kMargin = 4000.0, kMaximumDuration = 114176.0;
  // The kinds a slice can have, in the order of the kind-wise walks.
  static constexpr int kKinds[7] = {0, 1, 2, 3, 4, 5, 7};
  [[nodiscard]] static bool IsKind(int kind) { return (kind >= 0 && kind <= 5) || kind == 7; }

  // Change notification to the window's owner: code, sent (true) or posted.
  using NotifyHook = std::function<void(int code, bool send)>;
  void SetNotify(NotifyHook hook) { notify_ = std::move(hook); }

  SliceSourceRange& Source() { return source_; }
  [[nodiscard]] const SliceSourceRange& Source() const { return source_; }
  [[nodiscard]] const std::list<SliceKind>& Kinds() const { return kinds_; }
  std::list<SliceKind>& MutableKinds() { return kinds_; }
  [[nodiscard]] SliceKind* FindKind(int kind);
  [[nodiscard]] double MaximumDuration(int kind) const;
  [[nodiscard]] int CurrentKind() const { return currentKind_; }
  [[nodiscard]] float CurrentIntensity() const { return intensity_; }
  [[nodiscard]] int CurrentResolution() const { return resolution_; }
  // The id the next new slice takes from the count (0: the count is spent
  // and new slices take the smallest free ids).
  [[nodiscard]] int NextId() const { return nextId_; }
  [[nodiscard]] int SlicesMade() const { return made_; }
  [[nodiscard]] int Count() const;

  // A slice at the front of its kind's list (the kind made on first use),
  // selected, with the current intensity and resolution; id > 0 is taken,
  // else the next id. Null for a kind the window does not know.
  Slice* NewSlice(int kind, int id);
  // The slice under the same id in another kind (taking the current
  // resolution); the old one goes. Null when the kind is unknown.
  Slice* MoveSliceToKind(Slice* slice, int kind);
  static void UpdateSliceBox(Slice* slice);
  // A slice from a box (times shifted by offset) unless it overlaps one in
  // time; notifies (sent) either way. Whether one was made.
  bool AddSlice(const SliceBox& box, double offset, int kind);
  // A slice of the current kind from start to end over top..bottom, without
  // the overlap test.
  bool AddRangeSlice(double start, double end, float top, float bottom);
  // The effect's records (each `recordBytes` long) as slices; `kindOf`
  // maps a record's processing kind to a slice kind (-1: none).
  void LoadFromRecords(const uint8_t* records, int count, int recordBytes, const std::function<int(int)>& kindOf);
  void ClearSlices();
  // Every slice of kinds 0-5 other than `kind` moves to it; kind 7 keeps
  // its own. Whether one moved.
  bool SetCurrentKind(int kind);
  void SetIntensity(float intensity);
  void SetResolution(int resolution);
  void MarkChanged(Slice* slice);
  void MarkDeleted(Slice* slice);
  // Marks every selected, not calculated slice deleted; whether there was
  // one. `snapshot` runs first.
  bool DeleteSelected(const std::function<void()>& snapshot);
  // The first slice of the kind carrying the hit mark becomes its only
  // selected one.
  bool SelectMarked(SliceKind* kind);
  void ClearHitMarks();

  // ---- The mouse gestures in values (the window converts its pixels).
  // A press over a handle of a slice that the mouse box straddles: the
  // slice is selected and its corners take the handle's roles, as do those
  // of the other selected slices of its kind. Whether a handle was found.
  bool GrabHandle(const SliceBox& mouse);
  // A press: the slice holding the point becomes the only selected one.
  bool SelectAt(double time, float freq);
  // Moves every selected, not calculated slice by the difference; one that
  // would overlap another or leave the margin stays where it was.
  void DragBy(double dt, float df);
  // Moves the corners with roles by the difference (time, frequency or
  // both); a corner whose move breaks a rule stays.
  void DragCornersBy(double dt, float df);
  // A new slice of the current kind at a point; false (and none) when the
  // point lies inside another slice's time or in the margin.
  bool BeginNewSlice(double time, float freq);
  // The corner that follows the mouse goes to the point, unless that
  // breaks a rule. Whether one was found.
  bool TrackNewSlice(double time, float freq);
  // The gesture ends: the new slice selected and marked changed (the
  // others deselected unless `keepSelection`); a slice without duration
  // or frequency span goes.
  void EndNewSlice(bool keepSelection);
  // Stretches the selected slices over top..bottom.
  void StretchSelected(float top, float bottom);
  // Roles end with the gesture.
  void ClearRoles();
  // The selected slices meeting a box (time, frequency); the selection is
  // replaced unless `add`. Whether it changed.
  bool SelectInBox(const SliceBox& box, bool add);

  // Rules every completed edit keeps.
  [[nodiscard]] bool OverlapsOther(const Slice& slice) const;
  // The margin of the source's time range, or outside its frequencies.
  [[nodiscard]] bool InMargin(const Slice& slice) const;
  [[nodiscard]] bool TooLong(const Slice& slice, int kind) const { return slice.box.end - slice.box.start > MaximumDuration(kind); }
  [[nodiscard]] bool TimeInOther(const Slice& slice, double time) const;
  [[nodiscard]] bool BreaksRule(const Slice& slice, int kind) const {
    return OverlapsOther(slice) || InMargin(slice) || TooLong(slice, kind);
  }

  // The handles of a box clockwise from the top left (0 top-left, 2
  // top-right, 4 bottom-right, 6 bottom-left, odd numbers the middles).
  static void HandlePoint(const SliceBox& box, int handle, double* time, float* freq);
  // How a mouse box meets a slice box: 9 apart (or no mouse corner
  // inside), 8 wholly inside, 4/5/7/6 over handle 0/2/6/4, 0/2 across the
  // start/end time, 1/3 across the top/bottom, -1 otherwise.
  static int HitCode(const SliceBox& mouse, const SliceBox& box);
  // The cursor of a hit code in the curve window's table; -1 leaves it to
  // the curve window.
  static int CursorOfHitCode(int code);

 private:
  // The next id, counted up; once the count has passed the largest id an
  // int holds, the smallest id that no slice and no loaded record has.
  int TakeId();
  [[nodiscard]] bool IdInUse(int id) const;
  std::vector<int> recordIds_;  // ids of the records at the last load
  void Notify(int code, bool send) const {
    if (notify_) notify_(code, send);
  }
  std::list<SliceKind> kinds_;
  SliceSourceRange source_;
  double maxDuration_[8] = {};
  int currentKind_ = 0;
  float intensity_ = 1.0f;
  int resolution_ = 512;
  int nextId_ = 1, made_ = 0;
  NotifyHook notify_;
};

// The rounding of a requested FFT size: 2 to the power of round(log2 n);
// 0 when that is below 1 (n not positive).
[[nodiscard]] int RoundFftSize(int n);
