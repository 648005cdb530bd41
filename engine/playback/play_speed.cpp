#include "engine/playback/play_speed.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/playback/output_units.h"

namespace rx {
namespace {

constexpr std::size_t kHistoryLimit = 10;
constexpr double kStanding = 0.001;

struct UnitEntry {
  AudioOutUnit* unit = nullptr;
  int64_t position = 0;  // frames sent since registration
  double speed = 1.0;
  int direction = 1;
  bool directionChanged = false;
  bool speedChanged = false;
};

struct Change {
  int64_t position;
  double speed;
};

class PlaySpeedControl {
 public:
  double Current() const { return current_.load(std::memory_order_relaxed); }

  int Set(double speed) {
    std::lock_guard lock(mutex_);
    target_ = speed;
    if (inUse_ == 0) {
      current_.store(speed, std::memory_order_relaxed);
      base_ = speed;
    }
    return 1;
  }

  int Register(AudioOutUnit* unit) {
    if (unit == nullptr) return 0;
    std::lock_guard lock(mutex_);
    if (slots_.empty()) slots_.resize(128);
    std::unique_ptr<UnitEntry>* free = nullptr;
    for (auto& slot : slots_) {
      if (slot && slot->unit == unit) return 1;
      if (!slot && free == nullptr) free = &slot;
    }
    if (free == nullptr) free = &slots_.emplace_back();
    auto entry = std::make_unique<UnitEntry>();
    entry->unit = unit;
    entry->speed = Current();
    entry->direction = Current() >= 0.0 ? 1 : -1;
    *free = std::move(entry);
    ++inUse_;
    return 1;
  }

  int Unregister(AudioOutUnit* unit) {
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_) {
      if (slot && slot->unit == unit) {
        slot.reset();
        if (--inUse_ == 0) ClearLocked();
        return 1;
      }
    }
    return 0;
  }

  template <typename Read>
  auto Query(const AudioOutUnit* unit, Read read, decltype(read(UnitEntry{})) none) {
    std::lock_guard lock(mutex_);
    const UnitEntry* e = Find(unit);
    return e != nullptr ? read(*e) : none;
  }

  double UnitSpeed(const AudioOutUnit* unit) {
    if (unit == nullptr) return 1.0;
    std::lock_guard lock(mutex_);
    const UnitEntry* e = Find(unit);
    return e != nullptr ? e->speed : Current();
  }

  int Advance(AudioOutUnit* unit) {
    std::lock_guard lock(mutex_);
    if (slots_.empty()) {
      current_.store(target_, std::memory_order_relaxed);
      return 0;
    }
    int64_t lowest = INT64_MAX, highest = INT64_MIN;
    UnitEntry* own = nullptr;
    for (auto& slot : slots_) {
      if (!slot) continue;
      lowest = std::min(lowest, slot->position);
      highest = std::max(highest, slot->position);
      if (slot->unit == unit) own = slot.get();
    }
    if (own == nullptr) return 0;

    // The most advanced unit takes a new target first; the others follow
    // when they reach the position it took it at.
    if (own->position == highest && target_ != Current()) {
      current_.store(target_, std::memory_order_relaxed);
      if (inUse_ < 2) {
        base_ = target_;
      } else {
        while (history_.size() > kHistoryLimit - 1) DropOldest();
        history_.push_back({highest, target_});
      }
    }

    double x = base_;
    for (std::size_t i = 0; i < history_.size();) {
      const Change c = history_[i];
      if (c.position > own->position) break;
      x = c.speed;
      if (c.position < lowest) {
        // No unit can need it any more.
        base_ = c.speed;
        history_.erase(i);
        continue;
      }
      ++i;
    }

    own->speedChanged = x != own->speed;
    own->directionChanged = false;
    if (x < 0.0 && own->direction == 1) {
      own->direction = -1;
      own->directionChanged = true;
    } else if (x > 0.0 && own->direction == -1) {
      own->direction = 1;
      own->directionChanged = true;
    }
    if (own->directionChanged || (own->speedChanged && std::fabs(x) < kStanding)) {
      unit->rendererFlags.fetch_or(kRenderDirectionChanged, std::memory_order_relaxed);
    }
    if (own->speedChanged && std::fabs(own->speed) < kStanding) {
      unit->rendererFlags.fetch_or(kRenderRestart, std::memory_order_relaxed);
    }
    own->speed = x;
    own->position += unit->framesPerBuffer;
    return 1;
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    target_ = 1.0;
    slots_.clear();
    inUse_ = 0;
    ClearLocked();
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

  void DropOldest() {
    base_ = history_[0].speed;
    history_.erase(0);
  }

  void ClearLocked() {
    slots_.clear();
    history_.clear();
    current_.store(target_, std::memory_order_relaxed);
    base_ = target_;
  }

  const UnitEntry* Find(const AudioOutUnit* unit) const {
    for (const auto& slot : slots_) {
      if (slot && slot->unit == unit) return slot.get();
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::atomic<double> current_{1.0};
  double target_ = 1.0;
  double base_ = 1.0;
  History history_;
  std::vector<std::unique_ptr<UnitEntry>> slots_;
  int inUse_ = 0;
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
  return Control().Query(unit, [](const UnitEntry& e) { return e.directionChanged ? 1 : 0; }, 0);
}
int GetUnitSpeedChanged(const AudioOutUnit* unit) {
  if (unit == nullptr) return 0;
  return Control().Query(unit, [](const UnitEntry& e) { return e.speedChanged ? 1 : 0; }, 0);
}
int AdvanceSpeedUnit(AudioOutUnit* unit) { return Control().Advance(unit); }
void ResetPlaySpeedControl() { Control().Reset(); }

}  // namespace rx
