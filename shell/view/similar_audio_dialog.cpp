/*
 * Finds the passages of a wave project whose colour data comes close to that of the clip, and lets
 * the user tune how close in a modal dialog. The command first obtains a wave clip, from the
 * clipboard or from the selected range, and makes sure both projects have colour data. The dialog
 * then searches once on opening and again as the bar moves, replacing its own markers each time. A
 * state bit on those markers is what ties search, OK and Cancel together. When the search began in
 * a linked wave view, the wave behind it is searched and the markers are copied back to the view.
 */
#include "shell/view/similar_audio_dialog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/failure.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/periphery/waveview.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/scrollbar.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/vel4_doc.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "shell/services/storage_colourwave.h"
#include "shell/view/markers.h"

namespace rx {

namespace {

constexpr UINT kSkinFlags = 0x1C000;
constexpr int kEraseMarkerUndoText = 573;
constexpr int kStopForAnalysis = 17;
constexpr int kPageStep = 10;
constexpr int kMatchesText = 1022;  // "%d matches found"

constexpr int kAnalysingText = 312;  // "Analysing"

// Shared by every run of the dialog. Relaxed access is enough, because no other data is published
// through these values.
std::atomic<int> g_threshold{kSimilarityDefault};
std::atomic<int64_t> g_longSearch{kLongSearchFrames};

// Runs inside the constructor's base initialiser, so the template is registered before the base
// class is given its id.
void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Find similar audio pattern", 200, 110);
  Static(t, 1000, "Sensitivity", 10, 8, 80);
  Static(t, kSimilarPercentText, "", 10, 22, 60);
  Static(t, kSimilarResultText, "", 10, 60, 150);
  t.items.push_back({"ScrollBar", kSimilarSensitivityBar, "", 172, 8, 12, 70, SBS_VERT | WS_VISIBLE | WS_TABSTOP, 0});
  OkCancel(t, 88);
  Register(kSimilarAudioDialog, std::move(t));
}

// The bar shows 0 at the bottom and `maximum` at the top.
void SetScrollBarInverted(HWND bar, int maximum, int value) {
  ::SetScrollRange(bar, SB_CTL, 0, maximum, FALSE);
  ::SetScrollPos(bar, SB_CTL, maximum - std::clamp(value, 0, maximum), TRUE);
}

// The value after a scroll of the inverted bar.
int HandleInvertedScroll(UINT code, UINT position, HWND bar, int maximum, int value, int page) {
  // Up means more here, although the control itself counts from the top. A thumb at 2560 of 3200
  // gives the value 640. A code not listed, such as SB_ENDSCROLL, keeps the value and only sets
  // the thumb again.
  int next = value;
  switch (code) {
    case SB_LINEUP: next = value + 1; break;
    case SB_LINEDOWN: next = value - 1; break;
    case SB_PAGEUP: next = value + page; break;
    case SB_PAGEDOWN: next = value - page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: next = maximum - static_cast<int>(position); break;
    case SB_TOP: next = maximum; break;
    case SB_BOTTOM: next = 0; break;
    default: break;
  }
  // Steps may run past either end: a page down from 5 with a page of 10 gives -5, which becomes 0.
  next = std::clamp(next, 0, maximum);
  ::SetScrollPos(bar, SB_CTL, maximum - next, TRUE);
  return next;
}

// Gathered into a vector so that callers can unlink markers or add entries without disturbing a
// walk of the list. The pointers hold only until the markers are freed.
std::vector<MarkerListEntry*> MatchMarkers(ProjektInfo* p) {
  std::vector<MarkerListEntry*> out;
  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_State & kMarkerStateMatch) out.push_back(m);
  }
  return out;
}

// Returns whether anything was removed, which decides if an undo step is due. The current-marker
// pointer is cleared before the free, otherwise it would point at released memory.
bool RemoveMatchMarkers(ProjektInfo* p) {
  const std::vector<MarkerListEntry*> found = MatchMarkers(p);
  for (MarkerListEntry* m : found) {
    if (p->pi_CurrentMarker == m) p->pi_CurrentMarker = nullptr;
    ListRemove(&m->node, &p->pi_MarkerCount[0], kListIndexLists);
    FreeMarkerListEntry(m);
  }
  return !found.empty();
}

