/*
 * Builds the names under which recordings are kept: the running take name, and the file names of
 * wave projects and tracks. NextTakeName is the centre of the take side: it carries the number
 * between the one shared TakeNameState and the project's pi_TakeNumber and pi_TakeName, reading
 * and rewriting digits through NumberInName and counting through GetHighestTakeNumber.
 * MakeTrackRecordName draws on the same pi_TakeNumber, so naming a track's file can move the
 * project's count on. The target checks return message ids, which RecordTargetMessage turns into
 * text.
 */
#include "engine/recording/record_names.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/records.h"
#include "engine/project/tempprojects.h"
#include "engine/recording/record_units.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

// While this is null, CheckRecordFolder accepts every folder.
bool (*gCdromProbe)(const std::string&) = nullptr;

// The width is a minimum: 123 at width 2 still gives "123". Any width other than 2 or 3 writes the
// number unpadded.
std::string Format(int number, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, width == 2 ? "%02d" : width == 3 ? "%03d" : "%d", number);
  return buf;
}

// The number at the start of a name "Take<digits>", -1 without one.
int TakeNumberOf(const char* name) {
  // Text after the digits does not matter: "take07 b" gives 7, while "Take 7" gives -1 because a
  // digit must follow at once.
  if (name == nullptr || strncasecmp(name, "Take", 4) != 0 || !std::isdigit(static_cast<unsigned char>(name[4]))) return -1;
  long n = 0;
  // Stopping once n has reached 100000000 keeps it below 1000000000, which fits an int however
  // long the digit run is.
  for (const char* p = name + 4; std::isdigit(static_cast<unsigned char>(*p)) && n < 100000000; ++p) n = n * 10 + (*p - '0');
  return static_cast<int>(n);
}

