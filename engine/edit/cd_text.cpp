/*
 * Moves CD-Text between the MarkerCdExtension records of a project, the packed bytes of project
 * files and the sections of an ini file. Tables of member offsets drive both conversions, so a
 * text field is packed or written by its table row rather than by code of its own. The disc title
 * is held by the project and repeated in the disc record, while a track's title travels as the
 * name of its marker. Loading therefore reads a section into the record first and then hands the
 * title on to the project or the marker.
 */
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
#include "platform/base/profile_ini.h"

namespace rx {

namespace {

// Cut to the field, never inside a UTF-8 character.
void CopyField(char* to, size_t size, std::string_view from) {
  // `size` must be at least 1, or the subtraction wraps around.
  size_t n = std::min(from.size(), size - 1);
  // from[n] is the first byte dropped; if it continues a character, the cut moves back to that
  // character's lead byte. With size 128 and a two-byte character at 126 and 127, n goes from 127
  // to 126 and the whole character is left out.
  if (n < from.size()) {
    while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) --n;
  }
  // An empty view may hold no buffer at all.
  if (n > 0) std::memcpy(to, from.data(), n);
  // Bytes behind the terminator keep their old content, so code that stores a field must stop at
  // the terminator.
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

// The text is cut into a local buffer and the new block allocated before the old one is freed, so
// a failed allocation leaves the old title in place. An empty or null title is stored as a null
// pointer, which GetProjectCdTitle reads as empty.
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
    // The size given back is worked out from the string, so a title block must be exactly its text
    // plus terminator; shortening a title in place would free it with the wrong size.
    MyGlobalFreeMemPtr(project->pi_AlbumTitle, static_cast<int64_t>(std::strlen(project->pi_AlbumTitle) + 1),
                       mem::kPoolMemory);
  }
  project->pi_AlbumTitle = block;
  return true;
}

namespace {

// Where each field lies in the stored record.
struct StoredField {
  // The place in the stored bytes and the place in the struct are kept apart, so the compiler's
  // padding or a reordered struct does not change the stored layout.
  size_t offset;
  size_t memberOffset;
  size_t size;
};
#define RX_CDTEXT_STORED(at, member) \
  StoredField { at, offsetof(MarkerCdExtension, member), sizeof(MarkerCdExtension::member) }
constexpr StoredField kStoredTexts[] = {
    RX_CDTEXT_STORED(4, title),      RX_CDTEXT_STORED(132, artist),   RX_CDTEXT_STORED(260, songwriter),
    RX_CDTEXT_STORED(388, composer), RX_CDTEXT_STORED(516, arranger), RX_CDTEXT_STORED(644, message),
    RX_CDTEXT_STORED(1156, year),    RX_CDTEXT_STORED(1220, upcEan),  RX_CDTEXT_STORED(1287, album),
    RX_CDTEXT_STORED(1415, genre),   RX_CDTEXT_STORED(1544, discId),  RX_CDTEXT_STORED(1672, suppGenre),
};
#undef RX_CDTEXT_STORED
// The genre numbers take bytes 1284 to 1286, between upcEan and album. discId starts at 1544,
// which is kCdTrackRecordBytes, so cutting the record there drops just the two disc texts.
constexpr size_t kStoredTrackNumber = 0, kStoredGenreCode = 1284, kStoredGenreNumber = 1286;

}  // namespace

std::string PackCdTextRecord(const MarkerCdExtension& record, size_t bytes) {
  // Starting from zeros keeps leftovers behind a terminator out of the result, and equal texts
  // give equal bytes.
  std::string out(kCdDiscRecordBytes, '\0');
  const auto* base = reinterpret_cast<const char*>(&record);
  for (const StoredField& f : kStoredTexts) {
    const char* text = base + f.memberOffset;
    // At most size - 1 bytes are taken, so the last byte of each stored field stays zero even if a
    // member has no terminator.
    std::memcpy(&out[f.offset], text, strnlen(text, f.size - 1));
  }
  const uint32_t number = static_cast<uint32_t>(record.trackNumber);
  // Written byte by byte, lowest first, whatever the machine's byte order: track number 258 gives
  // 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out[kStoredTrackNumber + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  out[kStoredGenreCode] = static_cast<char>(record.genreCode & 0xFF);
  out[kStoredGenreCode + 1] = static_cast<char>(record.genreCode >> 8);
  out[kStoredGenreNumber] = static_cast<char>(record.genreNumber);
  out.resize(std::min(bytes, kCdDiscRecordBytes));
  return out;
}

