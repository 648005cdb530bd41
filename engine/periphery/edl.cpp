/*
 * Turns an EdlDocument into the list's text and back, with the file functions as a thin layer that
 * converts the code page. Reading takes two passes over the same cleaned lines: the first finds
 * version, sample rate, highest needed track slot and source table, the second fills tracks,
 * curves and markers, because an object line can be judged only once sources and tracks are known.
 * From version 1.30 on, parts of an object line are read by fixed column, so the widths in
 * WriteObject and the offsets in ReadObjectLine belong together. Volume, pan and gain each have a
 * pair of conversion functions that both directions share.
 */
#include "engine/periphery/edl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/base/files.h"
#include "platform/base/textcodec.h"

namespace rx::periphery {
namespace {

// Must stay one of the names in kFormats, or ReadEdlText would refuse the lists written here.
constexpr const char* kWriterFormat = "Velmora EDL File Format Version";
constexpr const char* kFormats[] = {
    "D-Vision Audio Project File Format Version",
    "WOLB EDL File Format Version",
    "Velmora EDL File Format Version",
};
// Longest line kept, counted without carriage returns; SplitLines drops the characters beyond it.
// The limits below count characters without the surrounding quotes.
constexpr size_t kMaxLine = 359;
constexpr size_t kMaxPath = 263;
constexpr size_t kMaxTrackName = 127;
constexpr size_t kMaxCurve = 99;
constexpr size_t kMaxObjectName = 255;
constexpr size_t kMaxMarkerName = 127;
constexpr size_t kMaxIsrc = 19;
// Lower bound of the length a read list gets: objects and curve points can only raise it, so a
// list without either is 10000 long.
constexpr int32_t kInitialLength = 10000;

// Folds ASCII letters only, so the result does not depend on the locale. Bytes above 127 have to
// match exactly.
bool StartsNoCase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = line[i], b = word[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// A bounded stand-in for sscanf: each read skips blanks, then converts one
// field; a failed read leaves the position where it was.
class Scanner {
 public:
  explicit Scanner(std::string_view s, size_t pos = 0) : s_(s), pos_(std::min(pos, s.size())) {}

  // Reads a signed decimal number and saturates instead of failing: "99999999999" gives
  // 2147483647. Without a digit it returns false and leaves both the output and the position
  // alone.
  bool Long(int32_t* out) {
    size_t p = SkipBlanks();
    bool neg = false;
    if (p < s_.size() && (s_[p] == '-' || s_[p] == '+')) neg = s_[p++] == '-';
    const size_t digits = p;
    int64_t v = 0;
    while (p < s_.size() && s_[p] >= '0' && s_[p] <= '9') {
      // Digits past this bound are still consumed but no longer added, so v cannot overflow, and
      // the clamp below yields the int32 limit anyway.
      if (v < (int64_t{1} << 40)) v = v * 10 + (s_[p] - '0');
      ++p;
    }
    if (p == digits) return false;
    if (neg) v = -v;
    v = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    *out = static_cast<int32_t>(v);
    pos_ = p;
    return true;
  }

  bool Double(double* out) {
    size_t p = SkipBlanks();
    // std::from_chars takes no leading plus sign, so it is skipped by hand.
    if (p < s_.size() && s_[p] == '+') ++p;
    double v = 0;
    const auto r = std::from_chars(s_.data() + p, s_.data() + s_.size(), v);
    // Also refuses "inf" and "nan", which from_chars accepts, so that no such value reaches the dB
    // and pan conversions.
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    *out = v;
    pos_ = static_cast<size_t>(r.ptr - s_.data());
    return true;
  }

  // Takes everything up to the next blank, quotes included. The limit shortens the copy but not
  // the step: the position moves behind the whole word, so the next field is still found.
  bool Word(std::string* out, size_t limit) {
    size_t p = SkipBlanks();
    if (p >= s_.size()) return false;
    const size_t start = p;
    while (p < s_.size() && !IsBlank(s_[p])) ++p;
    *out = std::string(s_.substr(start, std::min(p - start, limit)));
    pos_ = p;
    return true;
  }

  size_t pos() const { return pos_; }

 private:
  size_t SkipBlanks() const {
    size_t p = pos_;
    while (p < s_.size() && IsBlank(s_[p])) ++p;
    return p;
  }
  std::string_view s_;
  size_t pos_;
};

// The limit here is a plain character count; ExtractQuoted copies one less than its own limit,
// hence the + 1. A start behind the end of the text gives an empty string.
std::string Quoted(std::string_view text, size_t from, size_t limit) {
  std::string out;
  if (from < text.size()) ExtractQuoted(text.substr(from), &out, limit + 1);
  return out;
}

// Formats into a stack buffer and repeats the call with a string of the exact size when the result
// has 512 characters or more, so long names and paths are not cut.
void Append(std::string* out, const char* format, auto... args) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buffer) {
    out->append(buffer, static_cast<size_t>(n));
    return;
  }
  // One place more for the terminating zero that snprintf writes; the resize below takes it off
  // again.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, args...);
  big.resize(static_cast<size_t>(n));
  out->append(big);
}

// A value wider than the column is written in full and shifts what follows. Any int32 fits twelve
// places with a blank to spare, as the longest, -2147483648, has eleven characters.
void AppendRightAligned(std::string* out, int64_t value, size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out->append(width - digits.size(), ' ');
  out->append(digits);
}

// A named curve wins over the flag. An empty name becomes one of the two reserved words that
// ReadObjectLine turns back into an empty name, with or without the flag.
std::string CurveText(const std::string& curve, bool default2) {
  if (!curve.empty()) return "\"" + curve + "\"";
  return default2 ? "\"*default2\"" : "\"*default\"";
}

// The column widths are part of the format. The six right-aligned numbers fill offsets 0 to 60,
// the fade-in curve starts at 96, the fade-out length field at 130, the fade-out curve at 150 and
// the name's quote at 185. Changing a width here moves the offsets that ReadObjectLine looks at.
void WriteObject(std::string* out, const EdlObject& o) {
  AppendRightAligned(out, o.source, 7);
  AppendRightAligned(out, o.track, 6);
  AppendRightAligned(out, o.playIn, 12);
  AppendRightAligned(out, o.playOut, 12);
  AppendRightAligned(out, o.recordIn, 12);
  AppendRightAligned(out, o.recordOut, 12);
  // Counts as muted only with both bits of kEdlObjMuteBits set; one of them alone writes 0.
  const int muted = (o.flags & 0x80) && (o.flags & 0x200000) ? 1 : 0;
  const int locked = (o.flags & kEdlObjLocked) ? 1 : 0;
  const std::string in = CurveText(o.fadeInCurve, o.flags & kEdlObjFadeInDefault2);
  const std::string outCurve = CurveText(o.fadeOutCurve, o.flags & kEdlObjFadeOutDefault2);
  Append(out, " %8.2lf %2d %2d %12d %5d %-34s %12d %5d %-34s \"%s\"\r\n", EdlGainToDb(o.gain), muted, locked,
         o.fadeIn, o.fadeInShape, in.c_str(), o.fadeOut, o.fadeOutShape, outCurve.c_str(), o.name.c_str());
}

// Without an envelope a single line at position 0 carries the fixed value, and ReadEdlText turns a
// lone point back into that. With one, the fixed value also closes the curve at `length`, and
// opens it when the first point lies elsewhere than at 0.
void WriteCurve(std::string* out, const std::vector<EdlPoint>& points, bool on, int32_t fixed, int64_t length,
                bool pan) {
  const char* format = pan ? "%12d %9.5f\r\n" : "%12d %9.3f\r\n";
  auto text = [pan](int32_t v) { return pan ? EdlPanToText(v) : EdlVolumeToDb(v); };
  // The fixed pan has the opposite sign of the pan points. A fixed 16384 is written as the point
  // value -16384, which is 0.5 in the text; the reader negates it again.
  const int32_t edge = pan ? -fixed : fixed;
  if (on && !points.empty()) {
    if (points.front().position != 0) Append(out, format, 0, text(edge));
    for (const EdlPoint& p : points) Append(out, format, p.position, text(p.value));
    Append(out, format, static_cast<int32_t>(length), text(edge));
  } else {
    Append(out, format, 0, text(edge));
  }
}

void WriteMarker(std::string* out, const EdlMarker& m) {
  // The CD track bit is tested first, so a marker that also has other type bits is written as type
  // 1. Only this form has the copy, emphasis and ISRC columns; the other one leaves them blank.
  if (m.typeBits & kEdlMarkCdTrack) {
    Append(out, "%12d %7d %2d %2d \"%12s\" \"%s\"\r\n", m.position, 1, (m.typeBits & kEdlMarkCopyPermitted) ? 1 : 0,
           (m.typeBits & kEdlMarkEmphasis) ? 1 : 0, m.isrc.c_str(), m.name.c_str());
    return;
  }
  int id = 0;
  if (m.typeBits & kEdlMarkSubIndex) id = 2;
  else if (m.typeBits & kEdlMarkPause) id = 3;
  else if (m.typeBits & kEdlMarkOtherCd) id = 4;
  Append(out, "%12d %7d                      \"%s\"\r\n", m.position, id, m.name.c_str());
}

// Reads the version after a format name; -1 when the line names none.
int FormatVersion(std::string_view line) {
  // The name must match in case and stand at the very start of the line, unlike the section words.
  for (const char* f : kFormats) {
    const std::string_view name(f);
    if (line.substr(0, name.size()) == name) {
      Scanner s(line, name.size());
      double v = 0;
      // A known name without a readable number counts as version 0, which ReadEdlText reports as
      // an unknown version rather than an unknown format.
      if (!s.Double(&v)) return 0;
      // The half rounds to the nearest hundredth: 1.15 * 100 can come out just below 115 and would
      // otherwise be cut to 114. The bounds below keep the cast to int in range.
      const double scaled = v * 100.0 + 0.5;
      if (scaled < 0) return 0;
      return scaled > 1e6 ? 1000000 : static_cast<int>(scaled);
    }
  }
  return -1;
}

// The returned views point into `storage`, which must outlive them unchanged. Empty lines and
// lines starting with '#' are dropped here, so neither pass sees the column headings, and a blank
// line ends no section.
std::vector<std::string_view> SplitLines(std::string_view text, std::vector<std::string>* storage) {
  storage->clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line;
    for (size_t i = start; i < end && line.size() < kMaxLine; ++i) {
      if (text[i] != '\r') line.push_back(text[i]);
    }
    if (!line.empty() && line[0] != '#') storage->push_back(std::move(line));
    start = end + 1;
  }
  // The views are made only after the last push_back, since a growing vector moves its strings and
  // would leave earlier views dangling.
  return {storage->begin(), storage->end()};
}