// The folder keeps its closing separator, so folder + name gives the path again; it is empty when
// the path has none.
std::string FilePart(const std::string& path, std::string* folder) {
  const size_t slash = path.find_last_of("/\\");
  if (folder) *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names are compared without regard to case.
bool OpenProjectNamed(const std::string& name) {
  if (SysBase == nullptr) return false;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    if (strcasecmp(p->pi_Name, name.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

TakeNameState& GetTakeNameState() {
  static TakeNameState s;
  return s;
}

// With "Mix3 Take07", mode 0 works on the 3 and mode 1 on the 07. Writing 8 at width 3 in mode 0
// gives "Mix008 Take07".
int NumberInName(std::string& text, size_t size, int newNumber, int width, int mode) {
  size_t end = text.size();  // one past where the backward scan starts
  if (mode != 1) {
    size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (mode == 2) {
      text.resize(i);
      return -1;
    }
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (mode == 4) {
      text.resize(i);
      return -1;
    }
    // The end of the first digit run becomes the start of the backward scan, which therefore finds
    // that run and not a later one.
    end = i;
  }
  size_t digitsEnd = end;
  while (digitsEnd > 0 && !std::isdigit(static_cast<unsigned char>(text[digitsEnd - 1]))) --digitsEnd;
  if (digitsEnd == 0) return -1;
  size_t digitsStart = digitsEnd;
  while (digitsStart > 0 && std::isdigit(static_cast<unsigned char>(text[digitsStart - 1]))) --digitsStart;
  long found = 0;
  for (size_t i = digitsStart; i < digitsEnd && found < 100000000; ++i) found = found * 10 + (text[i] - '0');
  // Reading leaves the text as it is; size and width play no part.
  if (newNumber == -1) return static_cast<int>(found);
  if (newNumber == -2) newNumber = static_cast<int>(found) + 1;
  std::string out = text.substr(0, digitsStart) + Format(newNumber, width) + text.substr(digitsEnd);
  // The size counts a terminator as a char buffer would: 256 leaves at most 255 characters. 0
  // means no limit.
  if (size > 0 && out.size() >= size) out.resize(size - 1);
  text = out;
  return newNumber;
}

void AppendTakeNumber(std::string& text, int number) {
  text += Format(number, GetTakeNameState().threeDigits ? 3 : 2);
}

// best starts at 0, so the -1 of a name without a number never wins. The recursion passes recurse
// as false and so goes one level deep, which also ends it for projects that refer to each other.
int GetHighestTakeNumber(const ProjektInfo* project, bool recurse) {
  if (project == nullptr) return 0;
  int best = 0;
  for (int list = 0; list < 2; ++list) {
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = ListNextAs(m)) {
      best = std::max(best, TakeNumberOf(m->ml_Name));
    }
  }
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      best = std::max(best, TakeNumberOf(o->ple_Name));
      if (recurse && project->pi_Kind == kProjektVirtual && o->ple_PI != nullptr && o->ple_PI != project) {
        best = std::max(best, GetHighestTakeNumber(o->ple_PI, false));
      }
    }
  }
  return best;
}

// A negative request writes the known number into the name, a positive one moves on to the next
// take, and 0 prepares a name, counting the takes if the project has no number yet.
void NextTakeName(ProjektInfo* project, int request) {
  TakeNameState& st = GetTakeNameState();
  int n = 0;
  bool fresh = false;
  if (request < 0) {
    n = project ? project->pi_TakeNumber : st.takeNumber;
  } else if (request > 0) {
    n = GetHighestTakeNumber(project, true) + 1;
    if (project) project->pi_TakeNumber = n;
    st.takeNumber = n;
  } else {
    n = 1;
    if (project != nullptr && project->pi_TakeNumber == 0) {
      n = GetHighestTakeNumber(project, true) + 1;
      project->pi_TakeNumber = n;
      fresh = true;
    }
    st.takeNumber = n;
  }
  if (!fresh && !st.buffer.empty()) {
    const int width = st.threeDigits ? 3 : 2;
    const int m = NumberInName(st.buffer, 256, -1, width, 0);
    if (m < 0) {
      AppendTakeNumber(st.buffer, n);
    } else {
      // A number already in the buffer wins over the counted one. With "Take03" in the buffer and
      // 7 as the highest take, request 1 first sets 8, then ends with 4 and "Take04". Request -1
      // skips this, so that the stored number replaces the one in the text.
      if (request != -1) {
        n = m;
        if (request > 0) ++n;
        if (project) project->pi_TakeNumber = n;
        st.takeNumber = n;
      }
      NumberInName(st.buffer, 256, n, width, 0);
    }
  } else {
    // A fresh count or an empty buffer starts from the setting without its old number: "Take05" is
    // cut to "Take" before the new number follows.
    st.buffer = st.setting;
    NumberInName(st.buffer, 256, -1, 0, 2);
    AppendTakeNumber(st.buffer, n);
  }
  // The setting follows the buffer, so the next fresh name grows from the text used last.
  st.setting = st.buffer.substr(0, 259);
  if (project != nullptr) {
    std::snprintf(project->pi_TakeName, sizeof project->pi_TakeName, "%s", st.buffer.c_str());
  }
}

void SetTakeNumber(ProjektInfo* project, int number) {
  // 0 means "not yet counted" to the record start, which would count anew.
  number = std::max(number, 1);
  // Both numbers must be set before the call below, since request -1 reads the number back from
  // the project, or from the shared state without one.
  if (project != nullptr) project->pi_TakeNumber = number;
  GetTakeNameState().takeNumber = number;
  NextTakeName(project, -1);
}

void MakeNumberedRecordName(std::string& name, bool force) {
  const auto open = [](const std::string& n) { return FindProjekt(n.c_str(), 1, 0, nullptr) != nullptr; };
  if (!force && !RecordState().RecordEncoder && !open(name)) return;
  std::string base = name;
  // "Song07" becomes "Song" and is then tried as "Song00", but "Song7" keeps its single digit and
  // is tried as "Song700".
  if (base.size() > 2 && std::isdigit(static_cast<unsigned char>(base[base.size() - 1])) &&
      std::isdigit(static_cast<unsigned char>(base[base.size() - 2]))) {
    base.resize(base.size() - 2);
  }
  for (int n = 0; n < 10000; ++n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    // The name is set before the test, so the first free one is already in place on return.
    name = base + digits;
    if (!open(name)) return;
  }
}

// "/rec/Song.wav" with index 3 gives "/rec/Song03M.RAP" for mono and "/rec/Song03.RAP" for stereo.
// A negative index counts as 0.
std::string MakeRecordFileName(const ProjektInfo* project, const std::string& path, int index, uint32_t flags,
                               bool stereo) {
  std::string folder;
  std::string name = FilePart(path, &folder);
  // The dot is looked for in the file part alone, so one in a folder name cuts nothing off.
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  const SampleInfo* first = project ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  const bool interleaved = stereo || (first != nullptr && (first->si_Flags & kSiStereo));
  char buf[64];
  std::snprintf(buf, sizeof buf, interleaved ? "%02d" : "%02dM", index > 0 ? index : 0);
  return folder + name + buf + ((flags & 0x2) ? ".HDP" : ".RAP");
}

// Only 32 counts as a high-resolution project here; any other sample size is refused for such a
// recording with 294.
int CheckRecordTargetBits(int sampleBits, bool highResolutionRecording) {
  if (highResolutionRecording && sampleBits != 32) return 294;
  if (!highResolutionRecording && sampleBits == 32) return 293;
  return 0;
}

void SetCdromFolderProbe(bool (*probe)(const std::string& folder)) { gCdromProbe = probe; }

int CheckRecordFolder(const std::string& folder, bool hardDisk) {
  if (hardDisk && gCdromProbe != nullptr && gCdromProbe(folder)) return 1025;
  return 0;
}

// Ids without a text, 0 among them, give an empty string.
std::string RecordTargetMessage(int id, const std::string& folder) {
  switch (id) {
    case 294:
      return "The chosen project contains 16 Bit Audio data. 24 Bit data cannot be saved in this project.";
    case 293:
      return "The chosen project contains 24 Bit Audio data. 16 Bit data cannot be saved in this project.";
    case 1025: {
      char buf[1400];
      std::snprintf(buf, sizeof buf, "You cannot write to a CD ROM directory (\"%s\") !\nPlease choose a new Wave File Path.",
                    folder.c_str());
      return buf;
    }
    case 337:
      return "The recording project is used twice!";
    case kRecordFolderNotWritable:
      return "The folder " + folder + " cannot be written. Nothing is recorded.";
    default:
      return {};
  }
}

bool RecordFileNameUsable(const std::string& path) {
  if (!platform::FileExists(path)) return true;
  // Without O_CREAT or O_TRUNC this attempt neither makes a file nor changes its contents. It asks
  // for reading and writing, so a file that can only be read also takes the path below.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;  // an existing file: the caller opens it as its target
  }
  // Unreadable: it may still hold a recording. It stays; the caller takes
  // another name.
  char text[1400];
  std::snprintf(text, sizeof text, "Record target %s cannot be opened; a new file name is used", path.c_str());
  AppendCrashLog(text, 1);
  return false;
}

