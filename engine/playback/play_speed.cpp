#include "engine/playback/play_speed.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/playback/output_units.h"
#include "platform/base/published_record.h"
#include "platform/base/realtime_watch.h"

namespace rx {
namespace {

constexpr std::size_t kHistoryLimit = 10;
constexpr std::size_t kFirstSlots = 128;
constexpr double kStanding = 0.001;

// Made and freed by the user-interface thread; after that only the
// advancing thread writes it, and any thread may read it, so every field
// is a word of its own.
struct UnitEntry {
  AudioOutUnit* unit = nullptr;
  std::atomic<int64_t> position{0};  // frames sent since registration
  std::atomic<double> speed{1.0};
  std::atomic<int> direction{1};
  std::atomic<bool> directionChanged{false};
  std::atomic<bool> speedChanged{false};
};

// The registered units as one record that never changes once published: a
// registration publishes a new one, so that the playback thread reads the
// entries without a lock and never meets a vector being grown.
struct UnitTable {
  std::vector<UnitEntry*> slots;
  int inUse = 0;
};

struct Change {
  int64_t position;
  double speed;
};

using TableRead = rx::platform::PublishedRecord<UnitTable>::Read;

class PlaySpeedControl {
 public:
  PlaySpeedControl() = default;
  PlaySpeedControl(const PlaySpeedControl&) = delete;
  PlaySpeedControl& operator=(const PlaySpeedControl&) = delete;
  ~PlaySpeedControl() { FreeEntries(table_.Exchange(nullptr).get()); }

  double Current() const { return current_.load(std::memory_order_relaxed); }

  // Any thread (the scrub follower sets speeds on the playback thread).
  int Set(double speed) {
    target_.store(speed, std::memory_order_relaxed);
    const TableRead read(table_);
    if (!read) {
      current_.store(speed, std::memory_order_relaxed);
      RequestRestart(speed);
    }
    return 1;
  }

  // ---- user-interface thread: may allocate, free and wait for the readers ----
  int Register(AudioOutUnit* unit) {
    if (unit == nullptr) return 0;
    std::lock_guard lock(writers_);
    const UnitTable* old = table_.Latest();
    if (old != nullptr && Find(old, unit) != nullptr) return 1;
    auto next = std::make_unique<UnitTable>();
    if (old != nullptr) {
      *next = *old;
    } else {
      next->slots.assign(kFirstSlots, nullptr);
    }
    auto free = std::find(next->slots.begin(), next->slots.end(), nullptr);
    UnitEntry*& slot = free != next->slots.end() ? *free : next->slots.emplace_back(nullptr);
    auto entry = std::make_unique<UnitEntry>();
    entry->unit = unit;
    entry->speed.store(Current(), std::memory_order_relaxed);
    entry->direction.store(Current() >= 0.0 ? 1 : -1, std::memory_order_relaxed);
    slot = entry.release();
    ++next->inUse;
    (void)table_.Exchange(std::move(next));
    return 1;
  }

  int Unregister(AudioOutUnit* unit) {
    std::lock_guard lock(writers_);
    const UnitTable* old = table_.Latest();
    UnitEntry* gone = old != nullptr ? Find(old, unit) : nullptr;
    if (gone == nullptr) return 0;
    std::unique_ptr<UnitTable> next;
    if (old->inUse > 1) {
      next = std::make_unique<UnitTable>(*old);
      *std::find(next->slots.begin(), next->slots.end(), gone) = nullptr;
      --next->inUse;
    }
    const bool last = next == nullptr;
    (void)table_.Exchange(std::move(next));
    delete gone;  // no read holds the old table any more
    if (last) PutTargetInForce();
    return 1;
  }

  void Reset() {
    std::lock_guard lock(writers_);
    target_.store(1.0, std::memory_order_relaxed);
    FreeEntries(table_.Exchange(nullptr).get());
    PutTargetInForce();
  }

  // ---- any thread, without a lock ------------------------------------------------
  template <typename Read>
  auto Query(const AudioOutUnit* unit, Read read, decltype(read(UnitEntry{})) none) {
    const TableRead table(table_);
    const UnitEntry* e = table ? Find(table.get(), unit) : nullptr;
    return e != nullptr ? read(*e) : none;
  }

