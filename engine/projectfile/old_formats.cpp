/*
 * Turns the bytes of a "WOLB" project into the document that a RIFF project also gives. The tag
 * after "WOLB" picks one of two loaders, which fill the header, file entries, tracks and objects
 * and then share one tail: ranges, a skipped table, markers and the settings block. All of them
 * advance one cursor, so the sections must be read strictly in file order, and one short read
 * fails the whole load. Records are copied into zeroed buffers and their fields picked out by byte
 * offset.
 */
#include "engine/projectfile/old_formats.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/projectfile/envelope_chunks.h"

namespace rx::projectfile {

namespace {

constexpr size_t kSettingsBlockSize = 9476;
constexpr size_t kRecordRoom = 1024;  // old records are read into a zeroed buffer this large

// Reads forward through the file bytes. pos_ never exceeds the size, so the subtractions below
// cannot wrap around. A failed read moves pos_ to the end, so no later read can pick up bytes from
// the middle of a record.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool I32(int32_t* v) {
    if (s_.size() - pos_ < 4) return Short();
    *v = static_cast<int32_t>(GetU32(reinterpret_cast<const uint8_t*>(s_.data() + pos_)));
    pos_ += 4;
    return true;
  }
  // A record of `size` bytes into a zeroed buffer; bytes beyond the buffer are skipped.
  bool Record(size_t size, std::vector<uint8_t>* out) {
    if (s_.size() - pos_ < size) return Short();
    // The 8 spare bytes let a caller shift fields up by a few bytes and let a word be read at the
    // very end. A record shorter than the fields asked of it gives zeros for the rest.
    out->assign(std::max(size, kRecordRoom) + 8, 0);
    // At most kRecordRoom bytes are copied, but the cursor still passes the whole record, so the
    // next one starts at the right place.
    std::memcpy(out->data(), s_.data() + pos_, std::min(size, kRecordRoom));
    pos_ += size;
    return true;
  }
  bool Skip(size_t n) {
    if (s_.size() - pos_ < n) return Short();
    pos_ += n;
    return true;
  }
  size_t Left() const { return s_.size() - pos_; }
  // A count that cannot exceed what the rest of the file could hold.
  bool Count(int32_t* n, size_t recordSize) {
    if (!I32(n)) return false;
    // Dividing instead of multiplying keeps the test free of overflow. With 130 bytes left and
    // records of 62, a count of 2 passes and 3 fails before anything is allocated for it.
    if (*n < 0 || (recordSize && static_cast<size_t>(*n) > Left() / recordSize)) return Short();
    return true;
  }

 private:
  bool Short() {
    pos_ = s_.size();
    return false;
  }
  std::string_view s_;
  size_t pos_ = 0;
};

int32_t W32(const std::vector<uint8_t>& r, size_t off) { return static_cast<int32_t>(GetU32(&r[off])); }
// The result is signed: bytes FF FF give -1. Callers that want 0 to 65535 cast it to uint16_t.
int16_t W16(const std::vector<uint8_t>& r, size_t off) { return static_cast<int16_t>(r[off] | r[off + 1] << 8); }
std::string Txt(const std::vector<uint8_t>& r, size_t off, size_t n) {
  const auto* p = reinterpret_cast<const char*>(&r[off]);
  // The text ends at the first zero byte or after n bytes, so a name that fills its field needs no
  // terminator.
  return std::string(p, strnlen(p, n));
}

// Appends one envelope to the track's chunks, its head first. The head is written even when there
// are no points. Each point takes the three words at 0, 4 and 8, which is why the loader refuses
// point records under 12 bytes.
void AddEnvelope(StoredTrack& t, int number, const std::vector<std::vector<uint8_t>>& points) {
  t.chunks.push_back(EnvelopeHeadChunk(number, 0));
  for (const auto& p : points) {
    const int32_t value = W32(p, 4);
    t.chunks.push_back(
        EnvelopePointChunk(number, W32(p, 0), value, static_cast<uint32_t>(W32(p, 8)), static_cast<float>(value)));
  }
}