// Sources are audio files. A list naming a list (itself, at worst) would load
// again and again, and projects and play lists are no single source either.
bool IsEdlSourceKind(std::string_view path) {
  for (const char* ext : {".edl", ".vip", ".hdp", ".rap", ".obj", ".mix", ".trk", ".m3u", ".cue", ".syn"}) {
    const std::string_view e(ext);
    // Compares the tail of the path without regard to case; the size test has to come first
    // because substr throws on a start beyond the end.
    if (path.size() >= e.size() && StartsNoCase(path.substr(path.size() - e.size()), e)) return false;
  }
  return true;
}

// What the lines after a heading mean. "Gain" leads to kIgnored, so its lines are skipped instead
// of being taken for objects.
enum class Section { kNone, kObjects, kIgnored, kVolume, kPan, kMarkers };

// A line that opens a section (it ends the one before).
bool IsSectionLine(std::string_view line) {
  for (const char* word : {"Track", "Gain", "Volume", "Pan", "Markerlist"}) {
    if (StartsNoCase(line, word)) return true;
  }
  return false;
}

// Reads one object and files it under its track. `fields` counts the leading fields read without a
// gap, as each read runs only if all before it succeeded. Six are required, the gain, mute and
// lock columns count as far as they were read, and the fades need all fifteen up to the fade-out
// curve.
void ReadObjectLine(std::string_view line, int version, EdlReadResult* r, int64_t* length) {
  EdlObject o;
  Scanner s(line);
  int fields = 0;
  int32_t mt = 0, lk = 0;
  double db = 0;
  std::string curveIn, curveOut, name;
  int32_t* ints[] = {&o.source, &o.track, &o.playIn, &o.playOut, &o.recordIn, &o.recordOut};
  for (int32_t* p : ints) {
    if (!s.Long(p)) break;
    ++fields;
  }
  if (fields == 6 && s.Double(&db)) ++fields;
  if (fields == 7 && s.Long(&mt)) ++fields;
  if (fields == 8 && s.Long(&lk)) ++fields;
  if (fields == 9 && s.Long(&o.fadeIn)) ++fields;
  if (fields == 10 && s.Long(&o.fadeInShape)) ++fields;
  // The two extra characters leave room for the quotes, which are still part of the word.
  if (fields == 11 && s.Word(&curveIn, kMaxCurve + 2)) ++fields;
  if (fields == 12 && s.Long(&o.fadeOut)) ++fields;
  if (fields == 13 && s.Long(&o.fadeOutShape)) ++fields;
  if (fields == 14 && s.Word(&curveOut, kMaxCurve + 2)) ++fields;
  if (fields == 15 && s.Word(&name, kMaxObjectName + 2)) ++fields;
  const int trackCount = static_cast<int>(r->doc.tracks.size());
  // Track numbers below 1 have no track to go to either.
  if (fields < 6 || o.track > trackCount || o.track < 1) {
    // Reported even if the source is unusable too, because this test comes before the source
    // tests.
    r->badLines.emplace_back(line);
    return;
  }
  // Objects of sources that did not open are left out without a word.
  if (o.source < 1 || o.source > static_cast<int32_t>(r->doc.sources.size())) return;
  if (!r->sourceOpened[static_cast<size_t>(o.source - 1)]) return;

  // Widened to 64 bits, as the difference of two int32 positions may not fit into 32.
  const int64_t play = int64_t{o.playOut} - o.playIn;
  const int64_t record = int64_t{o.recordOut} - o.recordIn;
  if (record != play) {
    o.stretched = true;
    // Record length over play length: 1500 recorded against 1000 played gives 1.5. If either is
    // below 1 the factor stays 1.0, which also avoids dividing by zero, though the object is still
    // marked as stretched.
    o.stretch = (play >= 1 && record >= 1) ? static_cast<double>(record) / static_cast<double>(play) : 1.0;
  }
  *length = std::max<int64_t>(*length, o.playOut);
  if (fields >= 7) o.gain = EdlDbToGain(db);
  if (fields >= 8 && mt) o.flags |= kEdlObjMuteBits;
  if (fields >= 9 && lk) o.flags |= kEdlObjLocked;
  if (fields >= 15) {
    auto unquote = [](std::string t, size_t limit) {
      if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
      if (t.size() > limit) t.resize(limit);
      return t;
    };
    // From 1.30 on the texts are taken by column, since a word ends at the first blank: a name
    // "Kick 01" would be read as "Kick. Each offset lies shortly before its field as WriteObject
    // lays it out, 148 before the quote at 150 and 181 before the one at 185, and the search runs
    // on from there.
    if (version >= 130) {
      curveIn = Quoted(line, 96, kMaxCurve);
      Scanner fo(line, std::min<size_t>(129, line.size()));
      int32_t len = 0, shape = 0;
      // Both numbers replace the ones read as words, or neither does.
      if (fo.Long(&len) && fo.Long(&shape)) {
        o.fadeOut = len;
        o.fadeOutShape = shape;
      }
      curveOut = Quoted(line, 148, kMaxCurve);
      name = Quoted(line, 181, kMaxObjectName);
    } else {
      curveIn = unquote(curveIn, kMaxCurve);
      curveOut = unquote(curveOut, kMaxCurve);
      name = unquote(name, kMaxObjectName);
    }
    o.fadeIn = std::max(o.fadeIn, 0);
    o.fadeOut = std::max(o.fadeOut, 0);
    // Fades that together exceed the object are both set to half its length: with 1000 frames, 700
    // in and 400 out become 500 each. A reversed object gets 0.
    if (int64_t{o.playIn} + o.fadeIn > int64_t{o.playOut} - o.fadeOut) {
      o.fadeIn = o.fadeOut = static_cast<int32_t>(std::max<int64_t>(play / 2, 0));
    }
    o.fadeInShape = std::clamp(o.fadeInShape, -200, 200);
    o.fadeOutShape = std::clamp(o.fadeOutShape, -200, 200);
    if (curveIn == "*default2") o.flags |= kEdlObjFadeInDefault2;
    else if (curveIn != "*default") o.fadeInCurve = curveIn;
    if (curveOut == "*default2") o.flags |= kEdlObjFadeOutDefault2;
    else if (curveOut != "*default") o.fadeOutCurve = curveOut;
    o.name = name;
  } else {
    // An incomplete fade part is dropped as a whole, including the numbers already read into the
    // object.
    o.fadeIn = o.fadeOut = 0;
    o.fadeInShape = o.fadeOutShape = 0;
  }
  r->doc.tracks[static_cast<size_t>(o.track - 1)].objects.push_back(std::move(o));
}

