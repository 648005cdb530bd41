#include "shell/view/open_file.h"

#include <algorithm>
#include <cctype>

#include "engine/core/failure.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/import/filecheck.h"
#include "engine/import/fileproblem.h"
#include "engine/import/rawimport.h"
#include "io/codec/codec_reader.h"
#include "engine/periphery/edl_project.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/systembase.h"
#include "shell/objecteditor/default_arrangement.h"
#include "engine/periphery/waveview.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/import/wavechunks.h"
#include "engine/storage/waveformat.h"
#include "engine/import/import_probes.h"
#include "engine/import/largewave.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/win/winapi.h"
#include "shell/menus/menu_commands.h"
#include "shell/services/project_view.h"
#include "shell/view/layout_file.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

constexpr int kMsgFormatNotSupported = 21270;

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string Capitalised(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// The loading bit stays set only while this load runs.
class LoadingWave {
 public:
  explicit LoadingWave(bool on) : on_(on) {
    if (on_) SetRuntimeFlag(kRuntimeLoadingWave, true);
  }
  ~LoadingWave() {
    if (on_) SetRuntimeFlag(kRuntimeLoadingWave, false);
  }
  LoadingWave(const LoadingWave&) = delete;
  LoadingWave& operator=(const LoadingWave&) = delete;

 private:
  bool on_;
};

bool IsHardDiskProjectBeside(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  const int32_t type = CheckFile(&h, path, true, false, 0);
  if (h != nullptr) MyClose(h);
  return type == kFtHdProject || type == kFtOldHdProject;
}


// Extensions of wave-project files: one the check cannot tell the kind of
// is a damaged project, not a file of a foreign format.
bool IsWaveProjectExtension(const std::string& ext) {
  static const char* const kProjects[] = {".hdp", ".hmp", ".hap", ".hgp", ".hpp"};
  return std::any_of(std::begin(kProjects), std::end(kProjects), [&](const char* e) { return ext == e; });
}

enum class OpenKind { kAudio, kWaveProject, kRamProject, kVirtualProject, kLayout, kEdl, kCueSheet, kNone };

OpenKind KindOfType(int32_t type) {
  switch (type) {
    case kFtWave24Stereo: case kFtWave24Mono: case kFtWave20Stereo: case kFtWave20Mono:
    case kFtWave: case kFtReader: case kFtMp3Surround: case kFtMpeg4:
    // 32-bit integer, RF64 and many-channel WAVs: the loader opens them as
    // work copies.
    case kFtWave32IntStereo: case kFtWave32IntMono: case kFtLargeWave:
      return OpenKind::kAudio;
    case kFtOldHdProject: case kFtHdProject: return OpenKind::kWaveProject;
    case kFtOldRamProject: case kFtRamProject: return OpenKind::kRamProject;
    case kFtOldPlayList: case kFtOldVip: case kFtOldVip2: case kFtOldVip3: case kFtVirtualProject:
      return OpenKind::kVirtualProject;
    case kFtLayout: return OpenKind::kLayout;
    case kFtEdl: return OpenKind::kEdl;
    case kFtCueSheet: return OpenKind::kCueSheet;
    default: return OpenKind::kNone;
  }
}

// A RIFF WAVE file whose format chunk reads but names a format the program
// does not take.
bool IsRefusedWave(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  WaveFormatInfo f;
  const bool read = ReadWaveFormatInfo(h, &f);
  MyClose(h);
  return read && !WaveFormatProblem(f).empty();
}

// The caption of a message about one file: its name, then the program's.
std::string CaptionFor(const std::string& path) { return GetPathFileName(path) + " - " + ProgramTitle(); }

// One message, naming the file in its first line and its caption, and why
// it was not opened. A file of a kind no reader here takes gets the
// format message; a damaged or empty file of a kind it reads gets the fault.
void TellNotOpened(const std::string& path, const std::string& why, bool foreignKind) {
  std::string text = path + "\n\n";
  if (foreignKind) {
    text += ResString(kMsgFormatNotSupported, "This file format is not supported. The file cannot be loaded !");
    if (!why.empty()) text += "\n(" + Capitalised(why) + ".)";
  } else {
    text += "The file cannot be loaded: " + why + ".";
  }
  (void)ShowMessageTitled(text, CaptionFor(path), MB_ICONERROR);
}

// A media file the codecs open that holds no sound they can decode.
void TellNoSoundStream(const std::string& path) {
  (void)ShowMessageTitled(path + "\n\n" + kNoAudioStreamText, CaptionFor(path), MB_ICONERROR);
}

// A file the check found no opener for; `codecTried`: the codec layer was
// asked to decode it and could not.
void TellRefused(const std::string& path, int32_t type, bool codecTried) {
  if (type == kFtCueSheet) {
    TellNotOpened(path, "cue sheets cannot be opened by this version", true);
    return;
  }
  if (type == kFtMediaStream) {
    TellNotOpened(path, "it is a Windows Media file, which this version cannot read", true);
    return;
  }
  // A media container without sound says so in the words of its probe.
  if (type == kFtUnknown && ProbeMediaAudioStream(path) == MediaStreamProbe::kNoAudioStream) {
    TellNoSoundStream(path);
    return;
  }
  ContentProblem problem = DescribeContentProblem(path);
  // The codecs read these kinds of sound: one they could not decode is
  // damaged or cut short, not of a kind this version lacks.
  if (const std::string coded = codecTried ? CodedSoundKind(path) : std::string(); !coded.empty()) {
    TellNotOpened(path, "it is " + coded + " file whose sound cannot be decoded (damaged or cut short)", false);
    return;
  }
  // A wave-project file the check could not read is a damaged one, not a
  // foreign format.
  if (IsWaveProjectExtension(Extension(path))) {
    TellNotOpened(path, "it is no readable wave project" + (problem.why.empty() ? std::string() : " (" + problem.why + ")"),
                  false);
    return;
  }
  TellNotOpened(path, problem.why, problem.foreignKind || problem.why.empty());
}

// The same file open already: a wave project with a window, or the view
// that shows it, comes to the front (as an opened file is shown) and is
// the answer; any other open copy is closed so the file is read again.
// (Closing a viewed wave would fail, the view still plays it, and a
// second project of the one file would follow.)
ProjektInfo* FindOpenCopy(const std::string& path, bool* answered) {
  *answered = false;
  for (int which : {1, 2}) {
    ProjektInfo* open = FindProjekt(nullptr, which, 0, path.c_str());
    if (open == nullptr) continue;
    ProjektInfo* view = open->pi_Kind == kProjektWave ? periphery::FindVipForWaveProjekt(open) : nullptr;
    if (open->pi_Kind == kProjektWave && (open->pi_Window != nullptr || view != nullptr)) {
      *answered = true;
      return ShowOpenedProject(open);
    }
    if (platform::FileExists(path)) (void)CloseProjekt(open, 0);
    return nullptr;
  }
  return nullptr;
}

}  // namespace

