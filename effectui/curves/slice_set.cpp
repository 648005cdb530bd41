/*
 * Keeps time and frequency boxes in lists grouped by kind, and loads, selects, moves, resizes and
 * deletes them. Edits write a slice's corners, and UpdateSliceBox must follow, because hit tests
 * and overlap checks read the box. For a resize GrabHandle sets corner roles, DragCornersBy obeys
 * them and ClearRoles takes them away; a slice is drawn by BeginNewSlice, TrackNewSlice and
 * EndNewSlice in that order. MarkChanged and MarkDeleted record edits as bits in the slice, its
 * kind and source_, and pass over calculated slices.
 */
#include "effectui/curves/slice_set.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/restoration/repair_regions.h"

// Null means that the kind has had no slice yet; NewSlice makes the node when it is first needed.
SliceKind* SliceSet::FindKind(int kind) {
  for (SliceKind& k : kinds_)
    if (k.kind == kind) return &k;
  return nullptr;
}

double SliceSet::MaximumDuration(int kind) const {
  if (!IsKind(kind)) return 0.0;
  return maxDuration_[kind] > 0.0 ? maxDuration_[kind] : kMaximumDuration;
}

int SliceSet::Count() const {
  int n = 0;
  for (const SliceKind& k : kinds_) n += static_cast<int>(k.slices.size());
  return n;
}

// Puts a selected slice without corners at the front of its kind; the caller fills in corners and
// box. A positive id is taken as given, for loading and moving, and does not count in made_;
// otherwise a fresh id is drawn. Null for a kind that IsKind refuses.
Slice* SliceSet::NewSlice(int kind, int id) {
  if (!IsKind(kind)) return nullptr;
  SliceKind* node = FindKind(kind);
  if (node == nullptr) {
    kinds_.push_front(SliceKind{});
    node = &kinds_.front();
    node->kind = kind;
    maxDuration_[kind] = kMaximumDuration;
  }
  node->slices.push_front(Slice{});
  Slice& s = node->slices.front();
  s.flags = kSelected;
  s.intensity = intensity_;
  s.resolution = resolution_;
  if (id > 0) {
    s.id = id;
  } else {
    s.id = TakeId();
    ++made_;
  }
  return &s;
}

bool SliceSet::IdInUse(int id) const {
  // Records that were read but not shown as slices hold their ids too.
  if (std::find(recordIds_.begin(), recordIds_.end(), id) != recordIds_.end()) return true;
  for (const SliceKind& k : kinds_)
    for (const Slice& s : k.slices)
      if (s.id == id) return true;
  return false;
}

// Counts upwards while it can. The largest int is handed out apart, because counting past it would
// overflow; after that the lowest free id is searched for, so with 1, 2 and 4 in use the result is
// 3.
int SliceSet::TakeId() {
  if (nextId_ > 0 && nextId_ < std::numeric_limits<int>::max()) return nextId_++;
  if (nextId_ == std::numeric_limits<int>::max() && !IdInUse(nextId_)) {
    nextId_ = 0;  // the count is spent: from now on the gaps
    return std::numeric_limits<int>::max();
  }
  int id = 1;
  while (IdInUse(id)) ++id;  // the slice being made has id 0 still
  return id;
}

// Makes a copy under the same id in the other kind and erases the original. The pointer passed in
// is dead afterwards, so callers must go on with the result. Null leaves the original in place.
Slice* SliceSet::MoveSliceToKind(Slice* slice, int kind) {
  if (slice == nullptr || !IsKind(kind)) return nullptr;
  const Slice old = *slice;
  Slice* moved = NewSlice(kind, old.id);
  if (moved == nullptr) return nullptr;
  moved->cornerCount = old.cornerCount;
  std::copy(std::begin(old.corners), std::end(old.corners), std::begin(moved->corners));
  moved->box = old.box;
  moved->stored = old.stored;
  moved->intensity = old.intensity;
  moved->flags = old.flags;
  for (SliceKind& k : kinds_)
    for (auto it = k.slices.begin(); it != k.slices.end(); ++it)
      if (&*it == slice) {
        k.slices.erase(it);
        return moved;
      }
  return moved;
}