// Needs a position of at least 0 and a type; a line without them is skipped and, unlike an object
// line, not reported.
void ReadMarkerLine(std::string_view line, EdlDocument* doc) {
  Scanner s(line);
  EdlMarker m;
  int32_t type = 0;
  if (!s.Long(&m.position) || !s.Long(&type) || m.position < 0) return;
  if (type == 1) {
    int32_t cp = 0, em = 0;
    m.typeBits = kEdlMarkCdTrack;
    // The two flags count only as a pair; if the second cannot be read, the first is ignored as
    // well.
    if (s.Long(&cp) && s.Long(&em)) {
      if (cp) m.typeBits |= kEdlMarkCopyPermitted;
      if (em) m.typeBits |= kEdlMarkEmphasis;
    }
    std::string isrc;
    // For a code within the limit the result is the offset of its closing quote. The search for
    // the name has to start one further on, or that quote would be taken for the name's opening
    // one.
    const size_t behind = ExtractQuoted(line, &isrc, kMaxIsrc + 1);
    // The writer pads the code with blanks to twelve places.
    const size_t first = isrc.find_first_not_of(' ');
    m.isrc = first == std::string::npos ? std::string() : isrc.substr(first, isrc.find_last_not_of(' ') - first + 1);
    // Behind the closing quote of the code.
    const size_t next = behind < line.size() ? behind + 1 : line.size();
    m.name = Quoted(line, next, kMaxMarkerName);
  } else {
    m.name = Quoted(line, 0, kMaxMarkerName);
    // Type 0 and unknown numbers keep typeBits at 0, but the marker is still added.
    if (type == 2) m.typeBits = kEdlMarkSubIndex;
    else if (type == 3) m.typeBits = kEdlMarkPause;
    else if (type == 4) m.typeBits = kEdlMarkOtherCd;
  }
  doc->markers.push_back(std::move(m));
}