bool IsPlainArrangement(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
}

namespace {

// The arrangement the channels of a file go into: the one given, else a
// new one, else (only one may be open) the one the user works in.
ProjektInfo* ArrangementForChannels(ProjektInfo* target, bool* made) {
  *made = false;
  if (IsPlainArrangement(target) && !IsClipProjekt(target)) return target;
  if (ProjektInfo* fresh = NewVirtualProject(); fresh != nullptr) {
    *made = true;
    return fresh;
  }
  for (ProjektInfo* a = SysBase != nullptr ? ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts) : nullptr; a;
       a = ListNextAs(a)) {
    if (IsPlainArrangement(a) && !IsClipProjekt(a)) return a;
  }
  return nullptr;
}

bool HoldsObjects(const ProjektInfo* arrangement) {
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    if (!ListIsEmpty(&t->si_Objects)) return true;
  }
  return false;
}

// An arrangement with nothing in it yet plays at the file's rate: there is
// nothing of another rate to keep, and no question to ask about it.
void TakeRateOfFile(ProjektInfo* arrangement, const std::string& path) {
  if (HoldsObjects(arrangement)) return;
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return;
  WaveFormatInfo f;
  const bool read = ReadWaveFormatChunk(h, &f, nullptr, nullptr);
  MyClose(h);
  const int32_t rate = static_cast<int32_t>(f.sampleRate);
  if (!read || rate <= 0 || static_cast<uint32_t>(rate) > kMaxWaveRate || rate == arrangement->pi_Rate) return;
  // Its length stays as long in seconds.
  if (arrangement->pi_Rate > 0) arrangement->pi_Length = arrangement->pi_Length * rate / arrangement->pi_Rate;
  arrangement->pi_Rate = rate;
}

}  // namespace