// Corners may lie in any order: (5, 200 Hz) and (3, 800 Hz) give start 3, end 5, top 800 and
// bottom 200. A single corner gives a box without size, and no corner leaves the old box.
void SliceSet::UpdateSliceBox(Slice* slice) {
  if (slice == nullptr || slice->cornerCount == 0) return;
  const SliceCorner& a = slice->corners[0];
  const SliceCorner& b = slice->cornerCount > 1 ? slice->corners[1] : a;
  slice->box.start = std::min(a.time, b.time);
  slice->box.end = std::max(a.time, b.time);
  slice->box.top = std::max(a.freq, b.freq);
  slice->box.bottom = std::min(a.freq, b.freq);
}

// The bounds belong to the slice here: a time of 5 hits a slice from 0 to 5. Deleted slices do not
// count.
bool SliceSet::TimeInOther(const Slice& slice, double time) const {
  for (const SliceKind& k : kinds_)
    for (const Slice& o : k.slices)
      if (&o != &slice && (o.flags & kDeleted) == 0 && time >= o.box.start && time <= o.box.end) return true;
  return false;
}

// Compares times alone and across all kinds, so two slices at the same time collide even in
// separate frequency bands. Touching is allowed: 0 to 5 and 5 to 8 do not overlap.
bool SliceSet::OverlapsOther(const Slice& slice) const {
  for (const SliceKind& k : kinds_)
    for (const Slice& o : k.slices)
      if (&o != &slice && (o.flags & kDeleted) == 0 && slice.box.start < o.box.end && o.box.start < slice.box.end)
        return true;
  return false;
}

// True also when the slice merely reaches into the margin at either end of the source or leaves
// its frequency band.
bool SliceSet::InMargin(const Slice& slice) const {
  return slice.box.start < source_.start + kMargin || slice.box.end > source_.end - kMargin ||
         slice.box.bottom < source_.lowHz || slice.box.top > source_.highHz;
}

bool SliceSet::AddSlice(const SliceBox& box, double offset, int kind) {
  // The probe is tested before a slice is made, so a refusal leaves the lists and the id count
  // untouched.
  Slice probe;
  probe.box = box;
  probe.box.start += offset;
  probe.box.end += offset;
  // The overlap test needs ordered times; the real slice gets its order from UpdateSliceBox.
  if (probe.box.end < probe.box.start) std::swap(probe.box.start, probe.box.end);
  bool made = false;
  if (!OverlapsOther(probe)) {
    if (Slice* s = NewSlice(kind, 0)) {
      s->corners[0] = {box.start + offset, box.top, 0};
      s->corners[1] = {box.end + offset, box.bottom, 0};
      s->cornerCount = 2;
      UpdateSliceBox(s);
      MarkChanged(s);
      made = true;
    }
  }
  // Sent on refusal as well.
  Notify(1, true);
  return made;
}

// Unlike AddSlice this tests no overlap and sends no Notify; both are left to the caller.
bool SliceSet::AddRangeSlice(double start, double end, float top, float bottom) {
  Slice* s = NewSlice(currentKind_, 0);
  if (s == nullptr) return false;
  s->corners[0] = {start, top, 0};
  s->corners[1] = {end, bottom, 0};
  s->cornerCount = 2;
  UpdateSliceBox(s);
  MarkChanged(s);
  return true;
}