// Sorts a track by start, keeping the file order for equal starts, and compares each object with
// the one directly before it. The later of two overlapping objects gets the flags; objects that
// merely touch get none.
void MarkCrossfades(std::vector<EdlObject>* objects) {
  std::stable_sort(objects->begin(), objects->end(),
                   [](const EdlObject& a, const EdlObject& b) { return a.playIn < b.playIn; });
  for (size_t i = 1; i < objects->size(); ++i) {
    const EdlObject& prev = (*objects)[i - 1];
    EdlObject& cur = (*objects)[i];
    if (prev.playOut > cur.playIn) {
      cur.flags |= kEdlObjAutoCrossfade;
      const int64_t overlap = int64_t{prev.playOut} - cur.playIn;
      // A matching crossfade has both fades as long as the overlap. If one object ends at 1000 and
      // the next starts at 800, both fades must be 200.
      if (cur.fadeIn != prev.fadeOut || overlap != prev.fadeOut) cur.flags |= kEdlObjCrossfadeMismatch;
    }
  }
}

}  // namespace

const char* EdlReadStatusText(EdlReadStatus status) {
  switch (status) {
    case EdlReadStatus::kOk: return "ok";
    case EdlReadStatus::kUnknownFormat: return "Unknown EDL-Format";
    case EdlReadStatus::kUnknownVersion: return "Unknown EDL-Version";
    case EdlReadStatus::kIncomplete: return "EDL without sample rate or tracks";
  }
  return "unknown";
}

