/*
 * Turns the bytes of a RIFF "WOLB" file into a ProjectFileDocument and back. Reading runs through
 * Reader::Run: the first chunk fixes the kind, later chunks are sorted into the document, and
 * records with old version numbers are converted on the way in, so the writer needs just one form.
 * Chunks with no record type here are kept as raw bytes and written back from those. Reader works
 * directly on the result it is given, and ReadProjectFileBytes clears the document when the run
 * fails. Saving builds the bytes first and then replaces the file atomically.
 */
#include "engine/projectfile/project_file.h"

#include <algorithm>
#include <limits>

#include <cstring>
#include <set>

#include "engine/projectfile/envelope_chunks.h"
#include "engine/projectfile/master_mix_chunks.h"
#include "engine/storage/filenames.h"
#include "platform/base/files.h"

namespace rx::projectfile {

namespace {

// Ids in this set send a chunk to the document's masterMix while reading; an id that no branch of
// Run knows is dropped and so is lost on the next save. The set is built once, at the first call.
const std::set<std::string>& MasterMixIds() {
  static const std::set<std::string> ids = [] {
    std::set<std::string> s = {"teq1", "teq2", "teq3", "teq4", "tpq1", "tpq2", "tpq3", "tpq4", "comp", "idrx",
                               "id2x", "nmdx", "2mdx", "vstx", "surr", "nxsf", "nxsr", "nxsl", "nxsc", "nsml",
                               "mix1", "mix0", "limi", "com1", "com2", "com3", "com4", "mufi", "dhss", "ster",
                               "sdhs", "fffi", "mdrx", "mipl"};
    // Adds ten prefixes for each of the digits 1 to 6, 60 ids in all, from "sel1" to "sdm6".
    for (char c = '1'; c <= '6'; ++c) {
      for (const char* p : {"sel", "sem", "seh", "sen", "spl", "spm", "sph", "spn", "scm", "sdm"}) {
        s.insert(std::string(p) + c);
      }
    }
    return s;
  }();
  return ids;
}

// These chunks are recognised so that the user can be told about them; they are not kept.
bool IsAuxChain(const std::string& id) { return id == "q1dx" || id == "q2dx" || id == "nq1x" || id == "nq2x"; }

// A chunk kept whole, with its padding even when the file lacked it.
std::string Keep(const RiffChunk& c) {
  // RIFF chunks start at even offsets. A chunk of 8 header bytes and 5 data bytes takes 14 bytes
  // here, so that whatever is written after it stays aligned.
  std::string s(c.whole);
  if (s.size() & 1) s.push_back('\0');
  return s;
}

// Writes the full fixed size of the record, even when the chunk it was read from was shorter or
// longer.
template <typename R>
void WriteRecord(RiffWriter& w, const char* id, const R& r) {
  w.Chunk(id, r.b.data(), R::kSize);
}

// The "objc" record has to come first in the list: ReadObject ignores chunks that stand before it.
// The record is prepared on a copy because the document is const and must stay as it was after a
// save.
void WriteObject(RiffWriter& w, const StoredObject& o) {
  w.BeginList("objs");
  ObjectChunk objc = o.objc;
  objc.PrepareForWriting();
  WriteRecord(w, "objc", objc);
  for (const auto& c : o.chunks) w.Raw(c);
  w.End();
}

// With mixOnly the list holds the track record and its chunks without envelopes and without
// objects, the form that mixer set-ups and track effect files take.
void WriteTrack(RiffWriter& w, const StoredTrack& t, bool mixOnly) {
  w.BeginList("trck");
  TrackInfoChunk trci = t.trci;
  trci.PrepareForWriting();
  WriteRecord(w, "trci", trci);
  for (const auto& c : t.chunks) {
    if (mixOnly && IsEnvelopeChunk(c)) continue;
    w.Raw(c);
  }
  if (!mixOnly) {
    for (const auto& o : t.objects) WriteObject(w, o);
  }
  w.End();
}

void WriteRangesMarkersViews(RiffWriter& w, const ProjectFileDocument& d) {
  w.BeginList("rngs");
  for (const auto& r : d.ranges) {
    RangeChunk rc = r;
    // The flag 0x4 is set in the written copy alone; the range in the document keeps its own
    // flags.
    rc.SetU32(RangeChunk::kFlags, rc.U32(RangeChunk::kFlags) | 0x4);
    WriteRecord(w, "rnge", rc);
  }
  w.End();
  for (int list = 0; list < 2; ++list) {
    w.BeginList(list == 0 ? "crss" : "crsd");
    for (const auto& m : d.markers[list]) {
      WriteRecord(w, "crsr", m.crsr);
      // A "ccdt" must directly follow its marker, since ReadMarkers attaches it to the last "crsr"
      // it has seen.
      if (!m.ccdt.empty()) w.Chunk("ccdt", m.ccdt.data(), m.ccdt.size());
    }
    w.End();
  }
  w.BeginList("stvl");
  for (const auto& v : d.views) WriteRecord(w, v.zoomOnly ? "stvz" : "stve", v.rec);
  for (const auto& v : d.viewSpans) WriteRecord(w, "stvw", v);
  w.End();
}

void WriteInfo(RiffWriter& w, const ProjectFileDocument& d) {
  // Without project info the CD data is not written either.
  if (!d.hasInfo) return;
  ProjectInfoChunk info = d.info;
  info.PrepareForWriting();
  WriteRecord(w, "PROI", info);
  if (!d.cdData.empty()) w.Chunk("pcdt", d.cdData.data(), d.cdData.size());
}

}  // namespace

// The one table that joins kinds and header ids, used for writing, probing and reading. Null for a
// kind with no file form, which makes WriteProjectFileBytes return an empty string.
const char* HeaderChunkId(ProjectFileKind kind) {
  switch (kind) {
    case ProjectFileKind::kVirtual: return "SVIP";
    case ProjectFileKind::kHardDisk: return "SHDP";
    case ProjectFileKind::kRam: return "SRAP";
    case ProjectFileKind::kObject: return "SOBJ";
    case ProjectFileKind::kMixer: return "SMIX";
    case ProjectFileKind::kTrackFx: return "TMIX";
    default: return nullptr;
  }
}

ProjectFileDocument::ProjectFileDocument() {
  header.SetDefaults();
  waveHeader.SetDefaults();
}

// Looks no further than the form and its first chunk, so a known kind here does not mean that the
// rest of the file can be read.
ProjectFileKind ProbeProjectFileKind(std::string_view bytes) {
  RiffChunk form;
  if (!ParseForm(bytes, "WOLB", &form)) return ProjectFileKind::kUnknown;
  RiffReader r(form.data);
  RiffChunk first;
  if (!r.Next(&first) || first.IsList()) return ProjectFileKind::kUnknown;
  for (auto k : {ProjectFileKind::kVirtual, ProjectFileKind::kHardDisk, ProjectFileKind::kRam,
                 ProjectFileKind::kObject, ProjectFileKind::kMixer, ProjectFileKind::kTrackFx}) {
    if (first.id == HeaderChunkId(k)) return k;
  }
  return ProjectFileKind::kUnknown;
}

// Returns an empty string on failure: a kind without a header id, or a writer that reports an
// error at the end. Callers have to test for empty before they replace a file.
std::string WriteProjectFileBytes(const ProjectFileDocument& d) {
  const char* headerId = HeaderChunkId(d.kind);
  if (!headerId) return {};
  RiffWriter w;
  w.BeginForm("WOLB");
  const bool wave = d.kind == ProjectFileKind::kHardDisk || d.kind == ProjectFileKind::kRam;
  if (wave) {
    WaveProjectHeader h = d.waveHeader;
    h.SetI32(WaveProjectHeader::kWord5, 0);
    // The mark tells the reader that the project info flags have their present meaning. Without
    // the 4, a hard-disk file would have those flags masked by ReadProjectInfoRecord when it is
    // next loaded.
    h.SetI32(WaveProjectHeader::kLayoutMark, 4);
    WriteRecord(w, headerId, h);
  } else {
    ProjectFileHeader h = d.header;
    h.SetI32(ProjectFileHeader::kFormat, kProjectFormatVersion);
    if (d.kind == ProjectFileKind::kVirtual) {
      h.SetI32(ProjectFileHeader::kWriterVersion, ProjectFileVersion);
    } else {
      // Set-ups and object files carry words 0 to 5 and the path only.
      ProjectFileHeader part;
      // Words 0 to 5 are the first 24 bytes. The other fields keep what a new ProjectFileHeader
      // holds, so nothing else of the open project's header reaches these files.
      std::memcpy(part.b.data(), h.b.data(), 24);
      std::memcpy(&part.b[ProjectFileHeader::kPath], &h.b[ProjectFileHeader::kPath], ProjectFileHeader::kPathSize);
      h = part;
    }
    WriteRecord(w, headerId, h);
  }

  auto writeFiles = [&] {
    w.BeginList("phys");
    for (const auto& f : d.files) WriteRecord(w, "file", f);
    w.End();
  };
  auto writeTracks = [&](bool mixOnly) {
    w.BeginList("trks");
    for (const auto& t : d.tracks) WriteTrack(w, t, mixOnly);
    w.End();
  };
  auto writeMaster = [&] {
    for (const auto& c : d.masterMix) w.Raw(c);
    if (!d.masterChain.empty()) w.Raw(d.masterChain);
  };

  // The cases decide which parts of the document a kind can carry; a filled part that its case
  // does not name is left out without an error. A mixer set-up, for example, writes no file list,
  // ranges or markers.
  switch (d.kind) {
    case ProjectFileKind::kVirtual:
      writeFiles();
      writeTracks(false);
      WriteRangesMarkersViews(w, d);
      WriteInfo(w, d);
      writeMaster();
      for (const auto& c : d.tail) w.Raw(c);
      break;
    case ProjectFileKind::kHardDisk:
    case ProjectFileKind::kRam:
      for (const auto& c : d.lead) w.Raw(c);
      WriteRangesMarkersViews(w, d);
      WriteInfo(w, d);
      for (const auto& c : d.tail) w.Raw(c);
      break;
    case ProjectFileKind::kObject:
      writeFiles();
      for (const auto& o : d.looseObjects) WriteObject(w, o);
      break;
    case ProjectFileKind::kMixer:
      WriteInfo(w, d);
      writeMaster();
      writeTracks(true);
      break;
    case ProjectFileKind::kTrackFx:
      w.BeginList("trks");
      // A track effect file holds one track. With no track in the document the "trks" list is
      // still written, but empty.
      if (!d.tracks.empty()) WriteTrack(w, d.tracks.front(), true);
      w.End();
      break;
    default: return {};
  }
  w.End();
  if (!w.Ok()) return {};
  return w.Take();
}

namespace {

// Holds references, so the options and the result must outlive it, and d is the document inside
// res. What was read before a failure stays in there until the caller clears it.
struct Reader {
  const ProjectReadOptions& opt;
  ProjectReadResult& res;
  ProjectFileDocument& d;
  bool auxWarned = false;
  int trackCountInFile = 0;

