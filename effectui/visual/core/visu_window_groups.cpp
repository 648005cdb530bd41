// The group side of VisuWindowList: its windows, their numbers and
// activation, the tick, the stored slots and the choice of source.
#include <algorithm>

#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effects/compute/playback_visualisation.h"

namespace rx {

bool VisuWindowList::CanAddWindow() const {
  return groupId_ == kVisuGroupPlayback || WindowCount() < kVisuMaxRecordWindows;
}

void VisuWindowList::GroupFlags(int32_t& flags) const {
  // The low three bits carry the group and the tall meter flag, so stale ones are cleared before
  // the group sets its own.
  flags &= ~7;
  if (groupId_ == kVisuGroupPlayback) flags |= kVisModePlayback;
  // Bit 0 is the tall meter flag of the defaults: a record group with no analyser registered yet
  // asks for the tall rectangle.
  if (groupId_ == kVisuGroupRecord) flags |= kVisModeRecord | (RegisteredCount() == 0 ? 1 : 0);
}

// Returns the first kind of the preference list that no window shows yet. With an FFT 1 and a peak
// window open that is the phase scope; once all seven are shown it is the first slot's kind again.
int32_t VisuWindowList::PickDefaultKind(int32_t slotOneKind) const {
  if (windows_.empty()) return slotOneKind;
  for (const int32_t kind : {kVisuFft1, kVisuPeak, kVisuPhase, kVisuOsci, kVisuFft2, kVisuCorr, kVisuDir})
    if (std::none_of(windows_.begin(), windows_.end(), [&](const VisuGroupWindow* w) { return w->Kind() == kind; }))
      return kind;
  return slotOneKind;
}

VisuGroupWindow* VisuWindowList::CreateWindow(const VisuSettings* settings, int32_t, bool show, int32_t slotOneKind,
                                              const std::string& profile) {
  if (!factory_) return nullptr;
  VisuSettings initial;
  if (settings != nullptr) {
    initial = *settings;
  } else {
    int32_t flags = 0;
    GroupFlags(flags);
    (void)SetVisualisationDefaults(initial, PickDefaultKind(slotOneKind), flags, profile, GroupLetter());
  }
  std::unique_ptr<VisuGroupWindow> window = factory_(*this, initial);
  if (window == nullptr) {
    // No window was added, but Renumber still rebuilds the captions and runs the change callback.
    Renumber();
    return nullptr;
  }
  if (!InitWindow(window.get(), true, show)) {
    // Never added: only an analyser it may have registered goes with it.
    if (window->Registration() != 0) (void)Unregister(window->Registration());
    return nullptr;
  }
  // Ownership leaves the unique pointer here. The list holds a plain pointer, and RemoveWindow
  // later queues it for PurgeDeferred to delete.
  return window.release();
}

// Serves new windows and those whose analyser must be made again. It does not remove an old
// analyser, so callers that set a window up again unregister it first.
bool VisuWindowList::InitWindow(VisuGroupWindow* window, bool create, bool show) {
  if (window == nullptr) return false;
  const int32_t kind = window->Kind();
  // Must come before the table is indexed with the kind.
  if (!VisuKindHasAnalyser(kind)) return false;
  uint32_t mode = kVisuKinds[kind].readMode;
  int32_t frames = kVisuKinds[kind].framesPerRead;
  int32_t channels = 2;
  if (kind == kVisuPeak) {
    // The peak meter takes its block size from the ring, so the ring must have a size first. A
    // capacity of 44100 gives blocks of 4410 frames.
    if (RingCapacity() < 1) (void)SetRingFormat(44100, std::max(RingChannels(), 2));
    frames = RingCapacity() / 10;
    channels = RingChannels();
  } else if (kind == kVisuFft1 || kind == kVisuFft2) {
    frames = window->Settings().fftSize;
    // For the FFT kinds the channel argument carries the number of bands.
    channels = window->Settings().analyzerBands;
  }
  // The last step that can fail, and it stands before AddWindow: a false return means this call
  // did not put the window in the list, so CreateWindow may destroy it.
  if (!window->CreateAnalyzer(mode, frames, channels)) return false;
  (void)AddWindow(window);
  // A window set up again is usually in the list already; AddWindow then refuses it and renumbers
  // nothing, so the caption is rebuilt here.
  if (create)
    window->ShowDialog(show);
  else
    window->RebuildCaption();
  return true;
}

bool VisuWindowList::ChangeKind(VisuGroupWindow* window, int32_t kind, const std::string& profile) {
  if (window == nullptr || window->Kind() == kind) return false;
  int32_t flags = 0;
  GroupFlags(flags);
  if (!SetVisualisationDefaults(window->Settings(), kind, flags, profile, GroupLetter())) return false;
  // The old analyser goes before InitWindow makes one for the new kind, and the zero marks that
  // none is registered in between.
  if (window->Registration() != 0) {
    (void)Unregister(window->Registration());
    window->SetRegistration(0);
  }
  return InitWindow(window, false, true);
}

bool VisuWindowList::AddWindow(VisuGroupWindow* window) {
  if (window == nullptr || std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return false;
  windows_.push_back(window);
  Renumber();
  return true;
}

// The window is queued, not deleted, because code further up the call chain may still be using it.
// An empty list also frees the ring, so the next window needs a ring format again.
bool VisuWindowList::RemoveWindow(VisuGroupWindow* window) {
  const auto it = std::find(windows_.begin(), windows_.end(), window);
  const bool found = it != windows_.end();
  if (found) {
    windows_.erase(it);
    window->SetNumber(0);
    deferred_.push_back(window);
  }
  if (windows_.empty()) FreeRing();
  Renumber();
  return found;
}

// Takes the pointer out of the queue and the list without deleting it, so neither PurgeDeferred
// nor a later tick will touch the window.
void VisuWindowList::Forget(VisuGroupWindow* window) {
  const auto gone = std::remove(deferred_.begin(), deferred_.end(), window);
  deferred_.erase(gone, deferred_.end());
  const auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return;
  windows_.erase(it);
  if (windows_.empty()) FreeRing();
  Renumber();
}

// Numbers follow the list order from 1 without gaps: when the first of three windows goes, the old
// 2 and 3 become 1 and 2.
void VisuWindowList::Renumber() {
  for (size_t i = 0; i < windows_.size(); ++i) {
    windows_[i]->SetNumber(static_cast<int32_t>(i) + 1);
    windows_[i]->RebuildCaption();
  }
  if (changed_) changed_(*this, 0);
}

void VisuWindowList::PurgeDeferred() {
  std::vector<VisuGroupWindow*> gone;
  // The queue is emptied before the first delete, so a destructor that calls back into Forget or
  // RemoveWindow changes the fresh queue and not the one being walked.
  gone.swap(deferred_);
  for (VisuGroupWindow* w : gone) delete w;
}

bool VisuWindowList::Tick() {
  if (windows_.empty()) return false;
  // Queued windows are deleted before the pass, not during it.
  PurgeDeferred();
  // The writers never size the ring: a block that found it mis-sized asked
  // for the size, which is made here, between two passes of the windows.
  if (ApplyPendingFormat()) OnChannelsChanged();
  const bool captions = captionRefresh_.load(std::memory_order_acquire);
  // Counts by index and reads the size anew each turn, as an Update that adds or removes a window
  // would invalidate an iterator.
  for (size_t i = 0; i < windows_.size(); ++i) {
    VisuGroupWindow* w = windows_[i];
    if (captions) w->RebuildCaption();
    w->Update();
  }
  if (captions) captionRefresh_.store(false, std::memory_order_release);
  return true;
}

// The stamp works both ways: only windows above the value passed in are considered, and the
// winner's stamp is passed back. Starting from 0, a window whose stamp is 0 is not found; on a tie
// the earlier one stands.
VisuGroupWindow* VisuWindowList::MostRecentWindow(uint64_t& stamp) {
  PurgeDeferred();
  VisuGroupWindow* best = nullptr;
  for (VisuGroupWindow* w : windows_) {
    if (w->Stamp() > stamp) {
      stamp = w->Stamp();
      best = w;
    }
  }
  return best;
}

VisuGroupWindow* VisuWindowList::WindowByNumber(int32_t number) {
  PurgeDeferred();
  return number >= 1 && number <= WindowCount() ? windows_[static_cast<size_t>(number - 1)] : nullptr;
}

int32_t VisuWindowList::CountOfKind(int32_t kind) const {
  // Kind -1 counts registered analysers, not the windows in the list.
  if (kind == -1) return RegisteredCount();
  return static_cast<int32_t>(
      std::count_if(windows_.begin(), windows_.end(), [&](const VisuGroupWindow* w) { return w->Kind() == kind; }));
}

void VisuWindowList::CloseWindowsOfKind(int32_t kind, bool all) {
  // Closing may take windows out of the list, so the loop walks a copy.
  const std::vector<VisuGroupWindow*> snapshot = windows_;
  for (VisuGroupWindow* w : snapshot) {
    if (w->Kind() != kind) continue;
    w->SetClosing(true);
    w->RequestClose();
    if (!all) break;
  }
}

VisuGroupWindow* VisuWindowList::FirstWindowUnlessKind(int32_t kind) {
  VisuGroupWindow* first = windows_.empty() ? nullptr : windows_.front();
  return first != nullptr && first->Kind() != kind ? first : nullptr;
}

int32_t VisuWindowList::ResetAllWindows(bool clear, bool skipSpectrogramme, bool resetHold) {
  PurgeDeferred();
  for (VisuGroupWindow* w : windows_) {
    if (skipSpectrogramme && w->Kind() == kVisuFft2) continue;
    w->ResetDisplay(clear, resetHold);
    w->RebuildCaption();
    w->Redraw();
  }
  return WindowCount();
}

void VisuWindowList::OnChannelsChanged() {
  PurgeDeferred();
  const std::vector<VisuGroupWindow*> snapshot = windows_;
  for (VisuGroupWindow* w : snapshot) {
    // Windows that already show the ring's channel count are left alone, so their picture is not
    // lost.
    if (w->DisplayChannels() == RingChannels()) continue;
    if (w->Kind() == kVisuPhase) {
      w->ResetDisplay(true, false);
    } else if (w->Kind() == kVisuPeak) {
      // The meter's analyser was made for the old channel count, so it is dropped and InitWindow
      // makes one from the ring's present format. The layout follows last, since it depends on the
      // new channels.
      if (w->Registration() != 0) {
        (void)Unregister(w->Registration());
        w->SetRegistration(0);
      }
      (void)InitWindow(w, false, true);
      w->Relayout();
    }
  }
}

// Bit 0 of a slot's flags marks a window to reopen. With two windows and ten slots, the first two
// slots are replaced and the other eight lose only that bit, keeping their settings.
void VisuWindowList::StoreWindows(VisuSettings* slots, int32_t count) {
  if (slots == nullptr) return;
  for (int32_t n = 1; n <= count; ++n) {
    VisuSettings& slot = slots[n - 1];
    VisuGroupWindow* w = n <= WindowCount() ? windows_[static_cast<size_t>(n - 1)] : nullptr;
    if (w != nullptr && w->Owner() == nullptr) {
      // An embedded window is never reopened on its own.
      w->TakePlacement();
      w->Settings().flags |= 1;
      slot = w->Settings();
    } else {
      slot.flags &= ~1;
    }
  }
}

int32_t VisuWindowList::OpenWindows(const VisuSettings* slots, int32_t count, bool openDefault, int32_t channels,
                                    const void* owner, int32_t rate, const std::string& profile) {
  if (rate <= 0) rate = 44100;
  // Done before any window is created, so that InitWindow does not fall back on its own fixed
  // size. A rate of 48000 asks for 96000.
  if (RingCapacity() == 0) (void)SetRingFormat(rate * 2, channels);
  for (int32_t n = 1; slots != nullptr && n <= count; ++n) {
    // Opens only the slots StoreWindows marked with bit 0.
    if ((slots[n - 1].flags & 1) == 0) continue;
    VisuGroupWindow* w = CreateWindow(&slots[n - 1], 44100, true);
    if (w == nullptr) continue;
    if (groupId_ == kVisuGroupRecord) w->SetOwner(owner);
    w->Redraw();
  }
  // The default window appears only if no analyser is registered after the slots. It takes the
  // first slot's kind even when that slot was not marked open; -1 leads to the plain sections of
  // the profile.
  if (RegisteredCount() == 0 && openDefault) {
    const int32_t slotOneKind = slots != nullptr && count > 0 ? slots[0].type : -1;
    if (VisuGroupWindow* w = CreateWindow(nullptr, 44100, true, slotOneKind, profile);
        w != nullptr && groupId_ == kVisuGroupRecord)
      w->SetOwner(owner);
  }
  const int32_t n = RegisteredCount();
  if (n >= 1 && !windows_.empty()) windows_.front()->Redraw();
  if (changed_) changed_(*this, 1);
  return n;
}

int32_t VisuWindowList::CloseAllWindows() {
  int32_t closed = 0;
  // The count is bounded, so the loop ends even if closing one window opens another.
  for (; closed < kVisuMaxClosedWindows && !windows_.empty(); ++closed) {
    // Most recent first; a window never activated is closed as well.
    uint64_t stamp = 0;
    VisuGroupWindow* w = nullptr;
    for (VisuGroupWindow* candidate : windows_)
      if (w == nullptr || candidate->Stamp() > stamp) {
        w = candidate;
        stamp = candidate->Stamp();
      }
    w->SetClosing(true);
    w->RequestClose();
    // A window whose dialog did not take it out leaves all the same.
    if (std::find(windows_.begin(), windows_.end(), w) != windows_.end()) {
      if (w->Registration() != 0) {
        (void)Unregister(w->Registration());
        w->SetRegistration(0);
      }
      (void)RemoveWindow(w);
    }
  }
  if (changed_) changed_(*this, 0);
  return closed;
}

void VisuWindowList::SetOwnerOfWindows(const void* owner) {
  const int32_t last = groupId_ == kVisuGroupPlayback ? kPlaybackVisSlots : kRecordVisSlots;
  for (int32_t n = 1; n <= last && n <= WindowCount(); ++n) windows_[static_cast<size_t>(n - 1)]->SetOwner(owner);
}

const void* VisuWindowList::OwnerOfFirstWindow() const {
  return windows_.empty() ? nullptr : windows_.front()->Owner();
}

void VisuWindowList::SelectBus(int32_t bus) {
  // Choosing the same bus again does nothing unless a track is selected, which this call must
  // replace.
  if (bus == bus_ && sourceTrack_ < 0) return;
  bus_ = bus;
  sourceTrack_ = -1;
  sourceProject_ = nullptr;
  // Without a bus the playback group also drops the track source. The ring and the windows are
  // then reset, so that samples of the old source are not drawn as the new one's.
  if (groupId_ == kVisuGroupPlayback && bus < 0) SetVisualisationSource(-1);
  (void)ResetRing();
  (void)ResetAllWindows(true, false, false);
}

bool VisuWindowList::SelectProjectSource(const void* project, int32_t index, bool force) {
  bool changed = force;
  // A track and a bus exclude each other: this drops the bus, as SelectBus drops the track.
  if (bus_ != -1) {
    bus_ = -1;
    changed = true;
  }
  if (index != sourceTrack_) {
    sourceTrack_ = index;
    changed = true;
  }
  if (project != sourceProject_) {
    sourceProject_ = project;
    changed = true;
  }
  // An unchanged choice keeps the ring and the pictures, unless the caller forces the reset.
  if (!changed) return false;
  if (groupId_ == kVisuGroupPlayback) SetVisualisationSource(index);
  (void)ResetRing();
  (void)ResetAllWindows(true, false, false);
  return true;
}

int32_t VisuWindowList::GetSourceFor(const void* project) const {
  // An index belongs to the project it was chosen for; another project, or none, gets -1.
  return project != nullptr && project == sourceProject_ ? sourceTrack_ : -1;
}

VisuGroupWindow* MostRecentOfGroups(VisuWindowList& playback, VisuWindowList& record, int which, uint64_t* stamp) {
  uint64_t a = 0, b = 0;
  VisuGroupWindow* pw = playback.MostRecentWindow(a);
  VisuGroupWindow* rw = record.MostRecentWindow(b);
  VisuGroupWindow* taken = nullptr;
  uint64_t at = 0;
  // With -1 the higher stamp wins and a tie goes to the record group: 5 against 3 takes playback,
  // 4 against 4 takes record. A number other than -1, 1 and 2 yields null and stamp 0.
  if (which == 1 || (which == -1 && b < a)) {
    taken = pw;
    at = a;
  } else if (which == 2 || which == -1) {
    taken = rw;
    at = b;
  }
  if (stamp != nullptr) *stamp = at;
  return taken;
}

bool ResetVisualisationWindows(VisuWindowList& playback, VisuWindowList& record, bool clear, bool onlyOne,
                               bool keepSpectrogramme, bool resetHold) {
  // The most recent window also decides the group, so the other group's windows stay as they are.
  VisuGroupWindow* w = MostRecentOfGroups(playback, record, -1);
  if (w == nullptr) return false;
  if (onlyOne)
    w->ResetDisplay(clear, resetHold);
  else
    (void)w->Group().ResetAllWindows(clear, keepSpectrogramme, resetHold);
  return true;
}

void ResetRecordVisualisation(VisuWindowList& record, bool clear, bool onlyMostRecent) {
  if (onlyMostRecent) {
    uint64_t stamp = 0;
    if (VisuGroupWindow* w = record.MostRecentWindow(stamp); w != nullptr) {
      w->ResetDisplay(clear, false);
      w->Redraw();
    }
    return;
  }
  // The bound counts analysers while the lookup counts windows, so a number past the list comes
  // back null and is skipped.
  for (int32_t n = 1; n <= record.RegisteredCount(); ++n) {
    if (VisuGroupWindow* w = record.WindowByNumber(n); w != nullptr) {
      w->ResetDisplay(clear, false);
      w->Redraw();
    }
  }
}

bool StoreMostRecentAsKindDefault(VisuWindowList& playback, VisuWindowList& record, const std::string& profile) {
  VisuGroupWindow* w = MostRecentOfGroups(playback, record, -1);
  if (w == nullptr) return false;
  // The placement is taken first so that the saved rectangle is the current one. Without a
  // reference the full record goes into the sections of its kind and group, where
  // SetVisualisationDefaults finds it for the next window.
  w->TakePlacement();
  SaveVisuSettings(w->Settings(), nullptr, VisSlot{}, profile, w->Group().GroupLetter(), 0);
  w->Redraw();
  return true;
}

bool KeepRectInArea(VisuRect& rect, const VisuRect& area) {
  const VisuRect before = rect;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Moves the rectangle only when less than 20 units would remain inside, and keeps its size. In
  // an area from 0 to 1920, a window from 1910 to 2110 goes to 1720 to 1920, while one from 1890
  // stays.
  if (rect.right < area.left + 20) {
    rect.left = area.left;
    rect.right = rect.left + w;
  } else if (area.right - 20 < rect.left) {
    rect.right = area.right;
    rect.left = rect.right - w;
  }
  // The vertical position is corrected on its own by the same rule, so a window may move along one
  // axis or both.
  if (rect.bottom < area.top + 20) {
    rect.top = area.top;
    rect.bottom = rect.top + h;
  } else if (area.bottom - 20 < rect.top) {
    rect.bottom = area.bottom;
    rect.top = rect.bottom - h;
  }
  return rect.left != before.left || rect.top != before.top || rect.right != before.right ||
         rect.bottom != before.bottom;
}

}  // namespace rx