void UnpackCdTextRecord(std::string_view bytes, MarkerCdExtension* out) {
  if (out == nullptr) return;
  *out = MarkerCdExtension{};
  auto* base = reinterpret_cast<char*>(out);
  for (const StoredField& f : kStoredTexts) {
    // A field that starts at or behind the end keeps its zeros; substr would throw for an offset
    // beyond the end. A field reached in part takes the bytes there are.
    if (f.offset >= bytes.size()) continue;
    const std::string_view stored = bytes.substr(f.offset, std::min(f.size, bytes.size() - f.offset));
    // Without a terminator find gives npos and the whole piece is used; CopyField then cuts it to
    // leave room for one.
    CopyField(base + f.memberOffset, f.size, stored.substr(0, std::min(stored.find('\0'), stored.size())));
  }
  auto byte = [&](size_t at) { return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : uint8_t{0}; };
  uint32_t number = 0;
  for (int i = 0; i < 4; ++i) number |= static_cast<uint32_t>(byte(kStoredTrackNumber + i)) << (8 * i);
  out->trackNumber = static_cast<int32_t>(number);
  out->genreCode = static_cast<uint16_t>(byte(kStoredGenreCode) | (byte(kStoredGenreCode + 1) << 8));
  out->genreNumber = byte(kStoredGenreNumber);
}

// Null projects and a copy onto itself count as done. If the disc record cannot be made, the title
// has already been copied, so false does not mean that `to` is unchanged.
bool CopyProjectCdText(const ProjektInfo* from, ProjektInfo* to) {
  if (from == nullptr || to == nullptr || from == to) return true;
  if (!SetProjectCdTitle(to, from->pi_AlbumTitle)) return false;
  // A source without a disc record takes the target's away too; pointers obtained earlier from
  // GetDiscCdText(to, ...) are then dangling.
  if (from->pi_DiscCdText == nullptr) {
    if (to->pi_DiscCdText != nullptr) {
      FreeRecord(to->pi_DiscCdText, mem::kProjekt);
      to->pi_DiscCdText = nullptr;
    }
    return true;
  }
  MarkerCdExtension* disc = GetDiscCdText(to, true);
  if (disc == nullptr) return false;
  *disc = *from->pi_DiscCdText;
  return true;
}

// The project owns the record. Its title is filled in at creation alone; a later SetProjectCdTitle
// does not reach it.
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

// The pointers belong to the marker list and hold only while those markers exist.
std::vector<MarkerListEntry*> CdTrackStarts(ProjektInfo* project) {
  std::vector<MarkerListEntry*> out;
  if (project == nullptr) return out;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m)) out.push_back(m);
  }
  return out;
}

namespace {

// Rows stand in the order the keys are written. Genre has a row of its own because the two genre
// numbers come before it. The album member has no key, so loading a file leaves it as it was.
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
  // The limit counts bytes as stored in the file, before the line breaks are turned back.
  if (v.size() > kCdTextReadLimit) v.resize(kCdTextReadLimit);
  return UnescapeIniLineBreaks(v);
}

}  // namespace

// Absent keys overwrite too, so old texts do not survive a load. The record's own title and
// trackNumber are left to the caller.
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
  // The casts keep the low bits: an ID3GenreCode of 300 becomes 44.
  out->genreCode = static_cast<uint16_t>(file.GetInt(section, "GenreCode", 0));
  out->genreNumber = static_cast<uint8_t>(file.GetInt(section, "ID3GenreCode", 0));
  CopyField(FieldOf(out, kGenreText), kGenreText.size, ReadText(file, section, kGenreText.key));
  if (disc) {
    for (const TextField& f : kDiscTexts) CopyField(FieldOf(out, f), f.size, ReadText(file, section, f.key));
  }
}

// The title comes from the caller, not from record.title, since a track's title is its marker's
// name.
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
    // A record that cannot be had ends the save before SaveAs, so a file already at `path` is not
    // touched.
    MarkerCdExtension* r = MarkerCdText(m);
    if (r == nullptr) return false;
    char section[24];
    // Sections are numbered by position among the track starts, not by ml_Number; ApplyCdTextFile
    // counts the same way.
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
  // A CD title already set wins over the file's. The record's title is copied from the project
  // afterwards, so both agree: with "A" set and "B" in the file, both end as "A".
  if (GetProjectCdTitle(project).empty()) SetProjectCdTitle(project, title.c_str());
  CopyField(disc->title, kCdTextFieldSize, GetProjectCdTitle(project));
  disc->trackNumber = 0;
  int n = 0;
  for (MarkerListEntry* m : CdTrackStarts(project)) {
    char section[24];
    std::snprintf(section, sizeof section, "Track%d", ++n);
    MarkerCdExtension* r = MarkerCdText(m);
    // n has already been raised, so a skipped marker does not shift the sections of the tracks
    // behind it.
    if (r == nullptr) continue;
    ReadCdTextSection(file, section, false, r, &title);
    // The title goes to the marker's name, so the copy in the record is emptied. A track start
    // without a section gets empty texts and an empty name passed on.
    r->title[0] = '\0';
    r->trackNumber = n;
    SetMarkerName(m, title.c_str());
  }
}

bool LoadCdTextFile(ProjektInfo* project, const std::string& path) {
  platform::IniFile file;
  // Nothing in the project is touched until the file has been loaded.
  if (!file.Load(path)) return false;
  ApplyCdTextFile(project, file);
  return true;
}

}  // namespace rx
