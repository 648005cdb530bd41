/*
 * Finds open projects by name, makes the short-lived ones that live under fixed names, and deletes
 * the files wave projects leave behind. Each maker closes the earlier holder of its name, fills a
 * request from the source project, and hands it to one helper that creates the project and marks
 * its files temporary. That mark matters later: the closing path deletes by it, while the deletion
 * a user confirmed goes by the listed file family instead. Searches read the two open-project
 * lists under SysBase, wave projects in one and arrangements in the other. Names are collected
 * before a project closes, because its records cannot be read afterwards.
 */
#include "engine/project/tempprojects.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/failure.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/clip_sound.h"
#include "engine/import/filecheck.h"
#include "engine/periphery/folders.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/project_engine.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/projektprobe.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/folders.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

// The extension with its dot, from the last dot on: "take.1.wav" gives ".wav". A dot that lies
// before the last slash belongs to a folder, so "a.b/take" gives an empty string.
std::string Ext(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}
// Cuts off exactly what Ext returns and keeps any folder in front: "/x/take.wav" becomes
// "/x/take".
std::string Base(const std::string& name) { return name.substr(0, name.size() - Ext(name).size()); }
bool IEq(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
// Brings a folder to the one form in which folders are compared here. An empty string stays empty
// rather than becoming "/", since Matches reads an empty folder as any folder.
std::string WithSlash(std::string f) {
  for (char& c : f) if (c == '\\') c = '/';
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// Swaps four project extensions, in any letter case, for the one the open project is listed under:
// "song.hmp" is searched as "song.mp3". Other names pass through unchanged.
std::string ReaderName(const std::string& name) {
  static const char* const kMap[][2] = {{".HMP", ".mp3"}, {".HAP", ".aif"}, {".HGP", ".ogg"},
                                        {".HPP", ".MPG"}};
  for (const auto& m : kMap) {
    if (IEq(Ext(name), m[0])) return Base(name) + m[1];
  }
  return name;
}

// Compares names and folders without regard to case. A wave project that is not held in RAM and is
// named "take.wav" answers to "take.HDP" and not to its own name, which is why FindProjekt
// searches a second time for ".wav" names.
bool Matches(const ProjektInfo* p, const std::string& name, const std::string& folder) {
  std::string own = p->pi_Name;
  if (p->pi_Kind == kProjektWave && !(p->pi_FileFlags & kSiRam) && IEq(Ext(own), ".wav")) {
    own = Base(own) + ".HDP";
  }
  if (!IEq(own, name)) return false;
  return folder.empty() || IEq(WithSlash(p->pi_Folder), folder);
}

// The option bits add up: with 3 a project must pass both tests. Bit 2 also turns away a read-only
// project whose state flag 0x8000000 is set.
bool PassesOptions(const ProjektInfo* p, int options) {
  if ((options & 1) && !(p->pi_FileFlags & kSiReader)) return false;
  if ((options & 2) && (!(p->pi_Flags & kPiReadOnlyData) || (p->pi_StateFlags & 0x8000000))) {
    return false;
  }
  return true;
}

ProjektInfo* Walk(const ListHeader* list, const std::string& name, const std::string& folder,
                  int options) {
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p)) {
    if (PassesOptions(p, options) && Matches(p, name, folder)) return p;
  }
  return nullptr;
}

// Closes the open project of that name; false when it stays open.
bool CloseNamed(ProjektInfo* open) {
  // Nothing open counts as closed, so callers can pass the result of a search straight in.
  if (open == nullptr) return true;
  CloseProjektAndFiles(open);
  // After the close the pointer may name a project that no longer exists. It is handed to the
  // validity checks and not read here.
  if (IsValidPhysicalPI(open) || IsValidVip(open)) {
    ShowMessageText("Old Clip cannot be closed!", 0x10);
    return false;
  }
  return true;
}

// The first track stands for the whole project; a project without tracks gives 16.
int32_t FirstBits(const ProjektInfo* p) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  return s != nullptr ? s->si_Bits : 16;
}