// Clears a fade that is negative or not shorter than the object. With a length of 1000, a fade of
// 999 stays and 1000 becomes 0; an object of zero or negative length loses both. Start, end and
// fades must be set before the call.
void FitFades(ObjectChunk& o) {
  const int64_t length = o.I64(ObjectChunk::kEnd) - o.I64(ObjectChunk::kStart);
  for (size_t off : {size_t(ObjectChunk::kFadeIn), size_t(ObjectChunk::kFadeOut)}) {
    const int64_t f = o.I64(off);
    if (f < 0 || f >= length) o.SetI64(off, 0);
  }
}

bool ReadOldProjectSettings(Cursor& c, ProjectFileDocument& d);

bool ReadRangesMarkersSettings(Cursor& c, ProjectFileDocument& d) {
  int32_t n = 0;
  std::vector<uint8_t> r;
  // A range record is 62 bytes: words at the front and a 30-byte name from offset 32.
  if (!c.Count(&n, 62)) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (!c.Record(62, &r)) return false;
    RangeChunk rg;
    rg.SetI64(RangeChunk::kStart, W32(r, 0));
    rg.SetI64(RangeChunk::kEnd, W32(r, 4));
    rg.SetI32(RangeChunk::kFirstTrack, W32(r, 8));
    rg.SetI32(RangeChunk::kLastTrack, W32(r, 12));
    rg.SetText(RangeChunk::kName, 30, Txt(r, 32, 30));
    // The old flags are not carried over. Each range gets 0x4, and one whose name begins with
    // "Take" also gets 0x200, so "Take 3" ends up with 0x204.
    rg.SetU32(RangeChunk::kFlags, 0x4 | (rg.Text(RangeChunk::kName, 30).rfind("Take", 0) == 0 ? 0x200 : 0));
    d.ranges.push_back(rg);
  }
  // This table of 64-byte records is not kept, but it must be passed over to reach the markers.
  // The count was checked against the bytes left, so the product stays in bounds.
  if (!c.Count(&n, 64) || !c.Skip(static_cast<size_t>(n) * 64)) return false;
  if (!c.Count(&n, 50)) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (!c.Record(50, &r)) return false;
    StoredMarker m;
    m.crsr.SetI64(CursorChunk::kPosition, W32(r, 0));
    m.crsr.SetI32(CursorChunk::kType, W32(r, 4));
    m.crsr.SetName(Txt(r, 20, 30));
    d.markers[0].push_back(m);
  }
  // The settings block directly follows the last marker, so it can only be read from here.
  return ReadOldProjectSettings(c, d);
}

// The settings block that ends an old file, the predecessor of "PROI".
bool ReadOldProjectSettings(Cursor& c, ProjectFileDocument& d) {
  std::vector<uint8_t> r;
  // Of the 9476 bytes only the first 1024 reach the buffer. That is enough, as the last field read
  // below ends at 360.
  if (!c.Record(kSettingsBlockSize, &r)) return false;
  ProjectInfoChunk& i = d.info;
  d.hasInfo = true;
  // These words sit at the same offsets in both layouts. Offset 48 is left out because it holds
  // two 16-bit values, which are set one by one below.
  for (size_t off : {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 52, 56}) i.SetI32(off, W32(r, off));
  i.SetI16(ProjectInfoChunk::kGridPartitions, W16(r, 48));
  i.SetI16(ProjectInfoChunk::kSnapFlags, W16(r, 50));
  i.SetI32(ProjectInfoChunk::kFlags, W32(r, 200));
  i.SetText(ProjectInfoChunk::kBoundFile, 260, Txt(r, 212, 124));
  i.SetI32(ProjectInfoChunk::kOptionFlags, W32(r, 332));
  i.SetI32(ProjectInfoChunk::kCreated, W32(r, 348));
  i.SetI32(ProjectInfoChunk::kSaved, W32(r, 352));
  const int32_t layout = W32(r, 356);
  // A value outside 0 to 3 falls back to 0.
  i.SetI32(ProjectInfoChunk::kSelector, layout >= 0 && layout <= 3 ? layout : 0);
  i.SetF64(ProjectInfoChunk::kZoom, 1.0);
  // Has to come last, when all the fields read from the block are in place.
  i.ApplyReadRules();
  return true;
}

