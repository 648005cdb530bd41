#include "shell/view/caption_status.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/services/project_engine.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/edit_notify.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "engine/services/project_checks.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/samplefile.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "io/formats/decoded_source.h"
#include "engine/project/project_io.h"
#include "engine/storage/storage_reader.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"
#include "engine/core/time_units.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"
#include "shell/dialogs/tooltip.h"
#include "shell/view/button_tips.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/section.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

// Bit 0 of pi_Flags: the caption keeps the name's own extension.
constexpr uint32_t kPiCaptionKeepsExtension = 0x1;

std::string FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  const char* cut = std::max(slash, back);
  return cut != nullptr ? cut + 1 : path;
}

std::string ClockText(const ProjektInfo* p, int64_t frames) {
  ProjektInfo clock{};
  clock.pi_Rate = p->pi_Rate;
  clock.pi_TimeUnit = 13;  // a clock unit: hh:mm:ss.mmm
  return FormatPositionInProjektUnit(&clock, frames);
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Another open project of the list with a window and the same file name:
// then only the full path tells the two captions apart.
bool NameShownTwice(const ProjektInfo* p, const std::string& name, const ListHeader& list) {
  for (const ProjektInfo* o = ListFirstAs<ProjektInfo>(&list); o; o = ListNextAs(o)) {
    if (o != p && o->pi_Window != nullptr && SameNameNoCase(FileNamePart(o->pi_Name), name)) return true;
  }
  return false;
}

std::string FullPathOf(const ProjektInfo* p) { return JoinPath(p->pi_Folder, FileNamePart(p->pi_Name)); }

}  // namespace

const ProjektInfo* CaptionSubject(const ProjektInfo* window) {
  // An arrangement's window (a file's view among them) describes its own
  // arrangement: the mixer follows the window in front, and a window
  // behind it would carry the name of another file.
  if (window != nullptr && window->pi_Kind == kProjektVirtual) return window;
  // A wave window shows the arrangement the mixer shows; the given project
  // stands in while the mixer shows none.
  ProjektInfo* mixer = GetMixerProjekt();
  if (mixer != nullptr && IsValidVip(mixer) && mixer->pi_Kind == kProjektVirtual) return mixer;
  return window;
}

std::string BuildWindowCaption(const ProjektInfo* window) {
  if (window == nullptr) return {};
  std::string text = BuildProjectCaption(CaptionSubject(window));
  if (text.empty()) return text;
  if (window->pi_Kind == kProjektWave) {
    const std::string mark = ResString(kTextWaveCaptionMark, "");
    if (!mark.empty()) text += " - " + mark;
  }
  return text;
}