  double UnitSpeed(const AudioOutUnit* unit) {
    if (unit == nullptr) return 1.0;
    const TableRead table(table_);
    const UnitEntry* e = table ? Find(table.get(), unit) : nullptr;
    return e != nullptr ? e->speed.load(std::memory_order_relaxed) : Current();
  }

  // ---- the thread that returns a unit's buffers ----------------------------------
  int Advance(AudioOutUnit* unit) {
    AdvanceScope advancing(this);
    TakeRestart();
    const TableRead table(table_);
    const UnitTable* units = table.get();
    const double target = target_.load(std::memory_order_relaxed);
    if (units == nullptr) {
      current_.store(target, std::memory_order_relaxed);
      return 0;
    }
    int64_t lowest = INT64_MAX, highest = INT64_MIN;
    UnitEntry* own = nullptr;
    for (UnitEntry* slot : units->slots) {
      if (slot == nullptr) continue;
      const int64_t position = slot->position.load(std::memory_order_relaxed);
      lowest = std::min(lowest, position);
      highest = std::max(highest, position);
      if (slot->unit == unit) own = slot;
    }
    if (own == nullptr) return 0;
    const int64_t ownPosition = own->position.load(std::memory_order_relaxed);

    // The most advanced unit takes a new target first; the others follow
    // when they reach the position it took it at.
    if (ownPosition == highest && target != Current()) {
      current_.store(target, std::memory_order_relaxed);
      if (units->inUse < 2) {
        // A lone unit needs no history; what is left from when others
        // played would, walked below, put an older speed back over this one.
        base_ = target;
        history_.clear();
      } else {
        while (history_.size() > kHistoryLimit - 1) DropOldest();
        history_.push_back({highest, target});
      }
    }

    double x = base_;
    for (std::size_t i = 0; i < history_.size();) {
      const Change c = history_[i];
      if (c.position > ownPosition) break;
      x = c.speed;
      if (c.position < lowest) {
        // No unit can need it any more.
        base_ = c.speed;
        history_.erase(i);
        continue;
      }
      ++i;
    }

    const double was = own->speed.load(std::memory_order_relaxed);
    const bool speedChanged = x != was;
    bool directionChanged = false;
    const int direction = own->direction.load(std::memory_order_relaxed);
    if (x < 0.0 && direction == 1) {
      own->direction.store(-1, std::memory_order_relaxed);
      directionChanged = true;
    } else if (x > 0.0 && direction == -1) {
      own->direction.store(1, std::memory_order_relaxed);
      directionChanged = true;
    }
    own->speedChanged.store(speedChanged, std::memory_order_relaxed);
    own->directionChanged.store(directionChanged, std::memory_order_relaxed);
    if (directionChanged || (speedChanged && std::fabs(x) < kStanding)) {
      unit->rendererFlags.fetch_or(kRenderDirectionChanged, std::memory_order_relaxed);
    }
    if (speedChanged && std::fabs(was) < kStanding) {
      unit->rendererFlags.fetch_or(kRenderRestart, std::memory_order_relaxed);
    }
    own->speed.store(x, std::memory_order_relaxed);
    own->position.store(ownPosition + unit->framesPerBuffer, std::memory_order_relaxed);
    return 1;
  }

 private:
  // A fixed ring of changes, so the playback thread never allocates.
  class History {
   public:
    std::size_t size() const { return count_; }
    Change operator[](std::size_t i) const { return items_[i]; }
    void push_back(Change c) { items_[count_++] = c; }
    void erase(std::size_t i) {
      std::copy(items_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                items_.begin() + static_cast<std::ptrdiff_t>(count_), items_.begin() + static_cast<std::ptrdiff_t>(i));
      --count_;
    }
    void clear() { count_ = 0; }

   private:
    std::array<Change, kHistoryLimit + 1> items_{};
    std::size_t count_ = 0;
  };