void LimitTracks(ProjectReadResult& res, int32_t tracks, const ProjectReadOptions& opt) {
  // A limit of 0 or less means no limit.
  if (opt.trackLimit > 0 && tracks > opt.trackLimit) {
    // The old loader refused such files; loading what it keeps read-only
    // shows the user the project without any chance of overwriting it.
    res.readOnly = true;
    res.messages.push_back("\"%v\" supports 2 Stereo Tracks only!");
    res.messages.push_back("The project has more tracks than this program keeps. It was opened read-only "
                           "so that saving cannot lose the other tracks.");
  }
}

// The object of a widened "VIP ", "VIP2" or "VIP3" object record (its
// fields at their 107-byte places); the wave project it plays from is
// bound by its file number when the project is made.
ObjectChunk CreateOldObject(const std::vector<uint8_t>& o) {
  ObjectChunk ob;
  ob.SetText(ObjectChunk::kName, 30, Txt(o, 0, 30));
  ob.SetI32(ObjectChunk::kFileNumber, W16(o, 30));
  ob.SetI32(ObjectChunk::kChannel, W16(o, 32));
  ob.SetI32(ObjectChunk::kSourceStart, W32(o, 36));
  ob.SetI32(ObjectChunk::kSourceEnd, W32(o, 40));
  ob.SetI64(ObjectChunk::kStart, W32(o, 44));
  ob.SetI64(ObjectChunk::kEnd, W32(o, 48));
  ob.SetI64(40, W32(o, 56));
  ob.SetI32(ObjectChunk::kFlags, W32(o, 60));
  // Widened without sign, so a stored 0xFFFF becomes 65535 and not -1.
  ob.SetI32(60, static_cast<uint16_t>(W16(o, 72)));
  ob.SetI32(64, static_cast<uint16_t>(W16(o, 74)));
  ob.SetI64(ObjectChunk::kFadeIn, W32(o, 76));
  ob.SetI64(ObjectChunk::kFadeOut, W32(o, 80));
  // Only the low 16 bits count, taken as signed: 16384 gives 0.5 and 32767 just under 1.
  ob.SetF32(ObjectChunk::kGain, static_cast<float>(static_cast<int16_t>(W32(o, 84))) / 32768.0f);
  ob.SetI32(92, W32(o, 92));
  ob.SetI32(96, W32(o, 96));
  ob.SetI32(112, static_cast<int8_t>(o[108]));
  ob.SetI32(116, static_cast<int8_t>(o[109]));
  ob.SetF32(ObjectChunk::kTempo, 1.0f);
  // The fades are fitted once start and end are set, and before the chunk is prepared for writing.
  FitFades(ob);
  ob.PrepareForWriting();
  return ob;
}