// The first track's flags cut to their low 23 bits, so higher bits do not reach the new project.
// Without a track the new project is asked for in RAM.
uint32_t FirstFlags(const ProjektInfo* p) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  return s != nullptr ? (s->si_Flags & 0x7FFFFF) : kSiRam;
}

// Takes the request by reference and leaves it usable, so that a caller can change the storage and
// try again after a null result.
ProjektInfo* MakeTemporary(NewProjectRequest& r, const ProjektInfo* source) {
  ProjektInfo* p = SendNewProjectCommand(&r);
  // Both globals are cleared before the result is tested, so a failed request leaves no pointer
  // behind either.
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) return nullptr;
  MarkProjektFilesTemporary(p);
  p->pi_Displays = 1;
  p->pi_ActiveDisplay = 0;
  p->pi_Rate = source->pi_Rate;
  p->pi_ViewOptionSet = source->pi_ViewOptionSet;
  // Covers each track over its full length, from 0 to si_Size, not just the part the caller is
  // going to write.
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    MarkBlocksReadable(s, 0, s->si_Size);
  }
  return p;
}

// Fills what the temporary projects share. Name, folder and storage flags stay with the caller,
// and a source with a mode of 0 or less still gets one channel.
void FillFromSource(NewProjectRequest& r, const ProjektInfo* source, int64_t length) {
  r.kind = source->pi_Kind;
  r.channels = source->pi_Mode > 0 ? source->pi_Mode : 1;
  r.length = length;
  r.rate = source->pi_Rate;
  r.tempo = source->pi_Tempo;
  r.ticksPerQuarter = source->pi_TicksPerQuarter;
  r.show = 0;
  r.bits = FirstBits(source);
}

}  // namespace

// Searches wave projects first, then arrangements, so with which = 3 a wave project wins over an
// arrangement that matches as well. Null when nothing matches or SysBase is not there yet.
ProjektInfo* FindProjekt(const char* name, int which, int options, const char* folder) {
  if (SysBase == nullptr) return nullptr;
  std::string n = name != nullptr ? name : "";
  std::string f = folder != nullptr ? folder : "";
  // With a null name the folder is a full path and is split at its last slash: "/a/b.HDP" becomes
  // the name "b.HDP" in "/a/". A path without a slash is all name and matches in any folder.
  if (name == nullptr && !f.empty()) {
    const size_t slash = f.find_last_of("/\\");
    n = slash == std::string::npos ? f : f.substr(slash + 1);
    f = slash == std::string::npos ? "" : f.substr(0, slash + 1);
  }
  // Matches compares against a folder in this form, so one passed without its closing slash would
  // otherwise find nothing.
  if (!f.empty()) f = WithSlash(f);
  if (which & 1) {
    const std::string searched = ReaderName(n);
    if (ProjektInfo* p = Walk(&SysBase->sb_Projekts, searched, f, options)) return p;
    // The first walk finds a RAM project named ".wav"; one on disk is compared as ".HDP" and needs
    // this second walk.
    if (IEq(Ext(searched), ".wav")) {
      if (ProjektInfo* p = Walk(&SysBase->sb_Projekts, Base(searched) + ".HDP", f, options)) return p;
    }
  }
  if (which & 2) {
    // Arrangements are searched under the name as given, without the extension swap, and the
    // options do not narrow them.
    if (ProjektInfo* p = Walk(&SysBase->sb_PLProjekts, n, f, 0)) return p;
  }
  return nullptr;
}

// A null project leaves the name part empty, giving "_3.HDP" for number 3, and a null extension
// adds none.
std::string MakeNumberedProjektFileName(const ProjektInfo* project, int number, const char* ext) {
  const std::string name = project != nullptr ? project->pi_Name : "";
  return Base(name) + "_" + std::to_string(number) + (ext != nullptr ? ext : "");
}