  // Returns false so that a caller can record the reason and leave in one statement.
  bool Fail(const char* why) {
    res.error = why;
    return false;
  }

  // Brings a track record to its present meaning by the version that wrote it. A record without a
  // version is judged by its length: long enough to include the mix word it counts as 5600,
  // otherwise as 0. The index is the track's place among the "trck" lists of the file, not a
  // number stored in the record.
  void ConvertTrack(StoredTrack& t, size_t chunkSize, int index) {
    TrackInfoChunk& r = t.trci;
    int32_t v = r.I32(TrackInfoChunk::kWriterVersion);
    if (v <= 0) v = chunkSize >= TrackInfoChunk::kMixWord + 4 ? 5600 : 0;
    t.version = v;
    if (r.I32(TrackInfoChunk::kMixWord) == TrackInfoChunk::kMixWordMissing) {
      r.SetI32(TrackInfoChunk::kMixWord, 32767);
      // The same bit as kLoadMixWordMissing; it reports to the caller that the value was filled in
      // here and did not come from the file.
      res.loadOptions |= 0x10000;
    }
    uint32_t mix = r.U32(TrackInfoChunk::kMixFlags);
    // In this word 0x400000 means EQ off. ConvertOldTrackChunks clears it again once the bands are
    // known, which is why that step has to run after this one.
    if (v < 5600) mix |= 0x400000;
    // Bit 0 is cleared for tracks with an odd index, so the second, fourth and sixth track lose it
    // and the first, third and fifth keep it.
    if (v < 7940 && (index & 1)) mix &= ~1u;
    r.SetU32(TrackInfoChunk::kMixFlags, mix);
    // A merge leaves the track flags as stored. Otherwise versions up to 5599 lose 0xC00, 5600 to
    // 7899 keep just the bits of the mask, and 8500 to 8505 move one bit: 0x04000001 becomes
    // 0x80000001. Versions 7900 to 8499 and those after 8505 pass unchanged.
    if (!opt.merge) {
      uint32_t flags = r.U32(TrackInfoChunk::kFlags);
      if (v <= 5599) {
        flags &= ~0xC00u;
      } else if (v <= 7899) {
        flags &= 0xF00FF955u;
      } else if (v >= 8500 && v <= 8505 && (flags & 0x4000000u)) {
        flags = (flags & ~0x4000000u) | 0x80000000u;
      }
      r.SetU32(TrackInfoChunk::kFlags, flags);
    }
    r.SetU32(TrackInfoChunk::kBusFlags, r.U32(TrackInfoChunk::kBusFlags) & 0xFFFFC28Fu);
    // At most 19 characters of the mix name.
    r.b[TrackInfoChunk::kMixName + 19] = 0;
  }