ProjektInfo* OpenChannelsAsTracks(const std::string& path, ProjektInfo* target) {
  bool made = false;
  ProjektInfo* arrangement = ArrangementForChannels(target, &made);
  if (arrangement == nullptr) return nullptr;
  const bool wasEmpty = !HoldsObjects(arrangement);
  TakeRateOfFile(arrangement, path);
  // The import asks where the channels' files go (once for an
  // arrangement), places them from the arrangement's first range track on
  // and groups them; a refusal or a cancel is its own to tell.
  const LargeWaveImportResult r = ImportLargeWaveFile(arrangement, path, LargeWaveImportOptions{});
  if (r.status != 1) {
    // Nothing of the user's went into an arrangement made for the file.
    if (made) (void)CloseProjekt(arrangement, 0);
    return nullptr;
  }
  if (wasEmpty) {
    // The file is all there is to see: every channel's track, its length.
    const int tracks = arrangement->pi_Mode;
    for (int pane = 0; pane < 3; ++pane) {
      arrangement->pi_VisibleStartChannels[pane] = 0;
      arrangement->pi_VisibleEndChannels[pane] = tracks;
    }
  }
  (void)ShowProjectInWindow(arrangement);
  if (wasEmpty) ShowWholeProject(arrangement, true, false);
  (void)RefreshProjectWindow(arrangement, 1);
  return arrangement;
}

namespace {
// Read by the caller of the last open on the user-interface thread.
bool keptByUser = false;
}  // namespace

bool LastOpenKeptByUser() { return keptByUser; }