// Returns 0 and leaves the name alone when no open project has it, else 1 with the first free
// number put before the extension: "take.wav" becomes "take1.wav", then "take2.wav". Open projects
// are what it checks, not files on disk. An empty folder makes the name unique across all folders.
int MakeUniqueOpenName(const std::string& folder, std::string& name, int which) {
  if (FindProjekt(name.c_str(), which, 0, folder.empty() ? nullptr : folder.c_str()) == nullptr) {
    return 0;
  }
  const std::string base = Base(name), ext = Ext(name);
  for (int n = 1;; ++n) {
    const std::string candidate = base + std::to_string(n) + ext;
    if (FindProjekt(candidate.c_str(), which, 0, folder.empty() ? nullptr : folder.c_str()) ==
        nullptr) {
      name = candidate;
      return 1;
    }
  }
}

// The comparison is exact, letter case included, and each kind has its own name: a wave project
// called "VirtClip" is no clip.
int IsClipProjekt(const ProjektInfo* p) {
  if (p == nullptr) return 0;
  if (p->pi_Kind == kProjektWave) return std::strcmp(p->pi_Name, "Clip") == 0 ? 1 : 0;
  return std::strcmp(p->pi_Name, "VirtClip") == 0 ? 1 : 0;
}

ProjektInfo* GetClipProjekt(int kind) {
  if (SysBase == nullptr) return nullptr;
  const ListHeader* list = kind == kProjektWave ? &SysBase->sb_Projekts : &SysBase->sb_PLProjekts;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p)) {
    if (IsClipProjekt(p)) return p;
  }
  return nullptr;
}

namespace {

constexpr int kFolderKindClip = 21;
constexpr int kFolderKindVirtClip = 37;

// The clipboard's dialog folder; the temporary folder while none is known.
std::string ClipFolder(int kind) {
  const std::string folder = periphery::GetDefaultFolder(kind, nullptr);
  return folder.empty() ? WithSlash(GetTempFolder()) : WithSlash(folder);
}

}  // namespace

// The old clip has to go first because the new one takes the same fixed name. If it stays open,
// the result is null and no new clip is made.
ProjektInfo* CreateClipProjekt(ProjektInfo* source, int64_t length, int32_t tracks) {
  if (source == nullptr) return nullptr;
  if (!CloseNamed(GetClipProjekt(source->pi_Kind))) return nullptr;
  // The sound the old clip kept for itself goes with it.
  if (source->pi_Kind != kProjektWave) ReleaseUnusedClipSounds();
  NewProjectRequest r;
  FillFromSource(r, source, length);
  const ProjectSettings& set = GetProjectSettings();
  if (source->pi_Kind == kProjektWave) {
    r.name = "Clip";
    // The setting picks disk (1) or RAM (2). Any other value follows the source's first track and
    // uses the temporary folder instead of the clip folder.
    switch (set.clipStorage) {
      case 1: r.flags = kSiDisk | kSiWaveFile; r.folder = ClipFolder(kFolderKindClip); break;
      case 2: r.flags = kSiRam; r.folder = ClipFolder(kFolderKindClip); break;
      default:
        // Clears the storage bits and sets them anew, keeping the track's other flags. A source
        // that is not in RAM thus gets a wave file on disk, whatever storage it had itself.
        r.flags = (FirstFlags(source) & ~kStorageMask) |
                  ((FirstFlags(source) & kSiRam) ? kSiRam : (kSiDisk | kSiWaveFile));
        r.folder = WithSlash(GetTempFolder());
        break;
    }
  } else {
    r.name = "VirtClip";
    r.folder = ClipFolder(kFolderKindVirtClip);
    r.templateIndex = source->pi_TemplateIndex;
    r.requestFlags |= 0x100;
    // A track count of 0 or less keeps the source's own number of tracks.
    if (tracks > 0) r.channels = tracks;
    r.flags = kSiRam;
  }
  if (!set.showClip) r.requestFlags |= 0x8;
  ProjektInfo* p = MakeTemporary(r, source);
  // A wave clip that could not be made in RAM gets a second try on disk, in the clip folder. The
  // flags are compared as a whole, so a request that carries further bits beside kSiRam is not
  // tried again.
  if (p == nullptr && r.flags == kSiRam && source->pi_Kind == kProjektWave) {
    r.flags = kSiDisk | kSiWaveFile;
    r.folder = ClipFolder(kFolderKindClip);
    p = MakeTemporary(r, source);
  }
  if (p != nullptr) p->pi_Flags2 |= 0x4;
  return p;
}