  static void ConvertObject(StoredObject& o) {
    ObjectChunk& r = o.objc;
    const int32_t v = r.I32(ObjectChunk::kWriterVersion);
    o.version = v > 0 ? v : 0;
    // Positions come from the file: a hostile pair must not overflow.
    const int64_t start = r.I64(ObjectChunk::kStart), end = r.I64(ObjectChunk::kEnd);
    int64_t length = 0;
    if (__builtin_sub_overflow(end, start, &length))
      length = end > start ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    // A fade must be shorter than its object. With start 1000 and end 5000 the length is 4000: a
    // fade of 3999 stays, one of 4000 becomes 0. When the end is not after the start, both fades
    // become 0. The value is read as 32 bits and stored back as 64, which also sets the upper
    // half.
    for (size_t off : {size_t(ObjectChunk::kFadeIn), size_t(ObjectChunk::kFadeOut)}) {
      const int64_t fade = r.I32(off);
      if (fade < 0 || fade >= length) r.SetI64(off, 0);
      else r.SetI64(off, fade);
    }
    float x = r.F32(192);
    r.SetF32(192, x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x);
    x = r.F32(196);
    r.SetF32(196, x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x);
  }

  // Sets `any` once an "objc" was found; a list without one yields no object, yet is no error.
  // False means that the list was cut short.
  bool ReadObject(const RiffChunk& list, StoredObject* out, bool* any) {
    *any = false;
    RiffReader r(list.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (c.Is("objc")) {
        ReadRecord(c.data, out->objc.b.data(), ObjectChunk::kSize);
        ConvertObject(*out);
        *any = true;
      } else if (*any) {
        out->chunks.push_back(Keep(c));
      }
    }
    // Waits for the end of the list because the conversion moves switches between the object's
    // flags and its chunks, and so needs both.
    if (*any) ConvertOldObjectChunks(*out);
    return !r.Truncated();
  }