// Reads the three "VIP" variants. They are told apart by the record sizes in the file's own
// header, not by the tag.
bool LoadOldVipProjekt(Cursor& c, ProjectReadResult& res, const ProjectReadOptions& opt) {
  ProjectFileDocument& d = res.doc;
  int32_t h[9];
  if (!c.Skip(4)) return false;
  for (int32_t& w : h) {
    if (!c.I32(&w)) return false;
  }
  const int32_t trackSize = h[1], pointSize = h[2], objectSize = h[3], tracks = h[5], files = h[7];
  // The least sizes cover the fields that every variant has, and they also keep the divisor for
  // the point count from being zero. Larger records are accepted and their extra bytes passed
  // over.
  if (trackSize < 48 || pointSize < 12 || objectSize < 106 || tracks < 1 || tracks > 64) return false;
  LimitTracks(res, tracks, opt);
  // Tracks beyond the limit are still read to the end, because the ranges and settings come after
  // them; only `kept` of them enter the document.
  const int32_t kept = opt.trackLimit > 0 ? std::min(tracks, opt.trackLimit) : tracks;
  d.header.SetI64(ProjectFileHeader::kLength, h[6]);
  d.header.SetI32(ProjectFileHeader::kTracks, kept);
  d.header.SetI32(ProjectFileHeader::kRate, h[8]);
  int32_t nFiles = files;
  // A file entry is 260 bytes: folder 130, name 128 and a 16-bit type.
  if (nFiles < 0 || static_cast<size_t>(nFiles) > c.Left() / 260) return false;
  std::vector<uint8_t> r;
  for (int32_t i = 0; i < nFiles; ++i) {
    if (!c.Record(260, &r)) return false;
    FileEntryChunk f;
    f.SetText(FileEntryChunk::kFolder, 130, Txt(r, 0, 130));
    f.SetText(FileEntryChunk::kName, 128, Txt(r, 130, 128));
    f.SetI16(FileEntryChunk::kType, W16(r, 258));
    d.files.push_back(f);
  }
  for (int32_t t = 0; t < tracks; ++t) {
    if (!c.Record(static_cast<size_t>(trackSize), &r)) return false;
    StoredTrack tr;
    tr.trci.SetDefaults();
    tr.version = 0;
    const int32_t objects = W32(r, 0), points0 = W32(r, 4);
    int32_t points1 = 0;
    tr.trci.SetI32(TrackInfoChunk::kVolume, W32(r, 8));
    tr.trci.SetI32(TrackInfoChunk::kFlags, W32(r, 12));
    // The short track record has a 32-byte name and one envelope. From 51 bytes on, the name takes
    // 30 bytes, and the words at 46 and 50 describe a second envelope.
    if (trackSize < 51) {
      tr.trci.SetText(TrackInfoChunk::kName, 30, Txt(r, 16, 32));
    } else {
      tr.trci.SetText(TrackInfoChunk::kName, 30, Txt(r, 16, 30));
      tr.trci.SetI32(TrackInfoChunk::kEnvelope1, W32(r, 46));
      points1 = W32(r, 50);
      if (trackSize >= 55) {
        // Negative device numbers become 0. In a record that ends before offset 62, the missing
        // bytes read as zero.
        tr.trci.SetI32(TrackInfoChunk::kInDevice, std::max(0, W32(r, 54)));
        tr.trci.SetI32(TrackInfoChunk::kOutDevice, std::max(0, W32(r, 58)));
      }
    }
    tr.trci.SetI32(TrackInfoChunk::kMixWord, 32767);
    if (objects < 0 || points0 < 0 || points1 < 0) return false;
    std::vector<uint8_t> o;
    // The object count has no test against the bytes left; one that is too large ends at the first
    // Record that comes up short.
    for (int32_t k = 0; k < objects; ++k) {
      // Both branches bring the record to the offsets CreateOldObject reads, with two bytes
      // inserted before the source start and two more before the word at 56.
      if (objectSize == 106) {
        if (!c.Record(106, &r)) return false;
        o.assign(kRecordRoom + 8, 0);
        std::memcpy(o.data(), r.data(), 34);          // name, file number, channel
        // Bytes 34 to 51 move up by 2 and bytes 52 to 105 by 4, so the last two land at 108 and
        // 109.
        std::memcpy(o.data() + 36, r.data() + 34, 18);
        std::memcpy(o.data() + 56, r.data() + 52, 54);
      } else {
        if (!c.Record(static_cast<size_t>(objectSize), &o)) return false;
        const size_t n = std::min<size_t>(objectSize, kRecordRoom);
        // The two moves must run in this order, since the second counts from places the first has
        // already shifted. Byte 34 goes to 36 and stays; byte 52 goes to 54 and then to 56. The
        // ranges overlap, hence memmove. The data ends at most 4 bytes past the record, within the
        // 8 spare ones.
        std::memmove(o.data() + 35, o.data() + 33, n - 33);
        std::memmove(o.data() + 53, o.data() + 51, n + 2 - 51);
      }
      const ObjectChunk ob = CreateOldObject(o);
      StoredObject so;
      so.objc = ob;
      so.version = ProjectFileVersion;
      tr.objects.push_back(std::move(so));
    }
    for (int env = 0; env < (trackSize >= 51 ? 2 : 1); ++env) {
      const int32_t count = env == 0 ? points0 : points1;
      // Checked before the loop, so a false count fails before any point is stored.
      if (static_cast<size_t>(count) > c.Left() / static_cast<size_t>(pointSize)) return false;
      std::vector<std::vector<uint8_t>> pts;
      for (int32_t k = 0; k < count; ++k) {
        if (!c.Record(static_cast<size_t>(pointSize), &r)) return false;
        pts.push_back(r);
      }
      // The points of both envelopes follow the objects, all of the first before the second.
      AddEnvelope(tr, env, pts);
    }
    if (t < kept) d.tracks.push_back(std::move(tr));
  }
  return ReadRangesMarkersSettings(c, d);
}