std::string BuildProjectCaption(const ProjektInfo* p) {
  if (p == nullptr) return {};
  // A wave view of an arrangement is described by the wave it shows.
  std::string name = FileNamePart(p->pi_Name);
  bool named = false;
  // The edits of a view live in the view until it is saved: its own count
  // marks the caption, and its own length (a delete shortens the view, not
  // the file) is the one told, not those of the wave it shows.
  const std::string modified = p->pi_ChangeCount != 0 ? " *" : "";
  const int64_t length = p->pi_Length;
  if (p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0) {
    if (SysBase != nullptr && (NameShownTwice(p, name, SysBase->sb_Projekts) ||
                               NameShownTwice(p, name, SysBase->sb_PLProjekts))) {
      name = FullPathOf(p);
      named = true;
    }
    if (const ProjektInfo* wave = periphery::GetLinkedWaveProjekt(p); wave != nullptr && wave != p) {
      p = wave;
      if (!named) name = FileNamePart(p->pi_Name);
    }
  }
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (first == nullptr) return {};
  // A work copy is named by the user's file it stands for, not by the copy
  // in the temporary folder (whose name is made unique there).
  const bool standsFor = p->pi_Kind == kProjektWave && p->pi_SourceFile[0] != 0;
  if (standsFor && !named) name = FileNamePart(p->pi_SourceFile);
  if (!named && p->pi_Kind == kProjektWave && SysBase != nullptr && NameShownTwice(p, name, SysBase->sb_Projekts)) {
    name = standsFor ? std::string(p->pi_SourceFile) : FullPathOf(p);
  }
  if (p->pi_Kind == kProjektVirtual) return name;
  if (p->pi_Kind != kProjektWave) return " " + std::string(p->pi_Name) + " ";
  // The caption names the audio the project holds (its sample extension),
  // not the project file beside it, unless the project keeps its own name.
  if ((p->pi_Flags & kPiCaptionKeepsExtension) == 0 && p->pi_SampleExt[0] != 0) {
    ChangeFileExtension(name, p->pi_SampleExt, true);
  }
  if (p->pi_AlbumTitle != nullptr && p->pi_AlbumTitle[0] != 0) name = "\"" + std::string(p->pi_AlbumTitle) + "\"";
  int tracks = 0;
  for (const SampleInfo* s = first; s; s = ListNextAs(s)) ++tracks;
  const char* channels = (first->si_Flags & kSiStereo) != 0                              ? "Stereo"
                         : (tracks == 1 && first->si_Channels <= 1) || (p->pi_Flags2 & kPi2Mono) != 0 ? "Mono"
                                                                                          : "L & R";
  // The resolution the file stores, not the memory's: a 24-bit file is read
  // into float samples, and its caption and size still say 24 bits.
  bool isFloat = false;
  const bool reads24 = SampleIs24BitReader(first);
  const int bits = GetStoredBitsPerSample(p, &isFloat);
  int64_t bytes = static_cast<int64_t>(std::max(first->si_Width, 1)) * std::max(first->si_Channels, 1) * tracks *
                  length;
  // Audio read in place from its file: the file's own size (a compressed
  // file is smaller than its samples), 3 bytes a sample for 24-bit PCM.
  if ((p->pi_FileFlags & kSiReader) != 0 && first->si_Extension != nullptr) {
    if (reads24) {
      bytes = int64_t{3} * std::max(first->si_Channels, 1) * tracks * length;
    } else if (const int64_t file = GetLargeWaveSize(first->si_Extension->sfi_Name); file >= 0) {
      bytes = file;
    }
  }
  char text[512];
  if (bits > 31 && isFloat) {
    std::snprintf(text, sizeof text, "%s  %s 32 Bit (Float) %d Hz L: %s M: %s%s", name.c_str(), channels, p->pi_Rate,
                  ClockText(p, length).c_str(), FormatGroupedNumber64(bytes).c_str(), modified.c_str());
  } else {
    std::snprintf(text, sizeof text, "%s  %s %d Bit %d Hz L: %s M: %s%s", name.c_str(), channels, bits,
                  p->pi_Rate, ClockText(p, length).c_str(), FormatGroupedNumber64(bytes).c_str(),
                  modified.c_str());
  }
  std::string caption = text;
  // Audio decoded from a compressed or read-only file says which.
  if (IsProjectSourceDecoded(p)) caption += "  (" + DecodedSourceFormatName(p) + ")";
  return caption;
}

void UpdateProjectCaption(ProjektInfo* project) {
  if (project == nullptr || project->pi_Window == nullptr) return;
  const std::string caption = BuildWindowCaption(project);
  if (caption.empty()) return;
  auto* frame = static_cast<CWnd*>(project->pi_Window);
  if (frame->m_hWnd == nullptr) return;
  char old[257] = {};
  ::GetWindowText(frame->m_hWnd, old, 256);
  if (caption != old) ::SetWindowText(frame->m_hWnd, caption.c_str());
}

std::string BuildRangeStatusText(const ProjektInfo* p) {
  if (p == nullptr) return {};
  const RangeInfo& r = p->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) return "P: " + FormatPositionInProjektUnit(p, r.ri_Left);
  const int64_t lo = std::min(r.ri_Left, r.ri_Right), hi = std::max(r.ri_Left, r.ri_Right);
  return "S: " + FormatPositionInProjektUnit(p, lo) + "  L: " + FormatPositionInProjektUnit(p, hi - lo) +
         " E: " + FormatPositionInProjektUnit(p, hi);
}