// A copy, as the feed of a sample being written may grow its data.
std::optional<SampleColourData> FirstColours(ProjektInfo* p) {
  SampleInfo* s = p != nullptr ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr;
  SampleColourData d;
  if (s == nullptr || !CopySampleColourData(s, &d)) return std::nullopt;
  return d;
}

// A linked wave view shows the searched wave's markers: they are copied
// over again whenever the search changed them.
void ShowMarkersInView(ProjektInfo* searched, ProjektInfo* origin) {
  if (origin == nullptr || origin == searched || !IsValidVip(origin)) return;
  periphery::ReplaceMarkers(searched, origin);
  RefreshProjectWindow(origin, 1);
}

// The wave view of a linked virtual project (a wave shown as an arrangement).
bool IsLinkedWaveView(const ProjektInfo* p) {
  return p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0 &&
         periphery::GetLinkedWaveProjekt(p) != nullptr;
}

// Asks to save the view first (rendering it into its file, after which it
// shows the file whole). False when the user declined or the save failed.
bool SaveViewFirst(ProjektInfo* view) {
  if (ShowMessageText(ChangedNotSavedText(view).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  return SaveProjektCommand(view) != 0 && periphery::ViewPlaysItsWaveWhole(view);
}

// The clip of a virtual clip that holds exactly one object: that object's
// source range, copied as a wave clip. 1 made.
int WaveClipFromVirtualClip() {
  // Anything but a single object on a single track gives 0, since one source range could not stand
  // for it.
  ProjektInfo* vclip = GetClipProjekt(2);
  SampleInfo* track = vclip != nullptr ? GetTrack(vclip, 0) : nullptr;
  const PlayListEntry* o = track != nullptr ? ListFirstAs<PlayListEntry>(&track->si_Objects) : nullptr;
  if (o == nullptr || ListNextAs(o) != nullptr || GetTrack(vclip, 1) != nullptr || o->ple_PI == nullptr) return 0;
  ProjektInfo* source = o->ple_PI;
  // The copy works on the source project's own selection, so that selection is borrowed for the
  // call and put back afterwards, whether or not the copy succeeds.
  const RangeInfo kept = source->pi_RangeInfo;
  source->pi_RangeInfo.ri_Left = o->ple_SourceOffset;
  source->pi_RangeInfo.ri_Right = std::min(o->ple_SourceEnd, source->pi_Length);
  source->pi_RangeInfo.ri_StartChannel = 0;
  source->pi_RangeInfo.ri_EndChannel = std::max(source->pi_Mode - 1, 0);
  // A range left empty after the end is cut to the source's length is not copied and counts as not
  // made.
  const int made = source->pi_RangeInfo.ri_Left < source->pi_RangeInfo.ri_Right ? CopyRangeToWaveClip(source) : 0;
  source->pi_RangeInfo = kept;
  return made == 1 ? 1 : 0;
}

}  // namespace

int64_t LongSearchFrames() { return g_longSearch.load(std::memory_order_relaxed); }
void SetLongSearchFrames(int64_t frames) {
  // Zero or a negative length restores the built-in limit.
  g_longSearch.store(frames > 0 ? frames : kLongSearchFrames, std::memory_order_relaxed);
}

int SimilarityThreshold() { return g_threshold.load(std::memory_order_relaxed); }
void SetSimilarityThreshold(int threshold) {
  g_threshold.store(std::clamp(threshold, 0, kSimilarityMaximum), std::memory_order_relaxed);
}

BEGIN_MESSAGE_MAP(CSimilarAudioPattern, CBeautyDialog)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSimilarAudioPattern::CSimilarAudioPattern(ProjektInfo* searched, ProjektInfo* origin, ProjektInfo* pattern,
                                           CWnd* parent)
    : CBeautyDialog((RegisterTemplate(), kSimilarAudioDialog), parent, kSkinFlags),
      searched_(searched),
      origin_(origin),
      pattern_(pattern) {}

void CSimilarAudioPattern::ShowThreshold() {
  char text[32];
  // The full 3200 shows as 100 % and the default 640 as 20 %. The division drops the remainder, so
  // 650 also shows 20 %.
  std::snprintf(text, sizeof text, "%d %%", SimilarityThreshold() / 32);
  ::SetDlgItemText(GetSafeHwnd(), kSimilarPercentText, text);
}

BOOL CSimilarAudioPattern::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  SetScrollBarInverted(::GetDlgItem(GetSafeHwnd(), kSimilarSensitivityBar), kSimilarityMaximum,
                       SimilarityThreshold());
  ShowThreshold();
  RunSearch();
  return TRUE;
}