// Adds slices for the usable records and sets up the id count. Slices already present stay, so a
// fresh load needs ClearSlices first. With ids 1, 2, 0 and 7 the leading run is 2, the largest id
// 7 and the next new id 8.
void SliceSet::LoadFromRecords(const uint8_t* records, int count, int recordBytes,
                               const std::function<int(int)>& kindOf) {
  nextId_ = 1;
  // Unusable input is treated as no records, so the counters are still reset and Notify still goes
  // out.
  if (records == nullptr || recordBytes < kSpectrIntRegionBytes) count = 0;
  // Moves record times to the source's times: with offsets of 100 and 40, a record from 10 to 20
  // lands at 70 to 80.
  const double shift = static_cast<double>(source_.offsetA - source_.offsetB);
  int largest = 0, leading = 0;
  bool leadingRun = true;
  recordIds_.clear();
  for (int i = 0; i < count; ++i) {
    const SpectrIntRegion r = ReadSpectrIntRegion(records + static_cast<size_t>(i) * recordBytes);
    if (r.id > 0) recordIds_.push_back(r.id);
    if (r.id <= 0) {
      leadingRun = false;
      continue;
    }
    if (leadingRun) ++leading;
    // Every record in use counts for the next id, also those not shown and
    // those after a free record: a new slice must never take a used id.
    largest = std::max(largest, r.id);
    // Frequencies no float holds (written by no dialog) would make a slice
    // over the whole height that no drag can mend: such a record is kept
    // as it is, never shown.
    const auto fits = [](double hz) { return std::fabs(hz) <= std::numeric_limits<float>::max(); };
    if (!fits(r.upperHz) || !fits(r.lowerHz)) continue;
    const double start = r.start + shift, end = r.end + shift;
    // Both ends must lie in the source. A record outside is skipped, but its id has been counted
    // above.
    if (start < source_.start || start > source_.end || end < source_.start || end > source_.end) continue;
    const int kind = kindOf ? kindOf(r.mode) : -1;
    Slice* s = NewSlice(kind, r.id);
    if (s == nullptr) continue;
    s->corners[0] = {start, static_cast<float>(r.upperHz), 0};
    s->corners[1] = {end, static_cast<float>(r.lowerHz), 0};
    s->cornerCount = 2;
    // NewSlice selects what it makes, which suits a drawn slice but not a loaded one.
    s->flags &= ~kSelected;
    // These flags must be set before MarkChanged below, which leaves calculated slices alone.
    if (r.calculated == kRecordBypassed) s->flags |= kBypass;
    else if (r.calculated != 0) s->flags |= kCalculated;
    if (r.sourceShown != 0 && (s->flags & kCalculated) == 0) s->flags |= kShowSource;
    s->intensity = r.strength;
    UpdateSliceBox(s);
    s->stored = s->box;
    MarkChanged(s);
  }
  // An id at the largest int leaves no count above it: new ids then fill
  // the gaps.
  nextId_ = largest < std::numeric_limits<int>::max() ? std::max(1, largest + 1) : 0;
  made_ = leading;
  Notify(1, false);
}

void SliceSet::ClearSlices() { kinds_.clear(); }

// Moves the slices of kinds 0 to 5 into the new kind and tells whether any moved. Each is taken
// from the front and put in at the front, so a list A, B, C arrives as C, B, A.
bool SliceSet::SetCurrentKind(int kind) {
  currentKind_ = kind;
  bool moved = false;
  for (int k = 0; k <= 5; ++k) {
    if (k == kind) continue;
    SliceKind* node = FindKind(k);
    if (node == nullptr) continue;
    while (!node->slices.empty()) {
      Slice* s = MoveSliceToKind(&node->slices.front(), kind);
      // A refused kind moves nothing, and without this exit the loop would not end.
      if (s == nullptr) break;
      UpdateSliceBox(s);
      MarkChanged(s);
      s->flags |= kHitMark;
      moved = true;
    }
  }
  if (moved) {
    ClearHitMarks();
    Notify(1, false);
  }
  return moved;
}

void SliceSet::SetIntensity(float intensity) {
  // Kept as well for slices made later, which NewSlice gives this value.
  intensity_ = intensity;
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      s.intensity = intensity;
      MarkChanged(&s);
    }
}

void SliceSet::SetResolution(int resolution) {
  resolution_ = resolution;
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      s.resolution = resolution;
      MarkChanged(&s);
    }
  Notify(1, false);
}

// A slice does not know its kind, so the lists are searched by address to set the kind's bit.
// Calculated slices are locked and stay unmarked.
void SliceSet::MarkChanged(Slice* slice) {
  if (slice == nullptr || (slice->flags & kCalculated) != 0) return;
  slice->flags |= kChanged;
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices)
      if (&s == slice) k.changes |= 1;
  source_.changes |= 1;
}

// The slice stays in its list with a flag, so loops over slices must test kDeleted themselves. The
// kind notes it as bit 2, source_ as bit 4.
void SliceSet::MarkDeleted(Slice* slice) {
  if (slice == nullptr || (slice->flags & kCalculated) != 0) return;
  slice->flags |= kDeleted;
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices)
      if (&s == slice) k.changes |= 2;
  source_.changes |= 4;
}