int UpdateRangeStatus(ProjektInfo* project, int notify, int videoA, int videoB) {
  if (project == nullptr || project->pi_RangeInfo.ri_Left < 0 ||
      (project->pi_Kind != kProjektWave && project->pi_Kind != kProjektVirtual)) {
    return 0;
  }
  const RangeInfo& r = project->pi_RangeInfo;
  if (project->pi_Window != nullptr) {
    SetStatusText(BuildRangeStatusText(project).c_str(), 0);
    if (notify != 0 && r.ri_Left != r.ri_Right) {
      const int64_t lo = std::min(r.ri_Left, r.ri_Right), hi = std::max(r.ri_Left, r.ri_Right);
      NotifyPositionChanged(project, hi - lo, 1, 0);
      NotifyPositionChanged(project, hi, 2, 0);
    }
  }
  // While playing, the play position owns display 0.
  if (notify != 0 && !IsPlaybackRunning()) NotifyPositionChanged(project, r.ri_Left, 0, 0);
  ShowRangeInVideo(project, false, std::min(r.ri_Left, r.ri_Right), std::max(r.ri_Left, r.ri_Right), nullptr, videoA,
                   videoB);
  if (!IsPlaybackRunning()) ShowVideoFrameAtCursor(project);
  if (videoA != 0) return videoA;
  // Playback started next reads ahead from the cursor.
  SetDiskCachePosition(project, r.ri_Left);
  return 1;
}

std::string EnvelopePointStatusText(const ProjektInfo* project, int64_t position, float v, int kind) {
  char value[64] = {};
  if (kind == 0 || kind < 0) {
    const double db = v <= -32768.0f ? -90.0 : 20.0 * std::log10((v + 32768.0) / 65536.0);
    std::snprintf(value, sizeof value, "%.1f dB", db);
  } else if (v > 0) {
    std::snprintf(value, sizeof value, "Right %.1f dB", 20.0 * std::log10((32768.0 - v) / 32768.0));
  } else if (v < 0 && v + 32768.0f > 0) {
    std::snprintf(value, sizeof value, "Left %.1f dB", 20.0 * std::log10((v + 32768.0) / 32768.0));
  } else if (v < 0) {
    std::snprintf(value, sizeof value, "Left off");
  }
  return "P: " + FormatPositionInProjektUnit(project, position) + "   " + value;
}

void ShowEnvelopePointStatus(ProjektInfo* project, SampleInfo* /*owner*/, const RubberListEntry* point, int kind) {
  if (project == nullptr || project->pi_Window == nullptr || point == nullptr) return;
  SetStatusText(EnvelopePointStatusText(project, point->position, point->value, kind < 0 ? 0 : kind).c_str(), 0);
  if (CToolTip* tip = GetViewToolTip(project)) {
    (void)ShowEnvelopePointTooltip(tip, project, kind < 0 ? -1 : kind, point->value);
    tip->Present();
  }
}

std::string ObjectEditStatusText(const ProjektInfo* project, const PlayListEntry* o, int part) {
  if (project == nullptr || o == nullptr) return {};
  auto pos = [&](int64_t v) { return FormatPositionInProjektUnit(project, v); };
  switch (part) {
    case kEditPartGain: {
      char db[32];
      std::snprintf(db, sizeof db, "%1.1f dB", 20.0 * std::log10(std::max<double>(o->ple_Gain, 1.0) / 65536.0));
      return std::string("V: ") + db;
    }
    case kEditPartStart: return "S: " + pos(o->ple_StartZeit);
    case kEditPartEnd: return "E: " + pos(o->ple_EndZeit);
    case kEditPartFadeIn: return "SO: " + pos(o->ple_FadeIn);
    case kEditPartFadeOut: return "EO: " + pos(o->ple_FadeOut);
    case kEditPartWhole:
      if (o->ple_Hotspot != 0) {
        return "S: " + pos(o->ple_StartZeit) + " X: " + pos(o->ple_StartZeit + o->ple_Hotspot) +
               " E: " + pos(o->ple_EndZeit);
      }
      return "S: " + pos(o->ple_StartZeit) + " E: " + pos(o->ple_EndZeit);
    default: return {};
  }
}