ProjektInfo* OpenFileByType(const std::string& path, int loadFlag, int showErrors, ProjektInfo* target,
                            ProjektInfo** out, uint32_t flags) {
  if (out != nullptr) *out = nullptr;
  keptByUser = false;
  const std::string ext = Extension(path);
  if (ext == ".m3u") return nullptr;  // play lists come in by a drop
  bool answered = false;
  if (ProjektInfo* open = FindOpenCopy(path, &answered); answered) {
    if (out != nullptr) *out = open;
    return open;
  }
  // A path that is no readable file is named as such before anything opens
  // it (a pipe would keep the open waiting).
  if (const std::string why = DescribePathProblem(path); !why.empty()) {
    if (showErrors != 0) TellNotOpened(path, why, false);
    return nullptr;
  }
  // Saves of this file that were killed left their work files beside it;
  // those no running program holds go now.
  (void)periphery::RemoveKilledSaveLeftovers(path);
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) {
    if (showErrors != 0) TellNotOpened(path, "it cannot be read", false);
    return nullptr;
  }
  // The check stays silent: a refused file gets one message below, which
  // says why.
  const int32_t type = CheckFile(&h, path, false, false, flags & ~(kOpenForLayout | 0x1u));
  if (h != nullptr) MyClose(h);
  // A wave project holds one or two channels: a file of more is split, one
  // project per channel on tracks of an arrangement.
  if (type == kFtLargeWave && WaveFileChannelCount(path) > 2) {
    ProjektInfo* arrangement = OpenChannelsAsTracks(path, target);
    if (out != nullptr) *out = arrangement;
    return arrangement;
  }
  // Read before the load, which may set the header's size right.
  const std::string cutData =
      showErrors != 0 && KindOfType(type) == OpenKind::kAudio ? DescribeCutWaveData(path) : std::string();
  ProjektInfo* project = nullptr;
  // What no reader of the program takes may still be a sound the codec
  // layer decodes (AAC, Opus, FLAC, Windows Media audio ...): it becomes a
  // wave project of its own WAV file.
  // A WAV file whose format this program refuses is told why (its header
  // names 0 channels, say), not handed on to be told it holds no sound.
  const bool codecCandidate =
      type == kFtMpeg4 || (KindOfType(type) == OpenKind::kNone && type != kFtCueSheet && type != kFtLayout &&
                           type != kFtEdl && !IsWaveProjectExtension(Extension(path)) && !IsRefusedWave(path));
  // Its answer alone: a file opened without sound is told here, named like
  // every other refusal (random bytes are sometimes taken for a container).
  const int codecReadable = codecCandidate ? ProbeThroughDirectShow(path) : 0;
  if (codecReadable < 0) {
    if (showErrors != 0 && !IsQuietMode()) TellNoSoundStream(path);
    return nullptr;
  }
  if (codecReadable == 1) {
    project = ImportFileThroughDirectShow(nullptr, path, 0);
    if (project == nullptr) return nullptr;
  } else switch (KindOfType(type)) {
    case OpenKind::kAudio:
    case OpenKind::kWaveProject: {
      const int kind = KindOfType(type) == OpenKind::kAudio ? 32 : 2;
      // Only an explicit insert puts an audio file into the arrangement
      // given; the command line and layouts name files to be seen in their
      // own windows.
      const bool intoArrangement = (flags & 0x1) != 0 && IsPlainArrangement(target);
      LoadingWave loading(!intoArrangement);
      if (intoArrangement) {
        project = LoadWaveProject(target, 0, path.c_str(), 1, 1, 1, 0, 0);
      } else {
        std::string name = path;
        project = LoadHDProjekt(name, nullptr, kind, showErrors != 0, nullptr, nullptr, "", false, 0, 0);
      }
      break;
    }
    case OpenKind::kRamProject: {
      std::string name = path;
      project = LoadHDProjekt(name, nullptr, 1, showErrors != 0, nullptr, nullptr, "", false, 0, 0);
      break;
    }
    case OpenKind::kVirtualProject: {
      // A layout opens its arrangements beside the waves and wave views its
      // earlier lines opened: closing them here would lose their windows.
      // The reading itself says so; the open flag's bit is shared with the
      // command line and the recent-file lists, which do close first.
      if ((RuntimeFlags2.load() & kRuntime2LoadingLayout) == 0) {
        // The user kept an arrangement open (refused to close it): it stays.
        if (CloseAllForOpening() == 0 && SysBase != nullptr && !ListIsEmpty(&SysBase->sb_PLProjekts)) {
          keptByUser = true;
          return nullptr;
        }
      }
      project = projectfile::LoadPlayListProjekt(path, loadFlag != 0, (flags & kOpenNotShown) == 0, nullptr);
      if (project != nullptr) ReloadLinkedMedia(project);
      if (project == nullptr) project = NewVirtualProject();
      break;
    }
    case OpenKind::kLayout:
      // A layout named by the layout being read is not read again: one
      // naming itself, or two naming each other, would never end.
      if ((RuntimeFlags2.load() & kRuntime2LoadingLayout) == 0) (void)ReadLayoutFile(path, true, true);
      return nullptr;
    case OpenKind::kEdl:
      (void)periphery::ImportEdlCommand(path.c_str());
      return nullptr;
    case OpenKind::kCueSheet:
    case OpenKind::kNone:
      if (showErrors != 0) TellRefused(path, type, codecCandidate);
      return nullptr;
  }
  // What the user sees of a WAV file whose data stops before its header
  // says is all there is: the user learns that much is missing.
  if (project != nullptr && !cutData.empty()) {
    (void)ShowMessageTitled(path + "\n\nThe file is incomplete: " + cutData + ". What it holds was opened.",
                            CaptionFor(path), MB_ICONWARNING);
  }
  // The user named the file to see it: its window comes up (or to the
  // front). A file put into an arrangement is seen there already.
  if (project != nullptr && (flags & kOpenNotShown) == 0) {
    if ((flags & 0x1) != 0 && IsPlainArrangement(target)) {
      (void)ShowProjectInWindow(target);
    } else {
      project = ShowOpenedProject(project);
    }
  }
  if (out != nullptr) *out = project;
  return project;
}