  // The data words of a kept whole chunk (after its 8-byte header); null
  // when the chunk holds fewer than `words` words.
  static uint8_t* ChunkWords(std::string& whole, const char* id, size_t words) {
    // Checks the bytes held as well as the size the chunk states, because callers write through
    // the returned pointer. For 30 words that is at least 128 bytes held and a stated size of at
    // least 120.
    if (whole.size() < 8 + 4 * words || whole.compare(0, 4, id) != 0) return nullptr;
    if (GetU32(reinterpret_cast<const uint8_t*>(whole.data() + 4)) < 4 * words) return nullptr;
    return reinterpret_cast<uint8_t*>(whole.data() + 8);
  }

  // The data of a kept whole chunk as far as its header and the kept bytes
  // agree; empty for another id.
  static std::string_view ChunkData(const std::string& whole, std::string_view id) {
    if (whole.size() < 8 || whole.compare(0, 4, id) != 0) return {};
    // The stated size leaves out a padding byte added by Keep: a chunk stating 5 bytes is 14 bytes
    // long here and gives a view of 5. The view points into `whole` and ends with it.
    const size_t stored = GetU32(reinterpret_cast<const uint8_t*>(whole.data() + 4));
    return std::string_view(whole).substr(8, std::min(stored, whole.size() - 8));
  }

  // The dynamics flags (word 28) of a dynamics record for files that kept
  // the on/off switches outside it: `on` the dynamics switch, `second` the
  // second switch.
  static void MoveDynamicsSwitches(uint8_t* rec, int32_t v, bool on, bool second) {
    // Byte 112 is word 28. From 5600 on, switching off clears 0x400 or 0x8 and leaves the
    // companion bits 0x40 and 0x4 alone. For older records bits are only added, and the sixth word
    // (byte 20) decides about 0xC in place of `second`. Flags of 0 with `on` alone become 0x440 in
    // a 5600 file.
    uint32_t flags = GetU32(rec + 112);
    if (v >= 5600) {
      flags = on ? flags | 0x440u : flags & ~0x400u;
      flags = second ? flags | 0xCu : flags & ~0x8u;
    } else {
      if (on) flags |= 0x440u;
      if (GetU32(rec + 20) != 0) flags |= 0xCu;
    }
    PutU32(rec + 112, flags);
  }