void ShowObjectEditStatus(ProjektInfo* project, const PlayListEntry* o, int part) {
  if (project == nullptr || o == nullptr || part < kEditPartGain || part >= kEditPartNone) return;
  // A project without a window would write over the figures of the one
  // the user is looking at.
  if (project->pi_Window == nullptr) return;
  if (project->pi_Kind != kProjektWave && project->pi_Kind != kProjektVirtual) return;
  const std::string status = ObjectEditStatusText(project, o, part);
  if (!status.empty()) SetStatusText(status.c_str(), 0);
  const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
  // The video shows the object from its synchronisation point when that
  // lies inside it.
  const int64_t x0 = o->ple_Hotspot >= 1 && start + o->ple_Hotspot <= end ? start + o->ple_Hotspot : start;
  switch (part) {
    case kEditPartStart:
      NotifyPositionChanged(project, start, 0, 0);
      NotifyPositionChanged(project, end - start, 1, 0);
      ShowRangeInVideo(project, false, x0, end - 1, nullptr, 0, 0);
      break;
    case kEditPartEnd:
      NotifyPositionChanged(project, end - start, 1, 0);
      NotifyPositionChanged(project, end, 2, 0);
      ShowRangeInVideo(project, false, x0, end - 1, nullptr, 0, 0);
      break;
    case kEditPartFadeIn:
      ShowRangeInVideo(project, false, start, start + o->ple_FadeIn, nullptr, 0, 0);
      break;
    case kEditPartFadeOut:
      ShowRangeInVideo(project, false, end - o->ple_FadeOut, end - 1, nullptr, 0, 0);
      break;
    case kEditPartWhole:
      NotifyPositionChanged(project, start, 0, 0);
      NotifyPositionChanged(project, end - start, 1, 0);
      NotifyPositionChanged(project, end, 2, 0);
      ShowRangeInVideo(project, false, x0, end - 1, nullptr, 0, 0);
      break;
    default: break;
  }
  // The tip would cover the context menu that button opens.
  const int menuButton = ::GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_LBUTTON : VK_RBUTTON;
  if ((::GetAsyncKeyState(menuButton) & 0x8000) != 0) return;
  static constexpr int kTipText[kEditPartNone] = {654, 650, 652, 651, 653, 862, 750, 751};
  if (CToolTip* tip = GetViewToolTip(project)) {
    (void)ObjectTipText(tip, project, o, kTipText[part], true);
    PresentDragTooltip(tip);
  }
}

namespace {

// Panes 1 and 2 around the range's ends at `samples` samples for every
// `pixels` pixels.
int SplitRangeAtScale(ProjektInfo* project, int status, int64_t samples, int64_t pixels) {
  if (project == nullptr) return status;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return status;
  const int64_t length = std::max<int64_t>(project->pi_Length, 0);
  ViewMapping& whole = first->si_Views[0];
  whole.vm_First = 0;
  whole.vm_Last = length;
  const int64_t ends[2] = {project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right};
  for (int pane = 1; pane <= 2; ++pane) {
    ViewMapping& m = first->si_Views[pane];
    const int64_t half = static_cast<int64_t>(m.vm_Width / 2) * samples / pixels;
    m.vm_First = std::max<int64_t>(ends[pane - 1] - half, 0);
    m.vm_Last = std::min<int64_t>(ends[pane - 1] + half, length);
    m.vm_ValueTop = whole.vm_ValueTop;
    m.vm_ValueBottom = whole.vm_ValueBottom;
  }
  for (int pane = 0; pane < 3; ++pane) ApplyPaneSection(project, pane, 0, 0);
  if (status == 0) RefreshProjectWindow(project, 1);
  return status;
}

}  // namespace

int SplitRange(ProjektInfo* project, int status) { return SplitRangeAtScale(project, status, 1, 1); }

int SplitRangeForVideo(ProjektInfo* project, int status) {
  if (project == nullptr) return status;
  // One video frame a pixel, counted exactly (a 24th of a second at 44.1
  // kHz is 1837.5 samples); a project without a rate keeps one sample.
  if (project->pi_Rate <= 0) return SplitRangeAtScale(project, status, 1, 1);
  return SplitRangeAtScale(project, status, project->pi_Rate, GetUnitsPerSecond(project->pi_TimeUnit));
}

}  // namespace rx