// Can be called again at any time: the matches of the last search go first, or each new threshold
// would add its markers to the old ones. With colour data lacking on either side it finds nothing,
// but still refreshes the windows and reports 0.
int CSimilarAudioPattern::RunSearch() {
  if (searched_ == nullptr || pattern_ == nullptr) return 0;
  if (RemoveMatchMarkers(searched_)) CreateUndoProjekt(searched_, kEraseMarkerUndoText, 0, 0, 0);
  const std::optional<SampleColourData> clip = FirstColours(pattern_);
  const std::optional<SampleColourData> data = FirstColours(searched_);
  int count = 0;
  if (clip && data && data->framesPerColour > 0 && clip->framesPerColour > 0) {
    // The pattern is the clip's audio: a clip of whole intervals has one
    // entry more than it fills, still in the foreground colour, which would
    // match nothing.
    const int64_t heard = (pattern_->pi_Length + clip->framesPerColour - 1) / clip->framesPerColour;
    // With 100 frames per colour, a clip of 1000 frames uses 10 entries and one of 1001 frames
    // uses 11. The minimum keeps the copy inside the colours that exist.
    const std::vector<uint32_t> pattern(
        clip->colours.begin(),
        clip->colours.begin() + std::min<int64_t>(heard, static_cast<int64_t>(clip->colours.size())));
    // A long project's search takes noticeable time: the status line shows
    // how far it got (it is taken down before the markers are made).
    const bool shown = searched_->pi_Length > LongSearchFrames();
    // Progress is opened by the first report, so a search that never reports opens none, and the
    // end call below is made only for one that was opened.
    bool started = false;
    std::function<void(int64_t, int64_t)> step;
    if (shown) {
      step = [&started](int64_t done, int64_t offsets) {
        if (!started) StartProgress(0, offsets, kAnalysingText, 0, 0, 0);
        started = true;
        SetProgress(done, true);
      };
    }
    const std::vector<int64_t> found = FindSimilarColourOffsets(pattern, data->colours, SimilarityThreshold(), step);
    if (started) EndProgress();
    for (const int64_t i : found) {
      MarkerRequest r;
      // An offset counts colour entries, not frames: entry 12 at 256 frames per colour lies at
      // frame 3072. Equal start and end make it a point.
      r.start = r.end = i * data->framesPerColour;
      r.name = "Match";
      r.mode = kMarkerRequestNew;
      // Without the state bit the marker could not be found again by the next search, OK or
      // Cancel. Only markers really made are counted.
      if (MarkerListEntry* m = NewCursorEntry(searched_, r, 0)) {
        m->ml_State |= kMarkerStateMatch;
        ++count;
      }
    }
  }
  RefreshProjectWindow(searched_, 1);
  ShowMarkersInView(searched_, origin_);
  char text[64];
  const std::string format = LoadResString(kMatchesText, "%d matches found");  // copied: the buffer is per thread
  std::snprintf(text, sizeof text, format.c_str(), count);
  if (GetSafeHwnd() != nullptr) ::SetDlgItemText(GetSafeHwnd(), kSimilarResultText, text);
  return count;
}

void CSimilarAudioPattern::OnVScroll(UINT code, UINT position, CWnd* bar) {
  HWND h = bar != nullptr ? bar->GetSafeHwnd() : ::GetDlgItem(GetSafeHwnd(), kSimilarSensitivityBar);
  if (h != ::GetDlgItem(GetSafeHwnd(), kSimilarSensitivityBar)) return;
  // Stored before the two calls below, as both read the threshold from there.
  SetSimilarityThreshold(HandleInvertedScroll(code, position, h, kSimilarityMaximum, SimilarityThreshold(), kPageStep));
  ShowThreshold();
  // Long projects search only once the user lets go of the bar.
  if (searched_->pi_Length < LongSearchFrames() || code == SB_ENDSCROLL) RunSearch();
}

