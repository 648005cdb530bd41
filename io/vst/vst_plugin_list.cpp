/*
 * Keeps one vector of plug-in entries in step with a text file and with the modules found on disk.
 * Build resets the state, lets Read fill it from the file, scans the folders so that ScanModule
 * adds or rechecks modules, then sorts and writes. Running tallies answer the count queries, so a
 * flag change that affects them goes between two Count calls. Indexes given out count usable
 * entries of one kind in list order; they and entry pointers can go stale when a scan, Sort or
 * Free changes the vector.
 */
#include "io/vst/vst_plugin_list.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rx {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, so a char goes through unsigned
  // char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without folder, cut at its last ".".
std::string NameFromPath(const std::string& path) {
  std::string name = FileNamePart(path);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes: "/p/a.b.so" gives "a.b".
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

bool IsUsable(const VstPluginListEntry& e) { return !(e.flags & kVstEntryUnusable); }
bool IsEffect(const VstPluginListEntry& e) { return IsUsable(e) && !(e.flags & kVstEntryInstrument); }
bool IsInstrument(const VstPluginListEntry& e) { return IsUsable(e) && (e.flags & kVstEntryInstrument); }

bool FaderMapIsIdentity(const VstPluginListEntry& e) {
  for (int i = 0; i < 8; ++i) {
    if (e.faderMap[i] != i) return false;
  }
  return true;
}

// A quoted field at `*at` (which then stands behind it and its comma).
bool TakeQuoted(const std::string& line, size_t* at, std::string* out) {
  // On failure neither `*at` nor `*out` changes. There is no escape, so a field ends at the next
  // quote. From "/p/a.so",1,"A" the first call takes /p/a.so and leaves `*at` on the 1.
  if (*at >= line.size() || line[*at] != '"') return false;
  const size_t end = line.find('"', *at + 1);
  if (end == std::string::npos) return false;
  *out = line.substr(*at + 1, end - *at - 1);
  *at = end + 1;
  if (*at < line.size() && line[*at] == ',') ++*at;
  return true;
}

bool IsModuleFile(const fs::path& p) { return p.extension() == ".so"; }

}  // namespace

bool IsSpecialVstPlugin(const std::string& path) {
  const std::string lower = Lower(path);
  return lower.find("powercore") != std::string::npos || lower.find("powered") != std::string::npos ||
         lower.find("reaktor") != std::string::npos;
}

VstPluginList& GetVstPluginList() {
  static VstPluginList list;
  return list;
}

void VstPluginList::ResetCounters() { usable_ = unusable_ = instruments_ = makerInstruments_ = makerEffects_ = 0; }

// Adds an entry to the tallies (sign 1) or takes it out (sign -1). When taken out it must still
// have the flags it was counted with, otherwise a different tally is lowered. A maker's instrument
// moves three: usable_, instruments_ and makerInstruments_.
void VstPluginList::Count(const VstPluginListEntry& entry, int sign) {
  if (!IsUsable(entry)) {
    unusable_ += sign;
    return;
  }
  usable_ += sign;
  if (entry.flags & kVstEntryInstrument) {
    instruments_ += sign;
    if (entry.flags & kVstEntryMaker) makerInstruments_ += sign;
  } else if (entry.flags & kVstEntryMaker) {
    makerEffects_ += sign;
  }
}