bool SliceSet::DeleteSelected(const std::function<void()>& snapshot) {
  // Called before any flag changes, so that it can capture the state before the deletion; it runs
  // even if nothing is then deleted.
  if (snapshot) snapshot();
  bool any = false;
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices)
      if ((s.flags & kSelected) != 0 && (s.flags & kCalculated) == 0 && (s.flags & kDeleted) == 0) {
        MarkDeleted(&s);
        any = true;
      }
  if (any) Notify(1, false);
  return any;
}

// Leaves at most one slice of the kind selected, the first marked one in the list, which is the
// newest where several are hit. Without a mark the kind loses its selection and the result is
// false.
bool SliceSet::SelectMarked(SliceKind* kind) {
  if (kind == nullptr) return false;
  for (Slice& s : kind->slices) s.flags &= ~kSelected;
  for (Slice& s : kind->slices)
    if ((s.flags & kHitMark) != 0) {
      s.flags = (s.flags & ~kHitMark) | kSelected;
      return true;
    }
  return false;
}

void SliceSet::ClearHitMarks() {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) s.flags &= ~kHitMark;
}

// Handles run round the box from the start and top corner: even numbers are corners, odd ones edge
// middles, and the opposite handle is 4 further on. The number wraps both ways, so -1 means 7.
void SliceSet::HandlePoint(const SliceBox& b, int handle, double* time, float* freq) {
  const double midTime = (b.start + b.end) * 0.5;
  const float midFreq = (b.top + b.bottom) * 0.5f;
  static constexpr int kTimeSide[8] = {0, 1, 2, 2, 2, 1, 0, 0};  // 0 start, 1 middle, 2 end
  static constexpr int kFreqSide[8] = {0, 0, 0, 1, 2, 2, 2, 1};  // 0 top, 1 middle, 2 bottom
  const int h = ((handle % 8) + 8) % 8;
  *time = kTimeSide[h] == 0 ? b.start : kTimeSide[h] == 1 ? midTime : b.end;
  *freq = kFreqSide[h] == 0 ? b.top : kFreqSide[h] == 1 ? midFreq : b.bottom;
}

namespace {

bool Holds(const SliceBox& b, double t, float f) { return t >= b.start && t <= b.end && f >= b.bottom && f <= b.top; }

}  // namespace

// Tells where the pointer box m meets the slice box b: 0 start edge, 1 top, 2 end, 3 bottom, 4 to
// 7 the corners from start and top onwards, 8 wholly inside, 9 no hit, -1 none of these. For b
// from 10 to 20 and 100 to 200 Hz, an m from 9 to 11 gives 0 at 140 to 150 Hz and 4 at 195 to 205
// Hz.
int SliceSet::HitCode(const SliceBox& m, const SliceBox& b) {
  if (m.end < b.start || m.start > b.end || m.top < b.bottom || m.bottom > b.top) return 9;
  int inside = 0;
  for (double t : {m.start, m.end})
    for (float f : {m.top, m.bottom}) inside += Holds(b, t, f) ? 1 : 0;
  if (inside == 4) return 8;
  if (inside == 0) return 9;
  static constexpr int kCornerHandles[4] = {0, 2, 6, 4};
  static constexpr int kCornerCodes[4] = {4, 5, 7, 6};
  // Corners come before edges, so that a pointer box just touching a corner resizes in both
  // directions.
  for (int i = 0; i < 4; ++i) {
    double t = 0.0;
    float f = 0.0f;
    HandlePoint(b, kCornerHandles[i], &t, &f);
    if (Holds(m, t, f)) return kCornerCodes[i];
  }
  if (m.bottom >= b.bottom && m.top <= b.top) {
    if (m.start < b.start && m.end > b.start) return 0;
    if (m.start < b.end && m.end > b.end) return 2;
  }
  if (m.start >= b.start && m.end <= b.end) {
    if (m.bottom < b.top && m.top > b.top) return 1;
    if (m.bottom < b.bottom && m.top > b.bottom) return 3;
  }
  return -1;
}

// Opposite edges share a cursor, and so do opposite corners, since they are dragged along the same
// line.
int SliceSet::CursorOfHitCode(int code) {
  switch (code) {
    case 1:
    case 3: return 12;
    case 4:
    case 6: return 14;
    case 5:
    case 7: return 15;
    case 8: return 16;
    case 0:
    case 2: return 13;
    default: return -1;
  }
}