ProjektInfo* GetPreviewProjekt() { return FindProjekt("Preview", 1, 0, nullptr); }

ProjektInfo* CreatePreviewProjekt(ProjektInfo* source, int64_t length) {
  if (source == nullptr) return nullptr;
  if (!CloseNamed(GetPreviewProjekt())) return nullptr;
  NewProjectRequest r;
  FillFromSource(r, source, length);
  // Takes the flags of the project itself, where the clip and the noise samples take those of its
  // first track, cut to the same low 23 bits.
  r.flags = source->pi_FileFlags & 0x7FFFFF;
  r.name = "Preview";
  r.folder = WithSlash(GetTempFolder());
  return MakeTemporary(r, source);
}

// 0 is the noise print; any other number gives the sound-clone sample.
const char* GetTempSampleName(int which) {
  return which == 0 ? "NoisePrintSampleTemp" : "SoundCloneSampleTemp";
}

ProjektInfo* GetNoisePrintProjekt(int which) {
  return FindProjekt(GetTempSampleName(which), 1, 0, nullptr);
}

std::string NoisePrintSampleFolder() {
  return WithSlash(platform::SettingsFolder()) + "fx-preset/NoisePrintSamples/";
}

namespace {

// A temporary project shaped like the source in a folder below the
// noise-print samples, made when missing (told when it cannot be).
ProjektInfo* CreateInSampleFolder(ProjektInfo* source, int64_t length, const std::string& folder,
                                  const char* waveName) {
  std::error_code ec;
  // The error code is not looked at: a folder that exists already is fine, and the test below
  // decides.
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    ShowMessageText("Couldn't create necessary directory.", 0x30);
    return nullptr;
  }
  NewProjectRequest r;
  FillFromSource(r, source, length);
  // A source that is no wave project leaves the request's name as it was set up.
  if (source->pi_Kind == kProjektWave) r.name = waveName;
  r.flags = FirstFlags(source);
  r.folder = folder;
  return MakeTemporary(r, source);
}

}  // namespace

ProjektInfo* CreateNoisePrintProjekt(ProjektInfo* source, int64_t length, int which) {
  if (source == nullptr) return nullptr;
  if (!CloseNamed(GetNoisePrintProjekt(which))) return nullptr;
  return CreateInSampleFolder(source, length, NoisePrintSampleFolder(), GetTempSampleName(which));
}

ProjektInfo* CreateNoiseWizardProjekt(ProjektInfo* source, int64_t length) {
  if (source == nullptr) return nullptr;
  const std::string folder = NoisePrintSampleFolder() + "Wizard/";
  // Searched in the wizard's own folder, so a project of the same name elsewhere stays open. The
  // noise print above is searched by name alone.
  if (!CloseNamed(FindProjekt("WizardNoiseSample", 1, 0, folder.c_str()))) return nullptr;
  return CreateInSampleFolder(source, length, folder, "WizardNoiseSample");
}

int CloseTempProjekt(ProjektInfo* project) {
  // Taken off as the playing project before the close, or the playing pointer would go on naming a
  // closed project.
  if (project != nullptr && GetPlayingProjekt() == project) SetPlayingProjekt(nullptr);
  return CloseProjekt(project, 0);
}

// Walks every track's objects and stops at the first one that plays from the wave. Entries of
// another kind are passed over, even if they point to it.
int IsProjektUsedByVip(const ProjektInfo* vip, const ProjektInfo* wave) {
  if (vip == nullptr || wave == nullptr) return 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && o->ple_PI == wave) return 1;
    }
  }
  return 0;
}

int IsProjektUsedBySelectedObject(const ProjektInfo* vip, const ProjektInfo* wave) {
  if (vip == nullptr || wave == nullptr) return 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      // The same walk as above, but the object must also have bit 1 of its flags set.
      if (o->ple_Kind == kEntryObject && o->ple_PI == wave && (o->ple_Flags & 1)) return 1;
    }
  }
  return 0;
}