  // Files before 8501 kept the on/off switches of a track's dynamics and
  // echo in its mix flags. They move into the records here, so that the
  // records mean the same once the file is saved with today's version.
  static void ConvertOldTrackChunks(StoredTrack& t) {
    // Runs once the whole track list is read. The version limit guards against a second
    // conversion: a newer file has its switches in the records already, and its mix flags must not
    // overwrite them.
    const int32_t v = t.version;
    if (v >= 8501) return;
    uint32_t mix = t.trci.U32(TrackInfoChunk::kMixFlags);
    MixEqBand bands[4]{};
    for (std::string& c : t.chunks) {
      if (c.size() >= 8 && c.compare(0, 3, "teq") == 0 && c[3] >= '1' && c[3] <= '4') {
        ReadEqBand(ChunkData(c, std::string_view(c).substr(0, 4)), &bands[c[3] - '1']);
      } else if (uint8_t* rec = ChunkWords(c, "tcmp", 30)) {
        MoveDynamicsSwitches(rec, v, mix & 0x200000u, mix & 0x8000000u);
        // Clears 0x200000 and 0x8000000, the two switches just moved, so that they are not held in
        // two places.
        mix &= 0xF7DFFFFFu;
      } else if (uint8_t* echo = ChunkWords(c, "teco", 11)) {
        // Word 10 of the echo record takes the switch: 0x600 is cleared first, then 0x400 is set
        // when the mix flags had 0x800000.
        uint32_t flags = GetU32(echo + 40) & ~0x600u;
        if (mix & 0x800000u) flags |= 0x400u;
        PutU32(echo + 40, flags);
        mix &= ~0x800000u;
      }
    }
    // These tracks had no EQ switch: reading them switched the EQ off, and
    // it is on again when one of the bands can be heard.
    if (v < 5600 && EqBandsActive(bands, 4)) mix &= ~0x400000u;
    t.trci.SetU32(TrackInfoChunk::kMixFlags, mix);
  }

  // The bands of an object's "oequ" chunks: word 0 the band, words 1 to 3
  // the first three band words, word 18 the fourth (the type).
  static bool ObjectEqActive(const std::vector<std::string>& chunks) {
    MixEqBand bands[4]{};
    for (const std::string& c : chunks) {
      const std::string_view data = ChunkData(c, "oequ");
      auto word = [&](size_t i, int32_t* out) {
        // A chunk too short to hold the word leaves the target as it was, so missing band words
        // stay 0.
        if (data.size() >= 4 * (i + 1)) *out = static_cast<int32_t>(GetU32(reinterpret_cast<const uint8_t*>(data.data() + 4 * i)));
      };
      // Starts outside the valid range, so a chunk without even its first word is skipped, as is
      // one naming a band outside 0 to 3.
      int32_t band = -1;
      word(0, &band);
      if (band < 0 || band > 3) continue;
      MixEqBand& b = bands[band];
      for (size_t i = 0; i < 3; ++i) word(i + 1, &b.w[i]);
      word(18, &b.w[3]);
    }
    return EqBandsActive(bands, 4);
  }

  // An object's dynamics switches lived in its second flags word; a record
  // neither switched on nor set (sixth word 0) was not loaded at all.
  static void ConvertOldObjectChunks(StoredObject& o) {
    const int32_t v = o.version;
    if (v >= 8501) return;
    uint32_t flags2 = o.objc.U32(ObjectChunk::kFlags2);
    // Objects had no EQ switch either; one comes on when a band can be heard.
    if (v <= 5599 && ObjectEqActive(o.chunks)) flags2 |= 0x400u;
    // erase returns the element after the removed one, so the iterator moves on by hand only when
    // the chunk stays.
    for (auto it = o.chunks.begin(); it != o.chunks.end();) {
      uint8_t* rec = ChunkWords(*it, "ocmp", 30);
      if (rec == nullptr) {
        ++it;
        continue;
      }
      MoveDynamicsSwitches(rec, v, flags2 & 0x1000u, flags2 & 0x800u);
      // Tested after the switches were moved, since 0x400 has its final value only then. A record
      // with the switch off and a sixth word of 0 is removed; with either of them set it stays.
      if (!(GetU32(rec + 112) & 0x400u) && GetU32(rec + 20) == 0) {
        it = o.chunks.erase(it);
      } else {
        ++it;
      }
    }
    // The old switches 0x1000 and 0x800 are cleared after the loop, because the loop reads them
    // for each "ocmp" it meets.
    o.objc.SetU32(ObjectChunk::kFlags2, flags2 & ~0x1800u);
  }

  // A short read inside one track list ends that list only.
  void ReadTrack(const RiffChunk& list, StoredTrack* t, int index) {
    // Defaults come first, so a list without a "trci" still gives a usable track record.
    t->trci.SetDefaults();
    RiffReader r(list.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (c.Is("trci")) {
        ReadRecord(c.data, t->trci.b.data(), TrackInfoChunk::kSize);
        ConvertTrack(*t, c.data.size(), index);
      } else if (c.IsList("objs")) {
        StoredObject o;
        bool any = false;
        // An object whose list was cut short is left out whole, and reading goes on with the next
        // chunk of the track.
        if (ReadObject(c, &o, &any) && any) t->objects.push_back(std::move(o));
      } else {
        t->chunks.push_back(Keep(c));
      }
    }
    ConvertOldTrackChunks(*t);
  }

