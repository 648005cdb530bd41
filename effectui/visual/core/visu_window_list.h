#pragma once
// One analyser window group (playback or record): the sample ring the
// audio threads fill and the windows' analysers read, the analysers'
// registrations with their read positions, and the channel names.
//
// The ring holds 32-bit floats, interleaved, addressed by absolute frame
// index since the last reset (W frames written so far). A reader of the
// playback group takes the frames that end where the playback clock says
// the sound is audible, so meters move with what is heard, not with what
// was rendered ahead.
//
// Threads: Write runs on the audio threads (playback, record worker) and
// never allocates, frees or waits: a block that finds the ring busy, or
// sized for another block length or channel count, is dropped and counted,
// and the size it needs is noted for the user-interface thread, which
// sizes the ring (ApplyPendingFormat, from the group's tick). Everything
// else is the user-interface thread's.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_analyzer.h"
#include "effectui/visual/core/visu_group_window.h"

namespace rx {

inline constexpr int32_t kVisuGroupPlayback = 1;
inline constexpr int32_t kVisuGroupRecord = 2;
inline constexpr int32_t kVisuMinRingFrames = 131072;
inline constexpr int32_t kVisuMaxOverlap = 75;
inline constexpr int32_t kVisuMaxRecordWindows = 5;
// CloseAllWindows gives up after this many windows.
inline constexpr int32_t kVisuMaxClosedWindows = 1001;

// Sample formats of a written block.
inline constexpr int32_t kVisuFormatSilence = -1;
inline constexpr int32_t kVisuFormatInt16 = 0;
inline constexpr int32_t kVisuFormatInt24 = 4;  // packed, 3 bytes little-endian
inline constexpr int32_t kVisuFormatInt32 = 5;
inline constexpr int32_t kVisuFormatFloat = 16;

struct VisuRegistration {
  int64_t readIndex = 0;  // absolute frame index of the next frame to read
  int32_t overlap = 0;    // percent, streaming reads
  std::unique_ptr<VisuAnalyzer> analyzer;
  uint32_t id = 0;
  uint32_t resetSeen = 0;  // the ring reset the analyser was last reset for
};

class VisuWindowList {
 public:
  explicit VisuWindowList(int32_t groupId);
  ~VisuWindowList();
  VisuWindowList(const VisuWindowList&) = delete;
  VisuWindowList& operator=(const VisuWindowList&) = delete;

  [[nodiscard]] int32_t GroupId() const { return groupId_; }
  [[nodiscard]] char GroupLetter() const;

  // ---- Audio threads ----

  // Converts a block to floats and appends it. Formats kVisuFormat...;
  // a negative one writes silence. The ring's capacity follows the block
  // length: blockFrames x 8, at least kVisuMinRingFrames. Frames written
  // (silence: samples written), 0 when the block was refused or dropped; an
  // unknown format stores nothing and answers 0.
  int32_t Write(bool restart, bool silence, const void* samples, int32_t format, int32_t channels,
                int32_t blockFrames, int32_t offset, int32_t frames, int32_t clockOffset, int64_t position);
  // Blocks dropped because the ring was busy or had to be sized first.
  [[nodiscard]] uint64_t DroppedBlocks() const { return dropped_.load(std::memory_order_relaxed); }
  // Whether an analyser is registered (the feeds write nothing without).
  [[nodiscard]] bool HasAnalyser() const { return registered_.load(std::memory_order_acquire) > 0; }
  // A feed's wish that reads follow the write position (blocks of the
  // record path) or the playback clock (blocks of the mix); the next
  // written block makes it so, resetting the ring when it changes.
  void RequestFreeRunning(bool flag) { wantFreeRunning_.store(flag, std::memory_order_release); }
  // Play start: the first block with a negative position forces a restart.
  void MarkFirstFeed() { firstFeed_.store(true, std::memory_order_release); }

  // ---- User-interface thread ----