void RedrawVipsUsingProjekt(const ProjektInfo* wave, int countChange) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave || SysBase == nullptr) return;
  std::vector<ProjektInfo*> users;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    if (!IsProjektUsedByVip(v, wave)) continue;
    // Raised once per arrangement, however many of its objects play the wave.
    if (countChange) v->pi_ChangeCount += 1;
    users.push_back(v);
  }
  // Redrawn after the walk: a redraw may lay a window out anew.
  for (ProjektInfo* v : users) RedrawArrangement(v);
}

namespace {

constexpr int kMaxPartFiles = 16;
constexpr int kMaxFamilyChannels = 16;

// Any directory entry, a dangling link or a folder included: such a name is
// still there for the user and must not count as already gone.
bool EntryExists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// Keeps each path once, with the role and the required mark of its first entry. Callers therefore
// add the file that matters most first.
void AddFamilyFile(std::vector<WaveFamilyFile>* files, const std::string& path,
                   WaveFamilyFile::Role role, bool required) {
  if (path.empty()) return;
  for (const WaveFamilyFile& f : *files) {
    if (f.path == path) return;
  }
  files->push_back({path, role, required});
}

// Stops at the first number missing: with parts 1, 2 and 4 on disk, parts 1 and 2 are listed.
void AddPartFiles(std::vector<WaveFamilyFile>* files, const std::string& first) {
  for (int part = 1; part <= kMaxPartFiles; ++part) {
    const std::string name = LargeWavePartName(first, part);
    if (!FileExists(name)) break;
    AddFamilyFile(files, name, WaveFamilyFile::kPart, false);
  }
}

// The sample file a project header names, kept inside the project's folder:
// the stored text may hold any path, so only its file-name part is used. As
// the loader does, a file beside the project with the stored extension comes
// first (a renamed project keeps the old name in its header). Empty when the
// header names nothing usable.
std::string StoredSampleFile(const std::string& projectPath, const std::string& stored) {
  std::string posix = stored;
  for (char& c : posix) if (c == '\\') c = '/';
  const std::string name = GetPathFileName(posix);
  if (name.empty() || name == "." || name == "..") return {};
  std::string ext = GetPathExtension(name);
  if (ext.empty()) ext = ".WAV";
  std::string beside = projectPath;
  ChangeFileExtension(beside, ext, true);
  if (FileExists(beside)) return beside;
  std::string lowerExt = ext;
  for (char& c : lowerExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Tried again in lower case, since ".WAV" in the header and ".wav" on disk are different names
  // where the file system minds case.
  std::string lower = projectPath;
  ChangeFileExtension(lower, lowerExt, true);
  if (FileExists(lower)) return lower;
  // This name is returned without a check that the file exists. DeleteWaveProjectFiles passes over
  // a sample file that is missing.
  return JoinPath(GetPathFolder(projectPath), name);
}

// The project file comes last. A deletion that stops at a sample file therefore leaves it in
// place, and the family can be listed again from it.
void ListHardDiskFamily(const std::string& path, int32_t type,
                        std::vector<WaveFamilyFile>* files) {
  int32_t channels = 0;
  uint32_t flags = 0;
  std::string stored;
  if (type == kFtHdProject) {
    channels = static_cast<int32_t>(ProbeProjektFileHeader(path, kProbeChannels, &stored));
    flags = static_cast<uint32_t>(ProbeProjektFileHeader(path, kProbeFileFlags));
  } else {
    // The older header is not probed here: its figures come from the import information, read
    // after the caller has run CheckFile on this path. The stored name stays empty, so the sample
    // name is built from the title.
    channels = GetImportFileInfo().channels;
    flags = static_cast<uint32_t>(GetImportFileInfo().sampleFlags);
  }
  // The count comes from a file and drives the loop below: 0 is raised to 1, and 200 is cut to 16.
  channels = std::clamp(channels, 1, kMaxFamilyChannels);
  // The stored name is that of the one file holding every channel; separate
  // channel files are always named after the project.
  const bool oneFile = channels == 1 || (flags & kSiStereo);
  // Six channels without kSiStereo give six sample files and six peak files; with it they give one
  // of each.
  const int count = oneFile ? 1 : channels;
  std::string folder, title, ext;
  SplitFolderPath(path, nullptr, &folder, &title, &ext);
  for (int n = 0; n < count; ++n) {
    // The data of a reader-backed project is the user's source file, which
    // stays whatever happens to the project.
    if (!(flags & kSiReader)) {
      std::string sample = oneFile ? StoredSampleFile(path, stored) : std::string();
      if (sample.empty()) sample = MakeSampleFileName(folder, title, n, flags, count, ".wav", "");
      AddFamilyFile(files, sample, WaveFamilyFile::kSample, true);
      AddPartFiles(files, sample);
    }
    AddFamilyFile(files, MakePeakFileNameFromPath(path, n, flags), WaveFamilyFile::kPeak, false);
  }
  AddFamilyFile(files, path, WaveFamilyFile::kProject, true);
}

// The file itself goes in first and is required. Should its project or peak name come out the
// same, AddFamilyFile keeps this first entry.
void ListOtherFamily(const std::string& path, int32_t type, std::vector<WaveFamilyFile>* files) {
  const uint32_t bits = ProjektFlagsFromExtension(path);
  AddFamilyFile(files, path, WaveFamilyFile::kFile, true);
  if (type == kFtWave) AddPartFiles(files, path);
  std::string project = path;
  SetProjektFileExtension(project, bits);
  AddFamilyFile(files, project, WaveFamilyFile::kProject, false);
  std::string peak = path;
  SetPeakFileExtension(peak, bits);
  AddFamilyFile(files, peak, WaveFamilyFile::kPeak, false);
}

// Deletes a registered temporary file and the part files behind it.
bool DeleteTemporaryWithParts(const std::string& file) {
  // A file that is not registered as temporary counts as done, so a user's file among the
  // candidates does not turn the result into a failure.
  if (!IsTemporaryFile(file)) return true;
  const bool gone = DeleteCreatedFile(file, true);
  for (int part = 1; part <= kMaxPartFiles; ++part) {
    const std::string name = LargeWavePartName(file, part);
    if (!FileExists(name)) break;
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
  return gone;
}

}  // namespace

bool ListWaveFileFamily(const std::string& path, std::vector<WaveFamilyFile>* files) {
  if (files == nullptr) return false;
  files->clear();
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  int32_t type = kFtWave;
  // A ".wav" name is taken as a plain wave file without looking inside. CheckFile gets the handle
  // by address, hence the null test before it is closed.
  if (!IEq(Ext(path), ".wav")) type = CheckFile(&h, path, true, false, 0);
  if (h != nullptr) MyClose(h);
  if (type == kFtHdProject || type == kFtOldHdProject) {
    ListHardDiskFamily(path, type, files);
  } else {
    ListOtherFamily(path, type, files);
  }
  return true;
}

// Asks for each open wave in turn, so a wave appears once even when many objects play it. A null
// arrangement gives an empty list.
std::vector<ProjektInfo*> WavesUsedByVip(const ProjektInfo* vip) {
  std::vector<ProjektInfo*> out;
  if (SysBase == nullptr) return out;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
    if (IsProjektUsedByVip(vip, w)) out.push_back(w);
  }
  return out;
}

int DeleteWaveFiles(const std::string& path, int /*toRecycleBin*/) {
  // Only files the program registered as its own temporary files go: the
  // user's audio files and other projects' files are never touched.
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (!std::filesystem::is_directory(dir, ec)) return 0;
  std::vector<std::string> candidates;
  std::vector<WaveFamilyFile> family;
  if (ListWaveFileFamily(path, &family)) {
    for (const WaveFamilyFile& f : family) {
      // Part files are left out because DeleteTemporaryWithParts finds them itself from the file
      // they continue.
      if (f.role != WaveFamilyFile::kPart) candidates.push_back(f.path);
    }
  }
  // A project that was never saved has no file to read its family from; its
  // temporary files share its base name.
  const std::string base = Base(path);
  // Names are gathered here and deleted after the walk, so the folder does not change under the
  // iterator. For "/t/Clip" this takes "/t/Clip.wav" and "/t/Clip.HDP" but not "/t/Clip_1.wav".
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string f = entry.path().string();
    if (Base(f) == base) candidates.push_back(f);
  }
  int ok = 1;
  for (const std::string& f : candidates) {
    if (!DeleteTemporaryWithParts(f)) ok = 0;
  }
  return ok;
}