  // A "trks" list that is itself cut short makes the load fail, unlike a short read within one of
  // its tracks.
  bool ReadTracks(const RiffChunk& list) {
    RiffReader r(list.data);
    RiffChunk c;
    int index = 0;
    while (r.Next(&c)) {
      if (!c.IsList("trck")) continue;
      ++trackCountInFile;
      StoredTrack t;
      ReadTrack(c, &t, index);
      // For a virtual project the header's count decides, which Run may have lowered to the track
      // limit. With a count of 2, the lists at index 0 and 1 are kept and later ones are parsed
      // but dropped.
      if (d.kind == ProjectFileKind::kVirtual && index >= static_cast<int>(d.header.I32(ProjectFileHeader::kTracks))) {
        ++index;
        continue;  // lists beyond the project's tracks
      }
      d.tracks.push_back(std::move(t));
      ++index;
    }
    return !r.Truncated();
  }

  bool ReadRecordList(const RiffChunk& list, const char* id, auto& out) {
    RiffReader r(list.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (!c.Is(id)) continue;
      typename std::remove_reference_t<decltype(out)>::value_type rec{};
      ReadRecord(c.data, rec.b.data(), sizeof(rec.b));
      out.push_back(rec);
    }
    return !r.Truncated();
  }

  bool ReadMarkers(const RiffChunk& list, std::vector<StoredMarker>& out) {
    RiffReader r(list.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (c.Is("crsr")) {
        StoredMarker m;
        ReadRecord(c.data, m.crsr.b.data(), CursorChunk::kSize);
        out.push_back(std::move(m));
      } else if (c.Is("ccdt") && !out.empty() && out.back().ccdt.empty()) {
        out.back().ccdt.assign(c.data.substr(0, 1544));
      }
    }
    return !r.Truncated();
  }

  bool ReadViews(const RiffChunk& list) {
    RiffReader r(list.data);
    RiffChunk c;
    while (r.Next(&c)) {
      if (c.Is("stvw")) {
        // Only a whole record of a valid pane and slot: its zeros must not
        // stand for sections.
        ViewSpanChunk s;
        if (c.data.size() < ViewSpanChunk::kSize) continue;
        ReadRecord(c.data, s.b.data(), ViewSpanChunk::kSize);
        if (s.Valid()) d.viewSpans.push_back(s);
        continue;
      }
      if (!c.Is("stve") && !c.Is("stvz")) continue;
      StoredView v;
      v.zoomOnly = c.Is("stvz");
      ReadRecord(c.data, v.rec.b.data(), ViewMemoryChunk::kSize);
      // One such record fails the whole load, whereas an invalid "stvw" is merely left out.
      if (!v.rec.Valid()) return Fail("view memory record out of range");
      d.views.push_back(v);
    }
    return !r.Truncated();
  }