bool VstPluginList::Read(const VstPluginFolders& folders) {
  programFolder_ = folders.programFolder;
  listFile_ = programFolder_ + kVstListFileName;
  std::ifstream in(listFile_);
  if (!in) return false;
  std::string line;
  bool lastTaken = false;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.size() > 1023) line.resize(1023);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // A ":Parameter" line belongs to the entry line before it. lastTaken is false after an entry
    // that was dropped, so its parameters cannot land on an earlier one; comments and empty lines
    // in between do not break the link.
    const bool afterTaken = lastTaken;
    lastTaken = false;
    if (line.rfind("DirectoryRecursionDepth=", 0) == 0) {
      depth_ = std::atoi(line.c_str() + 24);
      continue;
    }
    if (line.rfind("IniVersion=", 0) == 0) {
      iniVersion_ = std::atoi(line.c_str() + 11);
      continue;
    }
    if (line.rfind(":Parameter", 0) == 0) {
      int v[9];
      char extra = 0;
      // Exactly nine numbers are accepted, since anything after them makes sscanf return 10. The
      // file counts the map from 1, so 3 becomes 2 and 0 becomes -1, none.
      if (afterTaken && std::sscanf(line.c_str() + 10, "%d %d %d %d %d %d %d %d %d %c", &v[0], &v[1], &v[2], &v[3],
                                    &v[4], &v[5], &v[6], &v[7], &v[8], &extra) == 9) {
        VstPluginListEntry& e = entries_.back();
        e.preference = v[0];
        for (int i = 0; i < 8; ++i) e.faderMap[i] = v[i + 1] - 1;
      }
      continue;
    }
    if (line[0] != '"') continue;
    size_t at = 0;
    VstPluginListEntry e;
    if (!TakeQuoted(line, &at, &e.path)) continue;
    e.flags = static_cast<uint32_t>(std::strtol(line.c_str() + at, nullptr, 10));
    const size_t comma = line.find(',', at);
    std::string name;
    if (comma != std::string::npos) {
      at = comma + 1;
      TakeQuoted(line, &at, &name);
      TakeQuoted(line, &at, &e.group);
    }
    struct stat st{};
    if (::stat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool maker = e.flags & kVstEntryMaker;
    if (maker && !StartsWithNoCase(e.path, programFolder_)) continue;
    // iniVersion_ stays 0 until its line has been read, so that line has to come before the
    // entries, and a file without it counts as old. Shell modules are checked again because Write
    // leaves out their sub-entries and the scan has to rebuild them.
    if ((iniVersion_ < 8150 && e.path.find("WaveShell") != std::string::npos) || (e.flags & kVstEntryShell)) {
      e.flags |= kVstEntryCheckAgain;
    }
    if (maker && iniVersion_ < 8151) e.flags |= kVstEntryCheckAgain;
    if (!maker && e.path.find("Klonko") != std::string::npos) e.flags |= kVstEntryCheckAgain;
    e.name = NameFromPath(e.path);
    const std::string file = FileNamePart(e.path);
    const bool manyDots = std::count(file.begin(), file.end(), '.') > 1;
    if (!(manyDots && iniVersion_ < 8150) && !name.empty()) e.name = name;
    e.name = e.name.substr(0, 63);
    if (e.group.size() > 511) e.group.resize(511);
    if (iniVersion_ < 7150 && IsSpecialVstPlugin(e.path)) e.flags |= kVstEntrySpecial;
    Count(e, 1);
    entries_.push_back(std::move(e));
    lastTaken = true;
  }
  return true;
}