// Rounds to the nearest power of two on a logarithmic scale: 1400 gives 1024 and 1500 gives 2048.
// The limit of 2 to the power 30 keeps the shift inside an int; zero and negative sizes give 0.
int RoundFftSize(int n) {
  if (n <= 0) return 0;
  const long e = std::lround(std::log2(static_cast<double>(n)));
  if (e < 0) return 0;
  return e > 30 ? (1 << 30) : (1 << e);
}

// Looks in each kind for the first slice with a corner or edge under m, selects it and prepares
// its corners for DragCornersBy. Corner 0 becomes the one that moves and corner 1 the fixed
// opposite one.
bool SliceSet::GrabHandle(const SliceBox& m) {
  bool found = false;
  for (SliceKind& k : kinds_) {
    int grabbed = -1;
    for (Slice& s : k.slices) {
      if ((s.flags & (kCalculated | kDeleted)) != 0) continue;
      const int code = HitCode(m, s.box);
      if (code == 9 || code == 8) continue;  // apart, or wholly inside
      int h = -1;
      for (int i = 0; i < 8 && h < 0; ++i) {
        // A corner counts when its point lies in m; an edge counts along its whole length, so it
        // goes by the hit code.
        if (i % 2 == 0) {
          double t = 0.0;
          float f = 0.0f;
          HandlePoint(s.box, i, &t, &f);
          if (Holds(m, t, f)) h = i;
        } else if ((i == 1 && code == 1) || (i == 3 && code == 2) || (i == 5 && code == 3) || (i == 7 && code == 0)) {
          h = i;
        }
      }
      if (h < 0) continue;
      grabbed = h;
      s.flags |= kHitMark;
      break;
    }
    if (grabbed < 0) continue;
    found = true;
    (void)SelectMarked(&k);
    // Every selected slice of the kind takes the same handle's roles.
    for (Slice& s : k.slices) {
      if ((s.flags & kSelected) == 0 || (s.flags & (kCalculated | kDeleted)) != 0 || s.cornerCount < 2) continue;
      const SliceBox b = s.box;
      int first = grabbed, second = (grabbed + 4) % 8, role = kRoleBoth;
      // An edge borrows the corner before it and limits the role to one axis: handle 3, the end
      // edge, moves corner 2 in time while corner 6 stays.
      if (grabbed % 2 == 1) {
        first = grabbed - 1;
        second = (grabbed + 3) % 8;
        role = grabbed == 3 || grabbed == 7 ? kRoleTime : kRoleFreq;
      }
      HandlePoint(b, first, &s.corners[0].time, &s.corners[0].freq);
      HandlePoint(b, second, &s.corners[1].time, &s.corners[1].freq);
      s.corners[0].roles = role;
      s.corners[1].roles = 0;
      UpdateSliceBox(&s);
    }
  }
  return found;
}

bool SliceSet::SelectAt(double time, float freq) {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices)
      if ((s.flags & kDeleted) == 0 && Holds(s.box, time, freq)) s.flags |= kHitMark;
  bool any = false;
  // SelectMarked stands first so that it runs for every kind; the other way round, a first hit
  // would skip the rest and leave their old selection.
  for (SliceKind& k : kinds_) any = SelectMarked(&k) || any;
  return any;
}

void SliceSet::DragBy(double dt, float df) {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      if ((s.flags & kSelected) == 0 || (s.flags & (kCalculated | kDeleted)) != 0) continue;
      // The copy brings corners and box back together when the move is refused. Each slice is
      // judged on its own, so some may move while others stay.
      const Slice before = s;
      for (int c = 0; c < s.cornerCount; ++c) {
        s.corners[c].time += dt;
        s.corners[c].freq += df;
      }
      UpdateSliceBox(&s);
      if (OverlapsOther(s) || InMargin(s)) {
        s = before;
        continue;
      }
      MarkChanged(&s);
    }
}