bool IsEdlFile(std::string_view path) { return path.size() >= 4 && StartsNoCase(path.substr(path.size() - 4), ".edl"); }

// An unclosed quote runs to the end of the text. For 5 "abc" the result is 6, the offset of the
// closing quote; with a limit of 3 it copies ab and returns 5.
size_t ExtractQuoted(std::string_view text, std::string* out, size_t limit) {
  out->clear();
  const size_t open = text.find('"');
  if (open == std::string_view::npos) return text.size();
  size_t close = text.find('"', open + 1);
  if (close == std::string_view::npos) close = text.size();
  size_t n = close - open - 1;
  if (limit == 1) n = 0;
  else if (limit > 1) n = std::min(n, limit - 1);
  out->assign(text.substr(open + 1, n));
  return open + 1 + n;
}

// Silence gets -100, while any other gain stops at -90. The gap lets EdlDbToGain, which draws the
// line at -95, tell true silence from a very low gain.
double EdlGainToDb(uint32_t gain) {
  if (gain == 0) return -100.0;
  return std::max(20.0 * std::log10(static_cast<double>(gain) / 65535.0), -90.0);
}

uint32_t EdlDbToGain(double db) {
  if (db < -95.0) return 0;
  const double g = std::pow(10.0, db / 20.0) * 65535.0;
  // Written as a negation so that a NaN takes this branch as well; converting it or a too large
  // value to an integer would be undefined.
  if (!(g < 2147418112.0)) return 2147418112u;
  // Anything from -95 dB up stays at least 1, as 0 means silence.
  return std::max<uint32_t>(static_cast<uint32_t>(g), 1u);
}