  // Sizes the ring (frames >= 0) and resets it: its size in bytes.
  int64_t SetRingFormat(int32_t frames, int32_t channels);
  // The size a writer asked for, when it differs: true when the ring was
  // sized (the channel names follow a channel change).
  bool ApplyPendingFormat();
  void FreeRing();
  // True when a ring exists.
  bool ResetRing();
  // Copies up to `frames` frames for the analyser's registration:
  // interleaved floats, destinationChannels per frame. Frames copied.
  [[nodiscard]] int32_t Read(VisuAnalyzer* analyzer, float* destination, int32_t destinationChannels,
                             int32_t frames);
  void MoveReadPosition(int64_t delta, VisuRegistration& registration);
  // The read position, and putting it back where a short read began (the
  // frames are read again at the next tick) unless the ring was reset
  // since `resetsBefore` (Resets()).
  [[nodiscard]] int64_t ReadIndex(const VisuRegistration& registration) const;
  void PutReadIndexBack(VisuRegistration& registration, int64_t index, uint32_t resetsBefore);
  [[nodiscard]] uint32_t Resets() const;
  // The new id; 0 when the analyser is already registered or null. The
  // group owns the analyser until Unregister hands it back.
  uint32_t Register(std::unique_ptr<VisuAnalyzer> analyzer, int32_t overlap);
  std::unique_ptr<VisuAnalyzer> Unregister(uint32_t id);
  [[nodiscard]] VisuRegistration* FindRegistration(const VisuAnalyzer* analyzer);
  [[nodiscard]] VisuRegistration* FindRegistrationById(uint32_t id);
  [[nodiscard]] int32_t RegisteredCount() const { return registered_.load(std::memory_order_acquire); }
  // Sets the analyser's sample rate, analyses and fills the result: true
  // when the analyser produced one.
  bool Analyse(uint32_t id, VisuResult& result);
  // Reads follow the write position instead of the playback clock: true
  // when the flag changed (the ring is reset, the captions refresh).
  bool SetFreeRunning(bool flag);
  [[nodiscard]] bool FreeRunning() const { return freeRunning_.load(std::memory_order_acquire); }
  // Taken by the captions once they were rebuilt.
  bool TakeCaptionRefresh() { return captionRefresh_.exchange(false); }
  // "Mono", "Left" and "Right" for one or two channels, else "CH01"...;
  // false when the group already holds `count` names.
  bool SetChannelNames(int32_t count);
  bool GetChannelName(int32_t index, std::string& name) const;
  // The playback clock's audible position, in the frames the feeds pass
  // as block positions; none: reads follow the write position.
  void SetAudibleClock(std::function<int64_t()> clock);
  // Removes every registration and the ring, and destroys every window.
  void Clear();

  // ---- Windows (user-interface thread) ----

  // Makes the windows of the layer above; installed once at start.
  using WindowFactory = std::function<std::unique_ptr<VisuGroupWindow>(VisuWindowList&, const VisuSettings&)>;
  void SetWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }
  // Told after the set of windows changed (1 after an opening, 0 after a
  // close or a renumbering): the mixer's and the tools window's analyser
  // buttons and the effect rack follow the playback group.
  using WindowsChanged = std::function<void(VisuWindowList& group, int opened)>;
  void SetWindowsChangedHook(WindowsChanged hook) { changed_ = std::move(hook); }
  // A window of `settings` (null: PickDefaultKind (slotOneKind) with that
  // kind's defaults for the group, read from `profile`), registered,
  // numbered and shown; null when its kind has no analyser or the window
  // could not be made.
  VisuGroupWindow* CreateWindow(const VisuSettings* settings, int32_t sampleRate, bool show,
                                int32_t slotOneKind = -1, const std::string& profile = {});
  // The read mode of the window's kind: its analyser is made and the window
  // added (`create`: its dialog made, else its caption rebuilt).
  bool InitWindow(VisuGroupWindow* window, bool create, bool show);
  // Another kind with its defaults; false when unchanged or impossible.
  bool ChangeKind(VisuGroupWindow* window, int32_t kind, const std::string& profile = {});
  // The group owns an added window until PurgeDeferred destroys it.
  bool AddWindow(VisuGroupWindow* window);
  // A window destroyed by its own dialog leaves the list and the deferred
  // deletes without being destroyed again; the last one frees the ring.
  void Forget(VisuGroupWindow* window);
  // The windows in number order (deferred ones not among them).
  [[nodiscard]] const std::vector<VisuGroupWindow*>& Windows() const { return windows_; }
  // Moves the window to the deferred deletes (it may still be inside its
  // own message handler); the last one frees the ring.
  bool RemoveWindow(VisuGroupWindow* window);
  void Renumber();
  void PurgeDeferred();
  // The 30 ms step: the ring sized as the writers asked, then each window
  // analyses and paints. False without a window.
  bool Tick();
  // The window activated last with a stamp above `stamp` (first on ties);
  // `stamp` becomes its stamp. Never-activated windows (stamp 0) are none.
  [[nodiscard]] VisuGroupWindow* MostRecentWindow(uint64_t& stamp);
  [[nodiscard]] VisuGroupWindow* WindowByNumber(int32_t number);
  [[nodiscard]] int32_t WindowCount() const { return static_cast<int32_t>(windows_.size()); }
  // Always in the playback group; the record group holds up to 5.
  [[nodiscard]] bool CanAddWindow() const;
  // Kind -1: the registered analysers.
  [[nodiscard]] int32_t CountOfKind(int32_t kind) const;
  void CloseWindowsOfKind(int32_t kind, bool all);
  [[nodiscard]] VisuGroupWindow* FirstWindowUnlessKind(int32_t kind);
  // The kind of a new window: the first of 3, 2, 1, 0, 4, 6, 7 the group
  // lacks; `slotOneKind` (playback slot 1) with no window or none lacking.
  [[nodiscard]] int32_t PickDefaultKind(int32_t slotOneKind) const;
  // kVisModePlayback for the playback group; kVisModeRecord for the record
  // group, with bit 0 while it has no analyser.
  void GroupFlags(int32_t& flags) const;
  int32_t ResetAllWindows(bool clear, bool skipSpectrogramme, bool resetHold);
  void OnChannelsChanged();
  // Stores the free windows into slots 1..count (open bit set, their
  // placement taken); the other slots lose their open bit.
  void StoreWindows(VisuSettings* slots, int32_t count);
  // Reopens the slots with the open bit (the ring made for two seconds at
  // `rate` when there is none); with openDefault and no window, one of
  // the default kind. The record group's windows get `owner`. The number
  // of registered analysers afterwards.
  int32_t OpenWindows(const VisuSettings* slots, int32_t count, bool openDefault, int32_t channels,
                      const void* owner, int32_t rate, const std::string& profile = {});
  // Closes every window, activated or not, most recent first: the windows
  // closed.
  int32_t CloseAllWindows();
  // The embedding dialog of windows 1 to 10 (1 to 5 in the record group);
  // the owner of window 1.
  void SetOwnerOfWindows(const void* owner);
  [[nodiscard]] const void* OwnerOfFirstWindow() const;