bool VstPluginList::Write() const {
  if (listFile_.empty()) return false;
  std::ostringstream out;
  out << "IniVersion=" << kVstListIniVersion << "\n";
  out << "DirectoryRecursionDepth=" << depth_ << "\n";
  for (const VstPluginListEntry& e : entries_) {
    if (e.shellId != 0) continue;
    out << '"' << e.path << "\"," << static_cast<int32_t>(e.flags);
    // An unusable entry keeps its path and flags in the file, but not its name and group.
    if (IsUsable(e)) {
      out << ",\"" << e.name << '"';
      if (!e.group.empty()) out << ",\"" << e.group << '"';
    }
    out << "\n";
    if (e.preference != 0 || !FaderMapIsIdentity(e)) {
      out << ":Parameter " << e.preference;
      for (int i = 0; i < 8; ++i) out << ' ' << e.faderMap[i] + 1;
      out << "\n";
    }
  }
  const std::string text = out.str();
  const std::string temporary = listFile_ + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The data is forced to disk before the rename, so a write that fails halfway leaves the old
  // list in place. fclose runs whatever failed before it, and a failure removes the temporary
  // file.
  const bool flushed = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !flushed || !closed || std::rename(temporary.c_str(), listFile_.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool VstPluginList::IsKnownFolderVisit(const std::string& folder) {
  std::error_code ec;
  // The canonical path resolves symbolic links, so a link back to a parent is seen as visited and
  // the recursion ends. A folder that cannot be resolved, such as a missing one, also answers true
  // and is skipped. Asking about a new folder records it.
  const std::string canonical = fs::canonical(folder, ec).string();
  if (ec) return true;
  if (std::find(visited_.begin(), visited_.end(), canonical) != visited_.end()) return true;
  visited_.push_back(canonical);
  return false;
}

int VstPluginList::ScanFolder(const std::string& folder, int depth, const std::string& group, int type) {
  if (IsKnownFolderVisit(folder)) return 0;
  std::error_code ec;
  std::vector<fs::path> folders, modules;
  for (const fs::directory_entry& d : fs::directory_iterator(folder, ec)) {
    std::error_code typeError;
    if (d.is_directory(typeError)) {
      folders.push_back(d.path());
    } else if (d.is_regular_file(typeError) && IsModuleFile(d.path())) {
      modules.push_back(d.path());
    }
  }
  std::sort(folders.begin(), folders.end());
  std::sort(modules.begin(), modules.end());
  int added = 0;
  // A negative depth keeps falling and so sets no limit; 2 covers the folder and two levels below
  // it. Unless a group was given, the first subfolder's name becomes the group for what lies under
  // it.
  if (depth != 0) {
    for (const fs::path& sub : folders) {
      added += ScanFolder(sub.string() + "/", depth - 1, group.empty() ? sub.filename().string() : group, type);
    }
  }
  for (const fs::path& module : modules) added += ScanModule(module.string(), group, type);
  return added;
}

int VstPluginList::ScanModule(const std::string& path, const std::string& group, int type) {
  // Mask 0 skips nothing, so failed and hidden entries are found too and not added twice. Shell id
  // 0 picks the module's own entry, not a sub-entry.
  int at = FindEntry(path, 0, 0, nullptr);
  const bool existed = at >= 0;
  if (existed) {
    VstPluginListEntry& e = entries_[static_cast<size_t>(at)];
    if (!group.empty()) e.group = group;
    if (!(e.flags & kVstEntryCheckAgain)) return 0;
    e.flags &= ~kVstEntryCheckAgain;
    Count(e, -1);
  } else {
    VstPluginListEntry e;
    e.path = path;
    e.name = NameFromPath(path).substr(0, 63);
    e.group = group;
    entries_.push_back(std::move(e));
    at = static_cast<int>(entries_.size()) - 1;
  }
  // Marked as being scanned and written before the module is touched: a
  // module that brings the program down is not tried again at the next
  // start.
  entries_[static_cast<size_t>(at)].flags = kVstEntryScanning;
  Count(entries_[static_cast<size_t>(at)], 1);
  Write();
  ++classifications_;
  const VstClassification c = ClassifyVstModule(path);
  VstPluginListEntry& e = entries_[static_cast<size_t>(at)];
  // The scanning flag stays set, as already saved, so the entry remains counted as unusable.
  if (c.outcome == VstClassification::Outcome::kCrashed) return 0;
  Count(e, -1);
  if (c.outcome == VstClassification::Outcome::kFailed) {
    e.flags = kVstEntryFailed;
    Count(e, 1);
    return 0;
  }
  int added = 1;
  e.name = c.name.substr(0, 63);
  e.description = std::string(c.instrument ? "VST2 instrument" : "VST2 effect") + " by " + c.vendor;
  e.description = e.description.substr(0, 63);
  e.version = std::to_string(c.version) + ".0";
  uint32_t flags = 0;
  // The shell's own entry is hidden; its sub-entries are the ones EffectEntry can return.
  if (c.shell) flags |= kVstEntryShell | kVstEntryHidden;
  if (c.suiteIndex > 0) {
    // Suite modules become the maker's in folders scanned with type 4 or 8; elsewhere only an
    // instrument that was already listed does.
    if (type == 4 || type == 8) {
      flags |= kVstEntryMaker;
      e.group = "QVEffectSuite";
    } else if (existed && c.instrument) {
      flags |= kVstEntryMaker;
      e.group = "QVSynth";
    }
  }
  if (c.instrument) flags |= kVstEntryInstrument;
  if (IsSpecialVstPlugin(path)) flags |= kVstEntrySpecial;
  e.flags = flags;
  Count(e, 1);
  // Copied because push_back below may move the entries and leave `e` dangling.
  const std::string shellName = e.name;
  const std::string shellGroup = e.group;
  for (const VstClassification::Sub& sub : c.subs) {
    VstPluginListEntry s;
    s.path = path;
    s.name = sub.name.substr(0, 63);
    s.group = shellGroup.empty() ? shellName : shellGroup;
    s.flags = kVstEntryShell;
    s.shellId = sub.id;
    Count(s, 1);
    entries_.push_back(std::move(s));
    ++added;
  }
  return added;
}

void VstPluginList::Sort() {
  for (VstPluginListEntry& e : entries_) {
    if (strcasecmp(e.name.c_str(), "Vorlana") == 0) e.sortGroup = 20;
    e.flags2 &= ~1u;
  }
  // Maker entries come first, then lower sortGroup, then group and name without regard to case. An
  // entry without a group sorts by its own name among the groups.
  std::stable_sort(entries_.begin(), entries_.end(), [](const VstPluginListEntry& a, const VstPluginListEntry& b) {
    const bool am = a.flags & kVstEntryMaker, bm = b.flags & kVstEntryMaker;
    if (am != bm) return am;
    if (a.sortGroup != b.sortGroup) return a.sortGroup < b.sortGroup;
    const std::string& ag = a.group.empty() ? a.name : a.group;
    const std::string& bg = b.group.empty() ? b.name : b.group;
    const int g = strcasecmp(ag.c_str(), bg.c_str());
    if (g != 0) return g < 0;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  // Only the first step up to 0xffff gets the separator bit: with 20, 20, 0xffff, 0xffff it is the
  // third entry.
  for (size_t i = 1; i < entries_.size(); ++i) {
    if (entries_[i].sortGroup == 0xffff && entries_[i - 1].sortGroup < 0xffff) {
      entries_[i].flags2 |= 1u;
      break;
    }
  }
}

int VstPluginList::Build(const VstPluginFolders& folders, const std::string& module) {
  int added = 0;
  if (!built_) {
    // Read appends and the scans skip visited folders, so what an earlier list left behind has to
    // go first.
    entries_.clear();
    visited_.clear();
    ResetCounters();
    depth_ = 2;
    iniVersion_ = 0;
    Read(folders);
    programFolder_ = folders.programFolder;
    listFile_ = programFolder_ + kVstListFileName;
    built_ = true;
    struct Folder {
      std::string path;
      int type;
      int depth;
      const char* group;
    };
    std::vector<Folder> table = {{programFolder_ + "VstPlugins/", 1, -1, ""},
                                 {programFolder_ + "QVEffectSuite/", 4, -1, "QVEffectSuite"},
                                 {programFolder_ + "Synth/", 8, -1, ""}};
    // A built-in folder that is also the user's is taken out here and scanned once, last, with the
    // user folder's depth and type.
    std::erase_if(table, [&](const Folder& f) { return strcasecmp(f.path.c_str(), folders.userFolder.c_str()) == 0; });
    if (!folders.userFolder.empty()) table.push_back({folders.userFolder, 1, depth_, ""});
    for (const Folder& f : table) added = ScanFolder(f.path, f.depth, f.group, f.type);
  }
  if (!module.empty() && IsModuleFile(module)) added = ScanModule(module, std::string(), 1);
  if (!entries_.empty()) {
    Sort();
    Write();
  }
  return added;
}

void VstPluginList::Free() {
  if (!entries_.empty()) Write();
  entries_.clear();
  visited_.clear();
  ResetCounters();
  built_ = false;
}

int VstPluginList::EffectCount(uint32_t options) const {
  // With 10 usable entries, 3 instruments and 2 maker's effects, options 5 give 7, 1 gives 5, 4
  // gives 2 and 0 gives 0.
  const int effects = usable_ - instruments_;
  if (options & 1) return (options & 4) ? effects : effects - makerEffects_;
  if (options & 4) return makerEffects_;
  return 0;
}

int VstPluginList::InstrumentCount(uint32_t options) const {
  if (options & 1) return (options & 8) ? instruments_ : instruments_ - makerInstruments_;
  if (options & 8) return makerInstruments_;
  return 0;
}

const VstPluginListEntry* VstPluginList::EffectEntry(int n) const {
  for (const VstPluginListEntry& e : entries_) {
    // n drops only on effects, because && stops before it for other entries. A negative n moves
    // away from 0 and yields null.
    if (IsEffect(e) && n-- == 0) return &e;
  }
  return nullptr;
}

const VstPluginListEntry* VstPluginList::InstrumentEntry(int n) const {
  for (const VstPluginListEntry& e : entries_) {
    if (IsInstrument(e) && n-- == 0) return &e;
  }
  return nullptr;
}

int VstPluginList::FindEffectIndexByName(const std::string& name) const {
  int n = 0;
  for (const VstPluginListEntry& e : entries_) {
    if (!IsEffect(e)) continue;
    if (strcasecmp(e.name.c_str(), name.c_str()) == 0) return n;
    ++n;
  }
  return -1;
}

int VstPluginList::FindEntry(const std::string& path, uint32_t mask, int32_t shellId, int* index) const {
  const bool byFileName = mask & kVstEntryMatchFileName;
  const uint32_t skip = mask & ~kVstEntryMatchFileName;
  int effects = 0, instruments = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const VstPluginListEntry& e = entries_[i];
    const bool instrument = e.flags & kVstEntryInstrument;
    const bool counted = IsUsable(e);
    const bool match = !(e.flags & skip) && e.shellId == shellId &&
                       (byFileName ? strcasecmp(FileNamePart(e.path).c_str(), FileNamePart(path).c_str()) == 0
                                   : e.path == path);
    if (match) {
      // Written before this entry is counted, so it is the number of usable entries of its kind
      // ahead of it. Without a match `*index` is left alone.
      if (index) *index = instrument ? instruments : effects;
      return static_cast<int>(i);
    }
    if (counted) ++(instrument ? instruments : effects);
  }
  return -1;
}

bool VstPluginList::HideEffect(int n) {
  for (VstPluginListEntry& e : entries_) {
    if (IsEffect(e) && n-- == 0) {
      // Hiding moves the entry from usable_ to unusable_, so it is counted out and back in around
      // the change. Later effects move up by one index.
      Count(e, -1);
      e.flags |= kVstEntryHidden;
      Count(e, 1);
      return true;
    }
  }
  return false;
}

}  // namespace rx