// "My.Take01.WAV" as a mono 24-bit recording gets the base "MyTake01_M24". The folder is joined
// without a separator and must bring its own.
std::string MakeTrackRecordName(ProjektInfo* arrangement, const std::string& recordName, const std::string& folder,
                                uint32_t modeFlags, bool stereo, int nameMode, int resolutionBits) {
  std::string file = FilePart(recordName, nullptr);
  // The track dialog keeps the name with the extension of its recording
  // kind: that extension is no part of the base, whose dots go.
  if (const size_t dot = file.find_last_of('.'); dot != std::string::npos) {
    std::string ext = file.substr(dot);
    // Lower case serves the comparison only; the name itself keeps its case.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".wav" || ext == ".hdp" || ext == ".rap") file.resize(dot);
  }
  file.erase(std::remove(file.begin(), file.end(), '.'), file.end());
  if (resolutionBits == 32) file += stereo ? "_32" : "_M32";
  else if (resolutionBits == 24) file += stereo ? "_24" : "_M24";
  else if (!stereo) file += "M";
  auto withExt = [&](const std::string& base) {
    std::string n = base;
    SetProjektFileExtension(n, modeFlags);
    return n;
  };
  // The ".wav" name is checked as well as the project file, so a base whose wave file already
  // exists is passed over.
  auto free = [&](const std::string& base) {
    const std::string n = withExt(base);
    if (OpenProjectNamed(n)) return false;
    const std::string path = folder + n;
    const std::string wav = folder + base + ".wav";
    return !platform::FileExists(path) && !platform::FileExists(wav);
  };
  // Name mode 0 looks only at open projects: a file of that name on disk does not lead to a
  // numbered one.
  if (nameMode == 0 && !OpenProjectNamed(withExt(file))) return withExt(file);
  if (free(file)) return withExt(file);
  // 0 means not yet counted, as in NextTakeName. Without an arrangement the numbers start at 0,
  // giving "_T000".
  int n = arrangement ? arrangement->pi_TakeNumber : 0;
  if (arrangement && n == 0) {
    n = GetHighestTakeNumber(arrangement, true) + 1;
    arrangement->pi_TakeNumber = n;
  }
  char buf[32];
  for (int i = 0; i < 10000; ++i) {
    if (nameMode == 2) std::snprintf(buf, sizeof buf, "_%02d", i);
    else std::snprintf(buf, sizeof buf, "_T%03d", n + i);
    if (free(file + buf)) {
      // The number that was free is kept: with take number 5 and "_T005" taken, the file gets
      // "_T006" and the arrangement 6. Mode 2 counts from 0 on each call and does not store its
      // counter.
      if (nameMode != 2 && arrangement) arrangement->pi_TakeNumber = n + i;
      return withExt(file + buf);
    }
  }
  return withExt(file);
}

}  // namespace rx