  // ---- Source selection (user-interface thread) ----

  // -1 the master. Resets the ring and the displays when it changes.
  void SelectBus(int32_t bus);
  // One track of a project; false when nothing changed.
  bool SelectProjectSource(const void* project, int32_t index, bool force);
  // The track shown when `project` is the one selected, else -1.
  [[nodiscard]] int32_t GetSourceFor(const void* project) const;
  [[nodiscard]] int32_t Bus() const { return bus_; }

  [[nodiscard]] int32_t RingChannels() const { return channels_; }
  [[nodiscard]] int32_t RingCapacity() const { return capacity_; }
  // Frames written since the last reset; for tests, with no writer running.
  [[nodiscard]] int64_t Written() const;
  [[nodiscard]] int64_t LastTarget() const { return lastTarget_; }
  [[nodiscard]] int64_t StartPosition() const { return start_; }

 private:
  void ResetLocked();
  [[nodiscard]] int64_t TargetLocked(int64_t written) const;
  void SetIndex(VisuRegistration& r, int64_t index, int64_t written);

  const int32_t groupId_;
  // Guards the ring, its positions and the registrations. The audio
  // threads only ever try it.
  mutable std::mutex lock_;
  std::vector<float> ring_;
  int32_t capacity_ = 0;  // frames
  int32_t channels_ = 0;
  int64_t writeSample_ = 0;  // offset of the write position in samples
  uint32_t wrap_ = 0;
  uint32_t feedCount_ = 0;
  int64_t start_ = -1;  // clock position of frame 0; -1 not known, -2 not synchronised
  int32_t clockOffset_ = 0;
  bool lastRestart_ = false;
  uint32_t resets_ = 0;
  int64_t lastTarget_ = -1;
  std::vector<VisuRegistration> registrations_;
  std::atomic<int32_t> registered_{0};
  std::atomic<bool> firstFeed_;
  std::atomic<bool> freeRunning_{false};
  std::atomic<bool> wantFreeRunning_{false};
  std::atomic<bool> captionRefresh_{false};
  std::atomic<uint64_t> dropped_{0};
  // The size the last refused block needed: capacity << 32 | channels.
  std::atomic<uint64_t> wantedFormat_{0};
  std::function<int64_t()> audibleClock_;
  mutable std::mutex namesLock_;
  std::vector<std::string> names_;
  // Windows, in number order, and the removed ones waiting to be destroyed.
  std::vector<VisuGroupWindow*> windows_;
  std::vector<VisuGroupWindow*> deferred_;
  WindowFactory factory_;
  WindowsChanged changed_;
  int32_t bus_ = -1;
  const void* sourceProject_ = nullptr;
  int32_t sourceTrack_ = -1;
};

// The two groups' most recent windows: `which` 1 the playback group's, 2
// the record group's, -1 the more recently activated of both, the record
// window on equal stamps; null for another `which` or when the group has
// none activated. `stamp` (when given) takes the window's stamp.
[[nodiscard]] VisuGroupWindow* MostRecentOfGroups(VisuWindowList& playback, VisuWindowList& record, int which,
                                                  uint64_t* stamp = nullptr);

// The display reset of the most recent window of both groups (the record
// window on ties): that window alone with `onlyOne`, else every window of
// its group (spectrogrammes kept with keepSpectrogramme). False when no
// window was activated.
bool ResetVisualisationWindows(VisuWindowList& playback, VisuWindowList& record, bool clear, bool onlyOne,
                               bool keepSpectrogramme, bool resetHold);
// The record group's most recent window, or its windows 1 to n (n the
// registered analysers), reset their displays and are redrawn.
void ResetRecordVisualisation(VisuWindowList& record, bool clear, bool onlyMostRecent);
// The most recent window's settings, with its present placement, become
// the defaults of its kind in its group ("%s_Def_%c_%s" of `profile`, ""
// the program profile); false without a window.
bool StoreMostRecentAsKindDefault(VisuWindowList& playback, VisuWindowList& record, const std::string& profile = {});

// A screen rectangle (left, top, right, bottom).
struct VisuRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Moves a window's rectangle back into the usable area when less than 20
// pixels of it lie inside along an edge, keeping its size: true when moved.
bool KeepRectInArea(VisuRect& rect, const VisuRect& area);

}  // namespace rx