// The object of a 344-byte "PLAY" object record, playing from file entry
// `number` (a hard-disk wave project when `onDisk`).
ObjectChunk PlayObject(const std::vector<uint8_t>& r, int32_t number, bool onDisk) {
  ObjectChunk ob;
  ob.SetI32(ObjectChunk::kFileNumber, number);
  ob.SetI32(ObjectChunk::kChannel, W16(r, 52));
  ob.SetI32(ObjectChunk::kSourceStart, W32(r, 0));
  ob.SetI32(ObjectChunk::kSourceEnd, W32(r, 4));
  ob.SetI64(ObjectChunk::kStart, W32(r, 8));
  ob.SetI64(ObjectChunk::kEnd, W32(r, 12));
  ob.SetI64(40, W32(r, 20));
  // Bit 0x40 of byte 17 is merged into the object's flags; the other bits come from the word at
  // 24.
  ob.SetU32(ObjectChunk::kFlags, GetU32(&r[24]) | ((r[17] & 0x40) ? 0x40u : 0u));
  ob.SetI32(60, static_cast<uint16_t>(W16(r, 32)));
  ob.SetI32(64, static_cast<uint16_t>(W16(r, 34)));
  ob.SetI64(ObjectChunk::kFadeIn, W32(r, 40));
  ob.SetI64(ObjectChunk::kFadeOut, W32(r, 44));
  ob.SetF32(ObjectChunk::kGain, static_cast<float>(static_cast<int16_t>(W32(r, 48))) / 32768.0f);
  ob.SetText(ObjectChunk::kName, 30, Txt(r, 54, 30));
  ob.SetF32(ObjectChunk::kTempo, 1.0f);
  ob.SetI32(ObjectChunk::kOnDisk, onDisk ? 0x80 : 0);
  FitFades(ob);
  ob.PrepareForWriting();
  return ob;
}