int CloseAllForOpening() {
  if (SysBase == nullptr) return 1;
  ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts);
  while (a != nullptr) {
    ProjektInfo* next = ListNextAs(a);
    (void)CloseProjekt(a, 1);
    // Still open: the user answered Cancel, which ends the opening; the
    // arrangements after it are not asked about.
    if (IsValidVip(a)) return 0;
    // Closing one arrangement may close others' wave projects, never other
    // arrangements; the next one is still valid.
    a = next != nullptr && IsValidVip(next) ? next : nullptr;
  }
  // A kept arrangement keeps the wave projects its objects play, and the
  // windows of the others the user sees beside it.
  if (!ListIsEmpty(&SysBase->sb_PLProjekts)) return 0;
  return CloseAllProjekte(0);
}

ProjektInfo* ShowOpenedProject(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  if (project->pi_Kind == kProjektWave && !periphery::IsWaveProjektModeOption()) {
    ProjektInfo* view = periphery::FindVipForWaveProjekt(project);
    if (view == nullptr) view = periphery::BuildVipFromWaveProjekt(project, false);
    if (view != nullptr) {
      (void)ShowProjectInWindow(view);
      return view;
    }
  }
  (void)ShowProjectInWindow(project);
  return project;
}

ProjektInfo* LoadWaveProject(ProjektInfo* target, int /*reserved*/, const char* path, int insert, int addToRecent,
                             int /*loadFlag*/, uint32_t flags, uint32_t loadFlags) {
  if (target != nullptr) {
    auto* frame = static_cast<CWnd*>(target->pi_Window);
    if (frame != nullptr && frame->m_hWnd != nullptr && ::IsIconic(frame->m_hWnd)) target = nullptr;
  }
  std::string file = path != nullptr ? path : "";
  if (file.empty()) {
    std::string folder, name;
    if (ShowFileDialog(21274, folder, name, ResString(21265, "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||"), 0, 0,
                       nullptr, &file) != 1 ||
        file.empty()) {
      return nullptr;
    }
  }
  const bool arrangementTarget = IsPlainArrangement(target);
  LoadingWave loading(!arrangementTarget);
  // Media named by a project that moved is looked for beside the project.
  if (target != nullptr && SettingsFlag(8, kFlags8ResolveMediaPaths) &&
      (flags & (kLoadAudioItself | kLoadNoPathResolving)) == 0) {
    (void)ResolveMediaPath(target, file);
  }
  // The project file a hard-disk project made of this audio file keeps.
  std::string chosen = file;
  std::string source;
  int kind = 32;
  if ((flags & kLoadAudioItself) == 0) {
    std::string project = file;
    SetProjektFileExtension(project, ProjektFlagsFromExtension(file));
    if (project != file && platform::FileExists(project) && IsHardDiskProjectBeside(project)) {
      chosen = project;
      source = file;
      kind = 2;
    }
  }
  ProjektInfo* loaded =
      LoadHDProjekt(chosen, nullptr, kind, false, nullptr, target, source, insert != 0, loadFlags, 0);
  if (loaded == nullptr) {
    if ((flags & (kLoadAudioItself | kLoadNoGenericReaders)) != 0 || !platform::FileExists(file)) return nullptr;
    loaded = OpenAudioFile(nullptr, file, 0, 0, 10);
    if (loaded == nullptr) return nullptr;
    if (!arrangementTarget) {
      loaded = ShowOpenedProject(loaded);
    } else if (insert != 0) {
      (void)BuildVipObjectForLoadedFile(loaded, target, nullptr, 101, 0);
    }
  }
  if (addToRecent != 0 && !arrangementTarget) {
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(file.c_str());
  }
  return loaded;
}