// Maps value + 32768 over 65536 to dB, so 32767 comes out at practically 0 dB. The value 0 is an
// exception: it gives 0 dB instead of the formula's -6.02. From -32768 down the logarithm has no
// finite value, hence the fixed -90.
double EdlVolumeToDb(int32_t value) {
  if (value == 0) return 0.0;
  if (value <= -32768) return -90.0;
  return 20.0 * std::log10((static_cast<double>(value) + 32768.0) / 65536.0);
}

// 0 dB gives -32768 + 65535 = 32767, and -6 dB gives -32768 + 32845 = 77. The bounds on db and on
// the scaled value keep the arithmetic finite before the final clamp.
int32_t EdlDbToVolume(double db) {
  const double scaled = std::trunc(-65535.0 * std::pow(10.0, std::min(db, 200.0) / 20.0));
  const double v = -32768.0 - std::max(scaled, -4294967296.0);
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The text runs from 0 to 2 with 1 for the value 0; -32768 gives 0. Positive values are divided by
// 32767, so the largest one lands just above 2 and is cut to it.
double EdlPanToText(int32_t value) {
  if (value > 0) return std::min((value + 32768.0) / 32767.0, 2.0);
  return std::max((value + 32768.0) / 32768.0, 0.0);
}

// 1.0 becomes 0, 0.5 becomes -16384 and 1.5 becomes 16384. This is the sign of pan points; the
// fixed pan of a track is the negative.
int32_t EdlTextToPan(double pan) {
  const double p = std::trunc((pan - 1.0) * 32768.0);
  return static_cast<int32_t>(std::clamp(p, -2147483648.0, 2147483647.0));
}

// The order matters to ReadEdlText: the format line has to come first, and the source table must
// stand directly before the tracks, because each line after its heading counts as an entry until a
// "Track" line. The title is written but not read back.
std::string WriteEdlText(const EdlDocument& doc) {
  std::string out;
  Append(&out, "%s %.1f \r\n", kWriterFormat, 1.5);
  Append(&out, "Title: \"%s\" \r\n", doc.title.c_str());
  Append(&out, "Sample Rate: %ld \r\n", static_cast<long>(doc.sampleRate));
  Append(&out, "%s \r\n", "Output Channels: 2");
  out += "\r\n";
  Append(&out, "Source Table Entries: %ld \r\n", static_cast<long>(doc.sources.size()));
  for (size_t i = 0; i < doc.sources.size(); ++i) {
    Append(&out, "   %ld \"%s\" \r\n", static_cast<long>(i + 1), doc.sources[i].c_str());
  }
  for (size_t t = 0; t < doc.tracks.size(); ++t) {
    const EdlTrack& track = doc.tracks[t];
    out += "\r\n";
    Append(&out, "Track %ld: \"%s\" Solo: %1d Mute: %1d \r\n", static_cast<long>(t + 1), track.name.c_str(),
           track.solo ? 1 : 0, track.mute ? 1 : 0);
    out +=
        "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     CurveType    "
        "                      FadeOut      %     CurveType                          Name\r\n";
    out +=
        "#------ ----- ----------- ----------- ----------- ----------- -------- -- -- ------------ ----- "
        "---------------------------------- ------------ ----- ---------------------------------- -----\r\n";
    for (const EdlObject& o : track.objects) WriteObject(&out, o);
  }
  out += "\r\n\r\n#Volume/Pan curves\r\n\r\n";
  // Every track gets a volume and a pan part, even without an envelope, as the fixed values are
  // stored nowhere else in the list.
  for (size_t t = 0; t < doc.tracks.size(); ++t) {
    const EdlTrack& track = doc.tracks[t];
    const int n = static_cast<int>(t + 1);
    out += "\r\n";
    Append(&out, "Volume for Track %d:\r\n", n);
    out += "#Play-In       Vol(dB)\r\n#----------- ---------\r\n";
    WriteCurve(&out, track.volumePoints, track.volumeEnvelope, track.volume, doc.length, false);
    out += "\r\n";
    Append(&out, "Pan for Track %d:\r\n", n);
    out += "#Play-In      Pan(0...2)\r\n#----------- ---------\r\n";
    WriteCurve(&out, track.panPoints, track.panEnvelope, track.pan, doc.length, true);
  }
  if (!doc.markers.empty()) {
    out += "\r\n\r\nMarkerlist:\r\n";
    out += "#Play-In     Type-ID CP EM ISRC           Name\r\n";
    out += "#----------- ------- -- -- -------------- ----\r\n";
    for (const EdlMarker& m : doc.markers) WriteMarker(&out, m);
  }
  return out;
}

EdlReadResult ReadEdlText(std::string_view text, const EdlSourceOpener& opener) {
  EdlReadResult r;
  std::vector<std::string> storage;
  const std::vector<std::string_view> lines = SplitLines(text, &storage);

  // First pass: format, rate, track count and the source table.
  int32_t rate = 0, trackCount = 0;
  bool inSources = false, sawFormat = false;
  for (std::string_view line : lines) {
    const int v = FormatVersion(line);
    if (v >= 0) {
      // 100 stands for version 1.00, the oldest one accepted.
      if (v < 100) {
        r.status = EdlReadStatus::kUnknownVersion;
        return r;
      }
      r.version = v;
      sawFormat = true;
      continue;
    }
    // Anything but comments and empty lines ahead of the format line makes the file unknown.
    if (!sawFormat) {
      r.status = EdlReadStatus::kUnknownFormat;
      return r;
    }
    if (StartsNoCase(line, "Sample Rate:")) {
      Scanner s(line, 12);
      (void)s.Long(&rate);
    } else if (StartsNoCase(line, "Track")) {
      Scanner s(line, 5);
      int32_t n = 0;
      // The number of the last "Track" line sets the count, not how many such lines there are:
      // tracks 1 and 5 alone give five tracks, three of them empty.
      if (s.Long(&n)) trackCount = n;
      inSources = false;
    } else if (StartsNoCase(line, "Source Table Entries:")) {
      inSources = true;
    } else if (inSources) {
      std::string path = Quoted(line, 0, kMaxPath);
      // Entries are numbered by their place in the table; the number printed in the line is not
      // read. An entry without a usable path still takes its slot, so the objects' source numbers
      // stay aligned.
      const int number = static_cast<int>(r.doc.sources.size()) + 1;
      // The opener is not called for an empty path or a refused kind.
      const bool usable = !path.empty() && IsEdlSourceKind(path) && (!opener || opener(number, path));
      r.doc.sources.push_back(std::move(path));
      r.sourceOpened.push_back(usable);
    }
  }
  if (!sawFormat) {
    r.status = EdlReadStatus::kUnknownFormat;
    return r;
  }
  // A track count beyond what any arrangement holds is a broken file.
  if (rate <= 0 || trackCount <= 0 || trackCount > 999) {
    r.status = EdlReadStatus::kIncomplete;
    return r;
  }
  r.doc.sampleRate = rate;
  r.doc.tracks.resize(static_cast<size_t>(trackCount));

  // Second pass: tracks, objects, curves and markers.
  int64_t length = kInitialLength;
  Section section = Section::kNone;
  int32_t curveTrack = 0;
  for (std::string_view line : lines) {
    // A format line further down would otherwise be reported as a bad object line.
    if (FormatVersion(line) >= 0) continue;
    if (StartsNoCase(line, "Track")) {
      Scanner s(line, 5);
      int32_t n = 0;
      if (s.Long(&n) && n >= 1 && n <= trackCount) {
        EdlTrack& track = r.doc.tracks[static_cast<size_t>(n - 1)];
        std::string name;
        const size_t behindName = ExtractQuoted(line, &name, kMaxTrackName + 1);
        track.name = name;
        // Solo and mute follow the name from version 1.30 on. `behindName` is the closing quote;
        // the words "Solo:" and "Mute:" are read only to step over them, and both flags stay off
        // unless all four parts can be read.
        if (r.version >= 130 && behindName < line.size()) {
          Scanner rest(line, behindName + 1);
          std::string w1, w2;
          int32_t solo = 0, mute = 0;
          if (rest.Word(&w1, 16) && rest.Long(&solo) && rest.Word(&w2, 16) && rest.Long(&mute)) {
            track.solo = solo != 0;
            track.mute = mute != 0;
          }
        }
      }
    }
    // Runs before the section changes below, so a heading is first offered to the section it ends.
    // The object section needs IsSectionLine to refuse it; in the others it fails at the first
    // number.
    switch (section) {
      case Section::kObjects:
        if (!IsSectionLine(line)) ReadObjectLine(line, r.version, &r, &length);
        break;
      case Section::kVolume:
      case Section::kPan: {
        Scanner s(line);
        EdlPoint p;
        double value = 0;
        if (!s.Long(&p.position) || !s.Double(&value)) break;
        if (curveTrack < 1 || curveTrack > trackCount) break;
        EdlTrack& track = r.doc.tracks[static_cast<size_t>(curveTrack - 1)];
        if (section == Section::kVolume) {
          track.volumeEnvelope = true;
          p.value = EdlDbToVolume(value);
          // The first point also serves as the fixed value, which is what remains when the curve
          // turns out to have a single point.
          if (track.volumePoints.empty()) track.volume = p.value;
          track.volumePoints.push_back(p);
        } else {
          track.panEnvelope = true;
          p.value = EdlTextToPan(value);
          // Negated to undo the sign change in WriteCurve: the text 0.5 is the point value -16384
          // and a fixed pan of 16384.
          if (track.panPoints.empty()) track.pan = -p.value;
          track.panPoints.push_back(p);
        }
        length = std::max<int64_t>(length, p.position);
        break;
      }
      case Section::kMarkers: ReadMarkerLine(line, &r.doc); break;
      case Section::kNone:
      case Section::kIgnored: break;
    }
    if (StartsNoCase(line, "Track")) {
      section = Section::kObjects;
    } else if (StartsNoCase(line, "Gain")) {
      section = Section::kIgnored;
    } else if (StartsNoCase(line, "Volume")) {
      Scanner s(line, 6);
      std::string w1, w2;
      int32_t n = 0;
      // A heading that does not read "for Track" and a number leaves the old section in force. The
      // number is checked against the track count only when a curve line comes.
      if (s.Word(&w1, 8) && s.Word(&w2, 8) && StartsNoCase(w1, "for") && StartsNoCase(w2, "Track") && s.Long(&n)) {
        section = Section::kVolume;
        curveTrack = n;
      }
    } else if (StartsNoCase(line, "Pan")) {
      Scanner s(line, 3);
      std::string w1, w2;
      int32_t n = 0;
      if (s.Word(&w1, 8) && s.Word(&w2, 8) && StartsNoCase(w1, "for") && StartsNoCase(w2, "Track") && s.Long(&n)) {
        section = Section::kPan;
        curveTrack = n;
      }
    } else if (StartsNoCase(line, "Markerlist")) {
      section = Section::kMarkers;
    }
  }

  for (EdlTrack& track : r.doc.tracks) {
    // A single point is the fixed value already.
    if (track.volumePoints.size() == 1) {
      track.volumePoints.clear();
      track.volumeEnvelope = false;
    }
    if (track.panPoints.size() == 1) {
      track.panPoints.clear();
      track.panEnvelope = false;
    }
    // Has to wait until all lines are read, since the objects of a track may stand in any order in
    // the file.
    MarkCrossfades(&track.objects);
  }
  r.doc.length = length;
  r.status = EdlReadStatus::kOk;
  return r;
}

bool WriteEdlFile(const std::string& path, const EdlDocument& doc) {
  return platform::WriteFileAtomically(path, platform::Utf8ToCp1252(WriteEdlText(doc))) == platform::FileResult::kOk;
}

EdlReadResult ReadEdlFile(const std::string& path, const EdlSourceOpener& opener) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    EdlReadResult r;
    r.status = EdlReadStatus::kUnknownFormat;
    return r;
  }
  // A list naming its own file is refused by the reader (no list is a source).
  return ReadEdlText(platform::DecodeText8(bytes), opener);
}

}  // namespace rx::periphery