  // The header must be the first chunk, as it sets the kind that later branches depend on. The
  // chunks after it may come in another order than the writer uses.
  bool Run(std::string_view bytes) {
    RiffChunk form;
    if (!ParseForm(bytes, "WOLB", &form)) return Fail("not a project file");
    RiffReader r(form.data);
    RiffChunk c;
    if (!r.Next(&c) || c.IsList()) return Fail("project header missing");
    d.kind = ProjectFileKind::kUnknown;
    for (auto k : {ProjectFileKind::kVirtual, ProjectFileKind::kHardDisk, ProjectFileKind::kRam,
                   ProjectFileKind::kObject, ProjectFileKind::kMixer, ProjectFileKind::kTrackFx}) {
      if (c.id == HeaderChunkId(k)) d.kind = k;
    }
    if (d.kind == ProjectFileKind::kUnknown) return Fail("project header missing");
    const bool wave = d.kind == ProjectFileKind::kHardDisk || d.kind == ProjectFileKind::kRam;
    if (wave) {
      d.waveHeader.SetDefaults();
      ReadRecord(c.data, d.waveHeader.b.data(), WaveProjectHeader::kSize);
      // A hard-disk header of another size is still read, but its sample file name is emptied and
      // not taken from the file.
      if (d.kind == ProjectFileKind::kHardDisk && c.data.size() != WaveProjectHeader::kSize) {
        d.waveHeader.SetText(WaveProjectHeader::kSampleFile, 260, "");
      }
    } else {
      d.header.SetDefaults();
      ReadRecord(c.data, d.header.b.data(), ProjectFileHeader::kSize);
      if (d.header.I32(ProjectFileHeader::kFormat) == 1) return Fail("This is not a %s file!");
      const int32_t tracks = d.header.I32(ProjectFileHeader::kTracks);
      if (tracks < 0) return Fail("bad track count");
      // A limit of 0 or less means no limit. The count is lowered before the "trks" list is
      // reached, because ReadTracks compares against it. A file with 5 tracks under a limit of 2
      // loads two tracks and is marked read-only.
      if (d.kind == ProjectFileKind::kVirtual && opt.trackLimit > 0 && tracks > opt.trackLimit) {
        d.header.SetI32(ProjectFileHeader::kTracks, opt.trackLimit);
        res.readOnly = true;
        res.messages.push_back("\"%v\" supports 2 Stereo Tracks only!");
        res.messages.push_back("The project has more tracks than this program keeps. It was opened read-only "
                               "so that saving cannot lose the other tracks.");
      }
    }

    while (r.Next(&c)) {
      if (c.IsList("phys")) {
        if (!ReadRecordList(c, "file", d.files)) return Fail("short read");
      } else if (c.IsList("trks")) {
        if (!ReadTracks(c)) return Fail("short read");
      } else if (c.IsList("objs")) {
        StoredObject o;
        bool any = false;
        if (!ReadObject(c, &o, &any)) return Fail("short read");
        if (any) d.looseObjects.push_back(std::move(o));
      } else if (c.IsList("rngs")) {
        if (!ReadRecordList(c, "rnge", d.ranges)) return Fail("short read");
        for (auto& rg : d.ranges) rg.SetI32(RangeChunk::kWord88, 0);
      } else if (c.IsList("crss")) {
        if (!ReadMarkers(c, d.markers[0])) return Fail("short read");
      } else if (c.IsList("crsd")) {
        if (!ReadMarkers(c, d.markers[1])) return Fail("short read");
      } else if (c.IsList("stvl")) {
        if (!ReadViews(c)) return false;
      } else if (c.Is("PROI")) {
        d.hasInfo = true;
        ReadProjectInfoRecord(c.data,
                              d.kind == ProjectFileKind::kHardDisk &&
                                  d.waveHeader.I32(WaveProjectHeader::kLayoutMark) != 4,
                              &d.info);
      } else if (c.Is("pcdt")) {
        // CD data has a fixed size of 1800 bytes in the document: a chunk of 1000 bytes is
        // followed by 800 zeros, a longer one is cut.
        d.cdData.assign(1800, '\0');
        std::memcpy(d.cdData.data(), c.data.data(), std::min<size_t>(1800, c.data.size()));
      } else if (c.IsList("AUFX")) {
        // There is one master chain, so a later "AUFX" list replaces an earlier one.
        d.masterChain = Keep(c);
      } else if (c.IsList("INFO") || c.Is("tuno") || c.Is("chrp") || c.Is("cson") || c.Is("lwav") || c.Is("rxwb") ||
                 c.Is("vlnk")) {
        // Kept in file order and written after the project info, whereas the chunks in `lead` go
        // directly behind the header of a wave project.
        d.tail.push_back(Keep(c));
      } else if (wave && (c.Is("mp3t") || c.Is("imrk") || c.Is("data"))) {
        d.lead.push_back(Keep(c));
      } else if (!c.IsList() && MasterMixIds().count(c.id) &&
                 (d.kind == ProjectFileKind::kVirtual || d.kind == ProjectFileKind::kMixer)) {
        if (c.id == "mix0" && !ValidSnapshot(c.data)) continue;
        if (c.id == "nsml" && (c.data.size() < 4 || GetU32(reinterpret_cast<const uint8_t*>(c.data.data())) >= 300)) {
          continue;  // entry numbers beyond the 300-entry control table
        }
        // The first word may be 0 to 8; a chunk with a higher one, or too short to hold it, is
        // dropped while the rest of the file still loads.
        if (c.id == "mix1" && (c.data.size() < 4 || GetU32(reinterpret_cast<const uint8_t*>(c.data.data())) > 8)) {
          continue;
        }
        d.masterMix.push_back(Keep(c));
      } else if (!c.IsList() && IsAuxChain(c.id)) {
        // The message appears once per file, however many of these chunks it holds.
        if (!auxWarned) {
          res.messages.push_back(
              "Internal and external AUXes are handled different from the version you saved this project "
              "with.They can't be reloaded.\nPlease rebuild them manually.");
          auxWarned = true;
        }
      }
      // Any other chunk is skipped.
    }
    if (r.Truncated()) return Fail("short read");
    // Checked at the end, so a wave file with a sample width other than 8, 16 or 32 bits, or
    // without channels, fails even when its chunks were read completely.
    if (d.kind == ProjectFileKind::kHardDisk || d.kind == ProjectFileKind::kRam) {
      const int bits = d.waveHeader.Bits();
      if (bits != 8 && bits != 16 && bits != 32) return Fail("unsupported sample width");
      if (d.waveHeader.I32(WaveProjectHeader::kChannels) <= 0) return Fail("bad channel count");
    }
    return true;
  }