bool LoadWindowLayout(const std::string& path, int placeMainWindow, int openProjects) {
  return ReadLayoutFile(path, openProjects != 0, placeMainWindow != 0) > 0;
}


namespace {

// Documents the panel may open: what a reader shows, never what runs.
bool IsReadingKind(const std::string& ext) {
  static const char* const kKinds[] = {".htm", ".html", ".pdf", ".txt", ".rtf", ".png", ".jpg", ".gif"};
  return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* e) { return ext == e; });
}

bool IsWebAddress(const std::string& text) {
  std::string head = text.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// A path below a folder: relative, no ".." step, no control characters.
bool StaysBelow(const std::string& relative) {
  if (relative.empty() || relative[0] == '/' || relative[0] == '\\') return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return std::none_of(relative.begin(), relative.end(), [](unsigned char c) { return c < 0x20; });
}

// A whole decimal number from 1 to 0xFFFF; 0 otherwise.
unsigned DecimalId(const std::string& text) {
  if (text.empty() || text.size() > 5) return 0;
  unsigned v = 0;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return 0;
    v = v * 10 + (c - '0');
  }
  return v <= 0xFFFF ? v : 0;
}

int OpenWithShell(const std::string& target) {
  return reinterpret_cast<uintptr_t>(ShellExecute(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED)) > 32
             ? 1
             : 0;
}

}  // namespace

int PlayTutorialVideo(const std::string& name) {
  static const char* const kVideo[] = {".avi", ".mpg", ".mov", ".qt", ".qvx", ".wmv", ".asf"};
  const std::string ext = Extension(name);
  if (name.find_first_of("/\\") != std::string::npos || !StaysBelow(name) ||
      std::none_of(std::begin(kVideo), std::end(kVideo), [&](const char* e) { return ext == e; })) {
    return FALSE;
  }
  const std::string folder = platform::ProgramFolder();
  if (folder.empty() || !platform::FileExists(folder + "/Tutorials/" + name)) return FALSE;
  // The project windows have no video display yet: nothing can play it.
  return FALSE;
}

int RunAssistantAction(int kind, const char* text) {
  if (text == nullptr) return 0;
  const std::string t(text);
  switch (kind) {
    case 1:
      return PlayTutorialVideo(t);
    case 2:
      if (IsWebAddress(t)) return OpenWithShell(t);
      return IsReadingKind(Extension(t)) && platform::FileExists(t) ? OpenWithShell(t) : 0;
    case 3: {
      if (!StaysBelow(t) || !IsReadingKind(Extension(t))) return 0;
      const std::string folder = platform::ProgramFolder();
      const std::string path = folder + "/" + t;
      return !folder.empty() && platform::FileExists(path) ? OpenWithShell(path) : 0;
    }
    case 4: {
      const unsigned topic = DecimalId(t);
      CWinApp* app = AfxGetApp();
      if (topic == 0 || app == nullptr) return 0;
      app->WinHelp(topic);
      return 1;
    }
    case 5: {
      const unsigned id = DecimalId(t);
      std::string path;
      CWinApp* app = AfxGetApp();
      // Only what the user could choose from the menus themselves.
      if (id == 0 || app == nullptr || app->m_pMainWnd == nullptr || !GetMenuPathOfCommand(&path, id, true)) return 0;
      ::PostMessage(app->m_pMainWnd->GetSafeHwnd(), WM_COMMAND, id, 0);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace rx