int DeleteWaveProjectFiles(const std::string& path, int toRecycleBin) {
  std::vector<WaveFamilyFile> family;
  if (!ListWaveFileFamily(path, &family)) return 0;
  for (const WaveFamilyFile& f : family) {
    if (!EntryExists(f.path)) {
      // A sample file that is already gone leaves nothing to delete; the
      // project file was there a moment ago, so its loss is no deletion.
      if (f.role == WaveFamilyFile::kProject && f.required) return 0;
      continue;
    }
    if (!MyDeleteFile(f.path, f.required, toRecycleBin != 0)) {
      if (f.required) return 0;
      continue;
    }
    // The name may be taken by a file of the user's later on; it must not
    // still count as one of the program's own.
    DeleteCreatedFile(f.path, false);
  }
  return 1;
}

// Wave projects on disk take the long way, with their files; all others are simply closed. The
// result is that of CloseProjekt, whether or not files could be deleted.
int CloseProjektAndFiles(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektWave && (project->pi_FileFlags & kSiDisk)) {
    // Path and file names are copied out now, since the project and its tracks may be gone after
    // the close.
    const std::string path = std::string(project->pi_Folder) + project->pi_Name;
    std::vector<std::string> files;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
      if (s->si_Extension != nullptr) files.emplace_back(s->si_Extension->sfi_Name);
      if (s->si_Peak != nullptr && s->si_Peak->si_Extension != nullptr) {
        files.emplace_back(s->si_Peak->si_Extension->sfi_Name);
      }
    }
    // Closing saves the project's header; a header that this close wrote
    // belongs to files that go with it. One that was there before may be
    // the user's save and stays, as the user's files always do.
    std::error_code ec;
    const std::string header = projectfile::ProjektFilePath(project);
    const bool hadHeader = std::filesystem::exists(header, ec);
    const int result = CloseProjekt(project, 0);
    // Files are deleted once the project is really closed; one that stayed open still needs them.
    if (!IsValidPhysicalPI(project)) {
      for (const std::string& f : files) DeleteTemporaryWithParts(f);
      // Catches what the tracks did not name, such as other temporary files that share the
      // project's base name.
      DeleteWaveFiles(path, 0);
      if (!hadHeader) std::filesystem::remove(header, ec);
    }
    return result;
  }
  return CloseProjekt(project, 1);
}

// Channels count from 0. The result says that the project is a wave project on disk, so a channel
// number beyond the last track deletes nothing and still gives 1.
int DeleteChannelFiles(ProjektInfo* project, int channel) {
  if (project == nullptr || project->pi_Kind != kProjektWave || !(project->pi_FileFlags & kSiDisk)) {
    return 0;
  }
  int n = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s), ++n) {
    if (n != channel) continue;
    if (s->si_Extension != nullptr) DeleteCreatedFile(s->si_Extension->sfi_Name, false);
    if (s->si_Peak != nullptr && s->si_Peak->si_Extension != nullptr) {
      DeleteCreatedFile(s->si_Peak->si_Extension->sfi_Name, false);
    }
  }
  return 1;
}

// The track's place counted from 0. Callers are expected to pass a track of this project: a null
// project or a foreign track is reported as an internal failure and gives -1, which must not be
// used as an index.
int FindSampleInfoNum(const ProjektInfo* project, const SampleInfo* sample) {
  int n = 0;
  if (project != nullptr) {
    for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s), ++n) {
      if (s == sample) return n;
    }
  }
  RX_INTERNAL_FAILURE("No SI in FindSampleInfoNum");
  return -1;
}

}  // namespace rx