  // The history and the base belong to the advancing thread. The program
  // advances every unit on the playback thread alone; a second thread that
  // advances at the same time (a test, a buffer handed back on the
  // user-interface thread) waits the few instructions of the first, and
  // says so.
  class AdvanceScope {
   public:
    explicit AdvanceScope(PlaySpeedControl* control) : control_(control) {
      if (!control_->advancing_.test_and_set(std::memory_order_acquire)) return;
      rx::platform::NoteLockWait();
      while (control_->advancing_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~AdvanceScope() { control_->advancing_.clear(std::memory_order_release); }
    AdvanceScope(const AdvanceScope&) = delete;
    AdvanceScope& operator=(const AdvanceScope&) = delete;

   private:
    PlaySpeedControl* control_;
  };

  // The entries of a table no read holds any more.
  static void FreeEntries(UnitTable* table) {
    if (table == nullptr) return;
    for (UnitEntry* e : table->slots) delete e;
  }
  static UnitEntry* Find(const UnitTable* table, const AudioOutUnit* unit) {
    for (UnitEntry* e : table->slots) {
      if (e != nullptr && e->unit == unit) return e;
    }
    return nullptr;
  }

  // With no unit left the target holds at once and the history goes.
  void PutTargetInForce() {
    const double target = target_.load(std::memory_order_relaxed);
    current_.store(target, std::memory_order_relaxed);
    RequestRestart(target);
  }
  // The history and base are the advancing thread's: it is asked to start
  // them afresh at its next advance.
  void RequestRestart(double base) {
    restartBase_.store(base, std::memory_order_relaxed);
    restartRequests_.fetch_add(1, std::memory_order_release);
  }
  void TakeRestart() {
    const uint64_t requests = restartRequests_.load(std::memory_order_acquire);
    if (requests == restartsTaken_) return;
    restartsTaken_ = requests;
    history_.clear();
    base_ = restartBase_.load(std::memory_order_relaxed);
  }

  void DropOldest() {
    base_ = history_[0].speed;
    history_.erase(0);
  }

  std::atomic<double> current_{1.0};
  std::atomic<double> target_{1.0};

  std::mutex writers_;  // registrations among themselves; never on the playback thread
  rx::platform::PublishedRecord<UnitTable> table_;

  std::atomic<uint64_t> restartRequests_{0};
  std::atomic<double> restartBase_{1.0};

  // The advancing thread's.
  std::atomic_flag advancing_;
  uint64_t restartsTaken_ = 0;
  double base_ = 1.0;
  History history_;
};

PlaySpeedControl& Control() {
  static PlaySpeedControl control;
  return control;
}

}  // namespace

double GetPlaySpeed() { return Control().Current(); }
namespace {
std::atomic<PlaySpeedListener> g_speedListener{nullptr};

int SetAndTell(double speed) {
  const int result = Control().Set(speed);
  if (PlaySpeedListener listener = g_speedListener.load()) listener(speed);
  return result;
}
}  // namespace

void SetPlaySpeedListener(PlaySpeedListener listener) { g_speedListener.store(listener); }
int SetPlaySpeed(double speed) {
  // Faster than the read buffers allow would read past them.
  return SetAndTell(std::clamp(speed, -static_cast<double>(kMaxPlaySpeed), static_cast<double>(kMaxPlaySpeed)));
}
int ReversePlaySpeed() { return SetAndTell(-Control().Current()); }
int RegisterSpeedUnit(AudioOutUnit* unit) { return Control().Register(unit); }
int UnregisterSpeedUnit(AudioOutUnit* unit) { return Control().Unregister(unit); }
double GetUnitSpeed(const AudioOutUnit* unit) { return Control().UnitSpeed(unit); }
int GetUnitDirectionChanged(const AudioOutUnit* unit) {
  if (unit == nullptr) return 0;
  return Control().Query(unit, [](const UnitEntry& e) { return e.directionChanged.load(std::memory_order_relaxed) ? 1 : 0; }, 0);
}
int GetUnitSpeedChanged(const AudioOutUnit* unit) {
  if (unit == nullptr) return 0;
  return Control().Query(unit, [](const UnitEntry& e) { return e.speedChanged.load(std::memory_order_relaxed) ? 1 : 0; }, 0);
}
int AdvanceSpeedUnit(AudioOutUnit* unit) { return Control().Advance(unit); }
void ResetPlaySpeedControl() { Control().Reset(); }

}  // namespace rx