  // A mixer snapshot whose data count runs beyond its chunk is dropped.
  static bool ValidSnapshot(std::string_view data) {
    // The fixed head is 52 bytes with the data count at byte 48. Comparing the count with the size
    // minus 52 avoids a sum that could wrap; the length test before it keeps that difference from
    // going below zero. A chunk of 60 bytes allows a count of up to 8, and the slot must be 0 to
    // 7.
    if (data.size() < 52) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const uint32_t slot = GetU32(p), head = GetU32(p + 4), n = GetU32(p + 48);
    return slot < 8 && head == 52 && n <= data.size() - 52;
  }
};

}  // namespace

void ReadProjectInfoRecord(std::string_view data, bool withoutLayoutMark, ProjectInfoChunk* info) {
  *info = ProjectInfoChunk{};
  ReadRecord(data, info->b.data(), ProjectInfoChunk::kSize);
  info->ApplyReadRules();
  // Flags of a wave project saved before the layout mark carry bits that
  // meant other things then.
  if (withoutLayoutMark) info->SetU32(ProjectInfoChunk::kFlags, info->U32(ProjectInfoChunk::kFlags) & 0x037FFFFFu);
}

// The buffer must have room for ProjectInfoChunk::kSize bytes. It is zeroed first, so it holds
// zeros after a failed read and behind a short record. The bytes are copied as stored, without the
// read rules and flag mask that ReadProjectInfoRecord applies.
bool ReadProjectInfoChunkOnly(const std::string& path, uint8_t* buffer) {
  if (buffer == nullptr) return false;
  std::memset(buffer, 0, ProjectInfoChunk::kSize);
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  RiffChunk form;
  if (!ParseForm(bytes, "WOLB", &form)) return false;
  RiffReader r(form.data);
  for (RiffChunk c; r.Next(&c);) {
    if (!c.Is("PROI")) continue;
    std::memcpy(buffer, c.data.data(), std::min(c.data.size(), ProjectInfoChunk::kSize));
    return true;
  }
  return false;
}

ProjectReadResult ReadProjectFileBytes(std::string_view bytes, const ProjectReadOptions& options) {
  ProjectReadResult res;
  Reader reader{options, res, res.doc};
  res.ok = reader.Run(bytes);
  // A failed read returns an empty document and no read-only mark, but the error text, messages
  // and load options gathered so far stay in the result.
  if (!res.ok) {
    res.doc = ProjectFileDocument();
    res.readOnly = false;
  }
  return res;
}

namespace {

// An interrupted save left its temporary file in the project's folder.
void RemoveStaleSaves(const std::string& path) { rx::platform::RemoveStaleTemporaries(GetPathFolderOrCurrent(path)); }

}  // namespace

// False leaves a message in `error`, which may be null.
bool SaveProjectFile(const std::string& path, const ProjectFileDocument& doc, std::string* error) {
  RemoveStaleSaves(path);
  // The file is replaced by a rename, which a read-only file does not stop:
  // a project file the user write-protected must stay as it is.
  if (rx::platform::FileExists(path) && rx::platform::IsReadOnly(path)) {
    if (error) *error = std::string("Error occurred while writing data! (") +
                        rx::platform::FileResultText(rx::platform::FileResult::kAccessDenied) + ")";
    return false;
  }
  // The bytes are complete before the file is touched, so a document that cannot be written leaves
  // the existing file as it is.
  const std::string bytes = WriteProjectFileBytes(doc);
  if (bytes.empty()) {
    if (error) *error = "Error occurred while writing data!";
    return false;
  }
  const auto r = rx::platform::WriteFileAtomically(path, bytes);
  if (r != rx::platform::FileResult::kOk) {
    if (error) *error = std::string("Error occurred while writing data! (") + rx::platform::FileResultText(r) + ")";
    return false;
  }
  return true;
}

// A file that cannot be read gives a result with just an error text; a file that opens but has the
// wrong content gets its error from the reader.
ProjectReadResult LoadProjectFile(const std::string& path, const ProjectReadOptions& options) {
  RemoveStaleSaves(path);
  std::string bytes;
  if (!rx::platform::ReadWholeFile(path, bytes)) {
    ProjectReadResult res;
    res.error = "cannot open " + path;
    return res;
  }
  return ReadProjectFileBytes(bytes, options);
}

}  // namespace rx::projectfile