// Each match gets a range as long as the clip, and marker and range share a number: 20, 21 and so
// on. The project's selection is overwritten on the way and restored after the loop.
void CSimilarAudioPattern::OnOK() {
  const RangeInfo kept = searched_->pi_RangeInfo;
  const int64_t clipLength = pattern_->pi_Length;
  int number = kFirstMatchRangeNumber;
  for (MarkerListEntry* m : MatchMarkers(searched_)) {
    RangeInfo& r = searched_->pi_RangeInfo;
    r.ri_Left = m->ml_Position;
    // A match at frame 9500 with a clip of 800 frames ends at 10000, not 10300, in a project of
    // 10000 frames.
    r.ri_Right = std::min(m->ml_Position + clipLength, searched_->pi_Length);
    r.ri_StartChannel = 0;
    r.ri_EndChannel = std::max(searched_->pi_Mode - 1, 0);
    m->ml_Number = static_cast<int16_t>(number);
    // Has to outlive the request, which holds only a pointer to its characters.
    const std::string name = std::to_string(number);
    MarkerRequest q;
    q.start = r.ri_Left;
    q.end = r.ri_Right;
    q.name = name.c_str();
    q.mode = kMarkerRequestNew;
    (void)NewRangeEntry(searched_, q);
    ++number;
  }
  searched_->pi_RangeInfo = kept;
  RefreshProjectWindow(searched_, 1);
  ShowMarkersInView(searched_, origin_);
  CBeautyDialog::OnOK();
}

// The threshold is not put back, so the next run starts from the value last set here.
void CSimilarAudioPattern::OnCancel() {
  RemoveMatchMarkers(searched_);
  RefreshProjectWindow(searched_, 1);
  ShowMarkersInView(searched_, origin_);
  CBeautyDialog::OnCancel();
}

void SimilarAudioSearchCommand(ProjektInfo* project) {
  StopPlayback(kStopForAnalysis);
  if (project == nullptr) return;
  const bool view = IsLinkedWaveView(project);
  if (!view && project->pi_Kind != kProjektWave) return;
  // A view searches the wave it shows; its positions must be the wave's.
  if (view && !periphery::ViewPlaysItsWaveWhole(project) && !SaveViewFirst(project)) return;
  bool madeWave = false, madeVirtual = false;
  ProjektInfo* clip = nullptr;
  // Each round looks for a wave clip and, failing that, makes something the next round can use.
  // From a wave's range that takes two rounds. From a view it takes three: the range becomes a
  // virtual clip, that becomes a wave clip, and the third round finds it.
  for (int attempt = 0;; ++attempt) {
    clip = GetClipProjekt(1);
    if (clip != nullptr && clip->pi_Length > 0) break;
    clip = nullptr;
    if (WaveClipFromVirtualClip() == 1) {
      madeWave = true;
      continue;
    }
    // A clip was already tried for and there is still none to use, so the loop ends here instead
    // of copying again.
    if (attempt > 0 || madeWave || madeVirtual) {
      ShowNoClipMessage();
      break;
    }
    if (project->pi_RangeInfo.ri_Left >= project->pi_RangeInfo.ri_Right) {
      ShowNeedsRangeMessage();
      break;
    }
    if (view) {
      if (CopyVipRangeToClip(project, 0, nullptr, 0) != 1) break;
      madeVirtual = true;
    } else {
      if (CopyRangeToWaveClip(project) != 1) break;
      madeWave = true;
    }
  }
  if (clip != nullptr) {
    ProjektInfo* searched = project;
    if (view) {
      SampleInfo* track = GetTrack(project, 0);
      const PlayListEntry* o = track != nullptr ? ListFirstAs<PlayListEntry>(&track->si_Objects) : nullptr;
      searched = o != nullptr ? o->ple_PI : nullptr;
      // The view's markers are the ones the user sees: the wave takes them first.
      if (searched != nullptr) periphery::ReplaceMarkers(project, searched);
    }
    if (searched != nullptr) {
      // Both are needed before the dialog opens, because it searches while it is being set up.
      EnsureColourData(clip);
      EnsureColourData(searched);
      CSimilarAudioPattern dialog(searched, project, clip, nullptr);
      dialog.DoModal();
    }
  }
  // Closes only what this command made, also after a failed attempt; a clip the user had copied
  // stays on the clipboard.
  if (madeWave && GetClipProjekt(1) != nullptr) CloseTempProjekt(GetClipProjekt(1));
  if (madeVirtual && GetClipProjekt(2) != nullptr) CloseTempProjekt(GetClipProjekt(2));
}

}  // namespace rx