bool LoadOldPlayProjekt(Cursor& c, ProjectReadResult& res, const ProjectReadOptions& opt) {
  ProjectFileDocument& d = res.doc;
  int32_t tracks = 0, length = 0, rate = 0;
  if (!c.I32(&tracks) || !c.I32(&length)) return false;
  // Only these four track counts are accepted, so other data under this tag is mostly turned away
  // at once.
  if (tracks != 1 && tracks != 2 && tracks != 4 && tracks != 8) return false;
  LimitTracks(res, tracks, opt);
  const int32_t kept = opt.trackLimit > 0 ? std::min(tracks, opt.trackLimit) : tracks;
  d.header.SetI64(ProjectFileHeader::kLength, length);
  d.header.SetI32(ProjectFileHeader::kTracks, kept);
  std::vector<uint8_t> r;
  std::map<std::pair<std::string, std::string>, int32_t> numbers;
  for (int32_t t = 0; t < tracks; ++t) {
    int32_t objects = 0;
    // Each track starts with its object count. There is no track record, so the track fields stay
    // at their defaults apart from the mix word.
    if (!c.Count(&objects, 344)) return false;
    StoredTrack tr;
    tr.trci.SetDefaults();
    tr.trci.SetI32(TrackInfoChunk::kMixWord, 32767);
    for (int32_t k = 0; k < objects; ++k) {
      if (!c.Record(344, &r)) return false;
      const std::string folder = Txt(r, 84, 130), name = Txt(r, 214, 128);
      // Bit 0x80 of byte 17 picks type 0, which also marks the object as on disk.
      const int16_t type = (r[17] & 0x80) ? 0 : 1;
      // One file entry per wave project; a map keeps a file of many
      // objects from costing a search of every entry for each.
      const auto known = numbers.find({folder, name});
      int32_t number = known != numbers.end() ? known->second : -1;
      if (number < 0) {
        FileEntryChunk fe;
        fe.SetText(FileEntryChunk::kFolder, 130, folder);
        fe.SetText(FileEntryChunk::kName, 128, name);
        fe.SetI16(FileEntryChunk::kType, type);
        // The number is the entry's index in d.files, so it is taken before the push. Folder and
        // name form the key, and the first object that names a file settles the entry's type.
        // Objects of tracks beyond the limit add entries too.
        number = static_cast<int32_t>(d.files.size());
        d.files.push_back(fe);
        numbers[{folder, name}] = number;
      }
      const ObjectChunk ob = PlayObject(r, number, type == 0);
      StoredObject so;
      so.objc = ob;
      so.version = ProjectFileVersion;
      tr.objects.push_back(std::move(so));
    }
    if (t < kept) d.tracks.push_back(std::move(tr));
  }
  // The sample rate comes after the tracks in this format, whereas the "VIP" header has it in
  // front.
  if (!c.I32(&rate)) return false;
  d.header.SetI32(ProjectFileHeader::kRate, rate);
  return ReadRangesMarkersSettings(c, d);
}

}  // namespace

OldProjectFormat ProbeOldProjectFormat(std::string_view bytes) {
  // The size test comes first, so that both 4-byte tags are complete. The space in "VIP " is part
  // of the tag.
  if (bytes.size() < 8 || bytes.substr(0, 4) != "WOLB") return OldProjectFormat::kNone;
  const std::string_view tag = bytes.substr(4, 4);
  if (tag == "PLAY") return OldProjectFormat::kPlay;
  if (tag == "VIP ") return OldProjectFormat::kVip;
  if (tag == "VIP2") return OldProjectFormat::kVip2;
  if (tag == "VIP3") return OldProjectFormat::kVip3;
  return OldProjectFormat::kNone;
}

ProjectReadResult ReadOldProjectBytes(std::string_view bytes, const ProjectReadOptions& options) {
  ProjectReadResult res;
  res.doc.kind = ProjectFileKind::kVirtual;
  const OldProjectFormat f = ProbeOldProjectFormat(bytes);
  if (f == OldProjectFormat::kNone) {
    res.error = "This file format is not supported. The file cannot be loaded !";
    return res;
  }
  // The probe has made sure of 8 bytes, so this substr cannot be out of range. The loaders start
  // right after the two tags.
  Cursor c(bytes.substr(8));
  res.ok = f == OldProjectFormat::kPlay ? LoadOldPlayProjekt(c, res, options) : LoadOldVipProjekt(c, res, options);
  if (!res.ok) {
    res.error = "short read or bad record sizes";
    // A loader may have filled part of the document, or set the read-only state and its messages,
    // before it failed. All of that is dropped, so the caller gets the error alone.
    res.doc = ProjectFileDocument();
    res.readOnly = false;
    res.messages.clear();
  }
  return res;
}

ProjectReadResult ReadPlayListProjectBytes(std::string_view bytes, const ProjectReadOptions& options) {
  // The old tags are tested first; what is left must probe as a virtual project, and any other
  // kind of project file gets the error.
  if (ProbeOldProjectFormat(bytes) != OldProjectFormat::kNone) return ReadOldProjectBytes(bytes, options);
  if (ProbeProjectFileKind(bytes) == ProjectFileKind::kVirtual) return ReadProjectFileBytes(bytes, options);
  ProjectReadResult res;
  res.error = "This file format is not supported. The file cannot be loaded !";
  return res;
}

}  // namespace rx::projectfile
