#include "engine/edit/cd_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/memory.h"
#include "engine/core/lists.h"
#include "engine/services/cd_markers.h"
#include "platform/base/profile.h"
#include "shell/settings/ini_access.h"

namespace rx {

namespace {

// Cut to the field, never inside a UTF-8 character.
void CopyField(char* to, size_t size, std::string_view from) {
  size_t n = std::min(from.size(), size - 1);
  if (n < from.size()) {
    while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The text fields in the file's key order: key, offset and size.
struct TextField {
  const char* key;
  size_t offset;
  size_t size;
};

#define RX_CDTEXT_FIELD(key, member) \
  TextField { key, offsetof(MarkerCdExtension, member), sizeof(MarkerCdExtension::member) }

char* FieldOf(MarkerCdExtension* r, const TextField& f) { return reinterpret_cast<char*>(r) + f.offset; }
const char* FieldOf(const MarkerCdExtension* r, const TextField& f) {
  return reinterpret_cast<const char*>(r) + f.offset;
}

}  // namespace

std::string GetProjectCdTitle(const ProjektInfo* project) {
  if (project == nullptr || project->pi_AlbumTitle == nullptr) return {};
  return project->pi_AlbumTitle;
}

bool SetProjectCdTitle(ProjektInfo* project, const char* title) {
  if (project == nullptr) return false;
  char cut[kCdTextFieldSize];
  CopyField(cut, sizeof cut, title != nullptr ? std::string_view(title) : std::string_view());
  const size_t n = std::strlen(cut);
  char* block = nullptr;
  if (n > 0) {
    block = static_cast<char*>(MyGlobalAllocMemPtr(static_cast<int64_t>(n + 1), mem::kPoolMemory));
    if (block == nullptr) return false;
    std::memcpy(block, cut, n + 1);
  }
  if (project->pi_AlbumTitle != nullptr) {
    MyGlobalFreeMemPtr(project->pi_AlbumTitle, static_cast<int64_t>(std::strlen(project->pi_AlbumTitle) + 1),
                       mem::kPoolMemory);
  }
  project->pi_AlbumTitle = block;
  return true;
}

MarkerCdExtension* GetDiscCdText(ProjektInfo* project, bool create) {
  if (project == nullptr) return nullptr;
  if (project->pi_DiscCdText == nullptr && create) {
    project->pi_DiscCdText = AllocRecord<MarkerCdExtension>(mem::kProjekt);
    if (project->pi_DiscCdText != nullptr) {
      CopyField(project->pi_DiscCdText->title, kCdTextFieldSize, GetProjectCdTitle(project));
    }
  }
  return project->pi_DiscCdText;
}

std::vector<MarkerListEntry*> CdTrackStarts(ProjektInfo* project) {
  std::vector<MarkerListEntry*> out;
  if (project == nullptr) return out;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m)) out.push_back(m);
  }
  return out;
}

namespace {

const TextField kLeadingTexts[] = {
    RX_CDTEXT_FIELD("Performer", artist), RX_CDTEXT_FIELD("SongWriter", songwriter),
    RX_CDTEXT_FIELD("Composer", composer), RX_CDTEXT_FIELD("Arranger", arranger),
    RX_CDTEXT_FIELD("Messages", message),  RX_CDTEXT_FIELD("Closed", year),
    RX_CDTEXT_FIELD("UPCEAN", upcEan)};
const TextField kGenreText = RX_CDTEXT_FIELD("Genre", genre);
const TextField kDiscTexts[] = {RX_CDTEXT_FIELD("DiscID", discId), RX_CDTEXT_FIELD("SuppGenre", suppGenre)};
#undef RX_CDTEXT_FIELD

std::string ReadText(const platform::IniFile& file, const char* section, const char* key) {
  std::string v = file.GetString(section, key, "");
  if (v.size() > kCdTextReadLimit) v.resize(kCdTextReadLimit);
  return UnescapeIniLineBreaks(v);
}

}  // namespace

void ReadCdTextSection(const platform::IniFile& file, const char* section, bool disc, MarkerCdExtension* out,
                       std::string* title) {
  if (out == nullptr) return;
  const std::string t = ReadText(file, section, "TrackTitle");
  if (title != nullptr) {
    char cut[kCdTextFieldSize];
    CopyField(cut, sizeof cut, t);
    *title = cut;
  }
  for (const TextField& f : kLeadingTexts) CopyField(FieldOf(out, f), f.size, ReadText(file, section, f.key));
  out->genreCode = static_cast<uint16_t>(file.GetInt(section, "GenreCode", 0));
  out->genreNumber = static_cast<uint8_t>(file.GetInt(section, "ID3GenreCode", 0));
  CopyField(FieldOf(out, kGenreText), kGenreText.size, ReadText(file, section, kGenreText.key));
  if (disc) {
    for (const TextField& f : kDiscTexts) CopyField(FieldOf(out, f), f.size, ReadText(file, section, f.key));
  }
}

void WriteCdTextSection(platform::IniFile* file, const char* section, bool disc, const MarkerCdExtension& record,
                        const std::string& title) {
  const MarkerCdExtension* r = &record;
  const auto text = [&](const char* key, const char* value) { file->Set(section, key, EscapeIniLineBreaks(value)); };
  text("TrackTitle", title.c_str());
  for (const TextField& f : kLeadingTexts) text(f.key, FieldOf(r, f));
  file->Set(section, "GenreCode", std::to_string(record.genreCode));
  file->Set(section, "ID3GenreCode", std::to_string(record.genreNumber));
  text(kGenreText.key, FieldOf(r, kGenreText));
  if (disc) {
    for (const TextField& f : kDiscTexts) text(f.key, FieldOf(r, f));
  }
}

bool SaveCdTextFile(ProjektInfo* project, const std::string& path) {
  MarkerCdExtension* disc = GetDiscCdText(project, true);
  if (disc == nullptr) return false;
  platform::IniFile file;
  WriteCdTextSection(&file, "Track0", true, *disc, GetProjectCdTitle(project));
  int n = 0;
  for (MarkerListEntry* m : CdTrackStarts(project)) {
    MarkerCdExtension* r = MarkerCdText(m);
    if (r == nullptr) return false;
    char section[24];
    std::snprintf(section, sizeof section, "Track%d", ++n);
    WriteCdTextSection(&file, section, false, *r, m->ml_Name != nullptr ? m->ml_Name : "");
  }
  return file.SaveAs(path);
}

void ApplyCdTextFile(ProjektInfo* project, const platform::IniFile& file) {
  MarkerCdExtension* disc = GetDiscCdText(project, true);
  if (disc == nullptr) return;
  std::string title;
  ReadCdTextSection(file, "Track0", true, disc, &title);
  if (GetProjectCdTitle(project).empty()) SetProjectCdTitle(project, title.c_str());
  CopyField(disc->title, kCdTextFieldSize, GetProjectCdTitle(project));
  disc->trackNumber = 0;
  int n = 0;
  for (MarkerListEntry* m : CdTrackStarts(project)) {
    char section[24];
    std::snprintf(section, sizeof section, "Track%d", ++n);
    MarkerCdExtension* r = MarkerCdText(m);
    if (r == nullptr) continue;
    ReadCdTextSection(file, section, false, r, &title);
    r->title[0] = '\0';
    r->trackNumber = n;
    SetMarkerName(m, title.c_str());
  }
}

bool LoadCdTextFile(ProjektInfo* project, const std::string& path) {
  platform::IniFile file;
  if (!file.Load(path)) return false;
  ApplyCdTextFile(project, file);
  return true;
}

}  // namespace rx