void SliceSet::DragCornersBy(double dt, float df) {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      if ((s.flags & kSelected) == 0 || (s.flags & (kCalculated | kDeleted)) != 0) continue;
      bool moved = false;
      for (int c = 0; c < s.cornerCount; ++c) {
        const int roles = s.corners[c].roles;
        // Corners without a role stay put, which keeps the opposite side of the box fixed.
        if ((roles & (kRoleBoth | kRoleTime | kRoleFreq)) == 0) continue;
        // Taken anew for each corner, so a refused corner does not undo one that was accepted
        // before it.
        const Slice before = s;
        if ((roles & (kRoleBoth | kRoleTime)) != 0) s.corners[c].time += dt;
        if ((roles & (kRoleBoth | kRoleFreq)) != 0) s.corners[c].freq += df;
        UpdateSliceBox(&s);
        if (BreaksRule(s, k.kind)) {
          s = before;
          continue;
        }
        moved = true;
      }
      if (moved) MarkChanged(&s);
    }
}

// Starts a slice without size at the pointer, unless the time belongs to another slice or the
// point lies in the margin. It is neither marked as changed nor announced yet; EndNewSlice does
// both.
bool SliceSet::BeginNewSlice(double time, float freq) {
  Slice probe;
  probe.box = {time, freq, time, freq};
  if (TimeInOther(probe, time) || InMargin(probe)) return false;
  Slice* s = NewSlice(currentKind_, 0);
  if (s == nullptr) return false;
  s->corners[0] = {time, freq, 0};
  // This corner follows the pointer until EndNewSlice takes the role away.
  s->corners[1] = {time, freq, kRoleFollow};
  s->cornerCount = 2;
  UpdateSliceBox(s);
  return true;
}

bool SliceSet::TrackNewSlice(double time, float freq) {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      if ((s.flags & kSelected) == 0) continue;
      for (int c = 0; c < s.cornerCount; ++c) {
        if ((s.corners[c].roles & kRoleFollow) == 0) continue;
        const Slice before = s;
        s.corners[c].time = time;
        s.corners[c].freq = freq;
        UpdateSliceBox(&s);
        // A forbidden position falls back to the last good one, and the result is still true
        // because a slice is being drawn.
        if (BreaksRule(s, k.kind)) s = before;
        return true;
      }
    }
  return false;
}

void SliceSet::EndNewSlice(bool keepSelection) {
  if (kinds_.empty()) return;
  SliceKind& k = kinds_.front();
  // Done before the loop, which selects the newly drawn slice again.
  if (!keepSelection)
    for (Slice& s : k.slices) s.flags &= ~kSelected;
  for (auto it = k.slices.begin(); it != k.slices.end();) {
    bool follows = false;
    for (int c = 0; c < it->cornerCount; ++c)
      if ((it->corners[c].roles & kRoleFollow) != 0) {
        it->corners[c].roles &= ~kRoleFollow;
        follows = true;
      }
    if (follows) {
      it->flags |= kSelected;
      MarkChanged(&*it);
      // A click without a drag leaves both corners equal, and such a slice is dropped. Erasing
      // gives the next position, so the step at the end of the loop is skipped.
      if (it->box.end == it->box.start || it->box.top == it->box.bottom) {
        it = k.slices.erase(it);
        continue;
      }
    }
    ++it;
  }
  Notify(0x101, false);
}

// Gives selected slices a new frequency span and keeps their times. Neither overlap nor margin is
// tested here.
void SliceSet::StretchSelected(float top, float bottom) {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      if ((s.flags & kSelected) == 0 || (s.flags & kCalculated) != 0 || s.cornerCount < 2) continue;
      s.corners[0].freq = top;
      s.corners[1].freq = bottom;
      UpdateSliceBox(&s);
      MarkChanged(&s);
    }
}

// Clears all corners, not just those in use. A role left behind would let the next DragCornersBy
// move that corner again.
void SliceSet::ClearRoles() {
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices)
      for (SliceCorner& c : s.corners) c.roles = 0;
}

// Selects what the box meets, touching included. With add false the rest is deselected, otherwise
// it keeps its state; the result tells whether any selection really changed.
bool SliceSet::SelectInBox(const SliceBox& b, bool add) {
  bool changed = false;
  for (SliceKind& k : kinds_)
    for (Slice& s : k.slices) {
      if ((s.flags & kDeleted) != 0) continue;
      const bool meets = s.box.start <= b.end && s.box.end >= b.start && s.box.bottom <= b.top && s.box.top >= b.bottom;
      const int was = s.flags & kSelected;
      if (meets) s.flags |= kSelected;
      else if (!add) s.flags &= ~kSelected;
      changed = changed || (s.flags & kSelected) != was;
    }
  return changed;
}
