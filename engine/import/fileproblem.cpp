/*
 * Turns a file that cannot be opened or read into a short phrase for a message, or an empty string
 * when it finds nothing to say. The content checks ask about the path first and open the file only
 * when that gives no reason. RIFF files go through one chunk walk, whose record serves both the
 * header diagnosis and the comparison of announced with present sample data. Other files are
 * judged from their first 4096 bytes. The functions share no state, and each opens the file anew.
 */
#include "engine/import/fileproblem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/storage/aiffformat.h"
#include "engine/storage/filenames.h"
#include "engine/storage/readonly_file.h"
#include "engine/storage/waveformat.h"

namespace rx {
namespace {

// How much of the start of a file the text test and the signatures look at.
constexpr size_t kHeadBytes = 4096;
// A chunk list longer than this is no header a writer made.
constexpr int kMaxChunks = 10000;
constexpr uint32_t kSizeOpen = 0xFFFFFFFFu;

uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift, as a byte of 0x80 or more moved up by 24 would overflow
  // a signed int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool IsRiffForm(const uint8_t* b) {
  return std::memcmp(b, "RIFF", 4) == 0 || std::memcmp(b, "RF64", 4) == 0 || std::memcmp(b, "BW64", 4) == 0;
}

// The text in where follows the number directly, so it brings its own comma: 30 bytes and ",
// inside its format chunk" give "the WAV header ends after 30 bytes, inside its format chunk".
std::string HeaderEndsAfter(int64_t size, const char* where) {
  char text[160];
  std::snprintf(text, sizeof text, "the WAV header ends after %lld bytes%s", static_cast<long long>(size), where);
  return text;
}

// What a chunk walk of a WAVE form found.
struct WaveWalk {
  bool haveFormat = false;
  WaveFormatInfo format;
  // The size the chunk announces, kept even when parsing fails: it tells a format chunk that is
  // too short from one that was not found.
  int64_t formatSize = 0;
  bool formatCut = false;  // the file ends inside the format chunk
  bool haveData = false;
  int64_t dataBody = 0;
  uint32_t dataSize = 0;
  bool endedInHeader = false;  // the file ended before the walk found what it looked for
};

// Walks from the first chunk behind the 12-byte form header until both format and data are known,
// in either order. The caller must have checked the form header already.
WaveWalk WalkWave(const ReadOnlyFile& file) {
  WaveWalk w;
  const int64_t size = file.Size();
  int64_t pos = 12;
  for (int i = 0; i < kMaxChunks && !(w.haveFormat && w.haveData); ++i) {
    uint8_t h[8];
    // Fewer than 8 bytes left cannot hold a chunk's id and size, so a stray tail counts as the end
    // of the file too.
    if (pos >= size || file.ReadAt(pos, h, 8) != 8) {
      w.endedInHeader = true;
      break;
    }
    const uint32_t id = Le32(h);
    const uint32_t chunk = Le32(h + 4);
    const int64_t body = pos + 8;
    if (id == MakeFourCC("fmt ") && !w.haveFormat) {
      w.formatSize = chunk;
      uint8_t b[40] = {};
      // At most 40 bytes are read, enough for the extensible format: a chunk of 18 asks for 18,
      // one of 200 for 40. formatCut compares against this amount, not against the announced size.
      const size_t want = chunk < sizeof b ? chunk : sizeof b;
      const size_t got = file.ReadAt(body, b, want);
      w.formatCut = got < want;
      w.haveFormat = got >= 16 && ParseWaveFormat(b, static_cast<int64_t>(got), &w.format);
      if (w.formatCut || chunk < 16) break;
    } else if (id == MakeFourCC("data") && !w.haveData) {
      w.haveData = true;
      w.dataBody = body;
      w.dataSize = chunk;
      // A size left open runs to the end of the file: nothing follows.
      if (chunk == kSizeOpen) break;
    }
    // Chunks start at even offsets, so a body of 5 bytes moves the walk on by 6. The sum is in 64
    // bits, so a huge announced size cannot wrap and send the walk backwards.
    pos = body + static_cast<int64_t>(chunk) + (chunk & 1);
  }
  return w;
}

// The tests run from the outermost fault inwards, and the first that applies gives the words. An
// empty result means that the form, format and data chunk were all accepted.
std::string WaveProblem(const ReadOnlyFile& file) {
  const int64_t size = file.Size();
  if (size < 12) return HeaderEndsAfter(size, "");
  uint8_t form[12];
  if (file.ReadAt(0, form, 12) != 12) return HeaderEndsAfter(size, "");
  if (std::memcmp(form + 8, "WAVE", 4) != 0) {
    if (std::memcmp(form + 8, "WOLB", 4) == 0) return "it is a project file of this program, but damaged";
    // The four bytes come straight from the file; those outside printable ASCII become '?' so that
    // the message stays readable.
    std::string kind(reinterpret_cast<const char*>(form + 8), 4);
    for (char& c : kind)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return "it is a RIFF file of the kind \"" + kind + "\", not a WAV file";
  }
  const WaveWalk w = WalkWave(file);
  if (w.formatCut) return HeaderEndsAfter(size, ", inside its format chunk");
  if (!w.haveFormat && w.formatSize > 0) return "its format chunk is damaged (it is too short)";
  if (!w.haveFormat) {
    return w.endedInHeader && !w.haveData ? HeaderEndsAfter(size, ", before its format") : "it has no format chunk";
  }
  if (const std::string fault = WaveFormatFault(w.format); !fault.empty()) return "it has " + fault;
  if (!w.haveData) {
    return w.endedInHeader ? HeaderEndsAfter(size, ", before its sample data") : "it has no sample data (no data chunk)";
  }
  return {};
}

// Formats known by their first bytes that no reader of this version takes.
const char* SignatureName(const uint8_t* b, size_t n) {
  if (n >= 4 && std::memcmp(b, "fLaC", 4) == 0) return "a FLAC";
  if (n >= 4 && std::memcmp(b, "OggS", 4) == 0) return "an Ogg";
  if (n >= 3 && std::memcmp(b, "ID3", 3) == 0) return "an MP3";
  // An MPEG frame starts with eleven set bits, and its layer bits must not be zero. FF FB passes;
  // FF F1, an AAC stream in ADTS form, does not.
  if (n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0) return "an MPEG audio";
  if (n >= 8 && std::memcmp(b + 4, "ftyp", 4) == 0) return "an MPEG-4";
  if (n >= 4 && std::memcmp(b, "MThd", 4) == 0) return "a MIDI";
  return nullptr;
}

// Printable ASCII, the usual white space and whole UTF-8 sequences; a
// sequence cut by the end of the looked-at part still counts.
bool LooksLikeText(const uint8_t* b, size_t n) {
  size_t i = 0;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
  for (; i < n; ++i) {
    const uint8_t c = b[i];
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || (c >= 0x20 && c < 0x7F)) continue;
    // The lead byte tells how many bytes must follow: C3 wants one, E2 two, F0 three. A
    // continuation byte standing alone gives -1. C0 and C1 are refused as they could only encode
    // ASCII in two bytes.
    int follow = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (follow < 0 || c == 0xC0 || c == 0xC1) return false;
    for (; follow > 0; --follow) {
      if (++i == n) return true;
      if ((b[i] & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

bool HasWaveExtension(const std::string& path) {
  const std::string ext = GetLowerPathExtension(path);
  return ext == ".wav" || ext == ".bwf" || ext == ".rf64";
}

}  // namespace

std::string DescribePathProblem(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    // errno is taken at once, before another call can change it. For an empty path stat did not
    // run, so errno would be a leftover.
    const int error = path.empty() ? ENOENT : errno;
    if (error == ENOENT || error == ENOTDIR) return "the file is not there";
    // stat needs no read permission on the file itself, so EACCES here comes from a folder on the
    // way to it.
    if (error == EACCES) return "it cannot be read: this user may not open its folder";
    return std::string("it cannot be read: ") + std::strerror(error);
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (::access(path.c_str(), R_OK) != 0) {
    return errno == EACCES ? "it cannot be read: this user may not read it"
                           : std::string("it cannot be read: ") + std::strerror(errno);
  }
  return {};
}

ContentProblem DescribeContentProblem(const std::string& path) {
  if (std::string why = DescribePathProblem(path); !why.empty()) return {why, false};
  const ReadOnlyFile file(path);
  if (!file.IsOpen()) return {std::string("it cannot be read: ") + std::strerror(errno), false};
  if (file.Size() == 0) return {"the file is empty", false};
  uint8_t head[kHeadBytes];
  const size_t n = file.ReadAt(0, head, sizeof head);
  if (n >= 4 && IsRiffForm(head)) {
    std::string why = WaveProblem(file);
    // A RIFF form of another kind is a foreign file; a WAVE form whose
    // header fails is a damaged WAV file.
    const bool foreign = n >= 12 && std::memcmp(head + 8, "WAVE", 4) != 0 && std::memcmp(head + 8, "WOLB", 4) != 0;
    return {std::move(why), foreign};
  }
  // An AIFF file the reader refused says why in its own words.
  if (IsAiffForm(head, static_cast<int64_t>(n))) return {ReadAiffFormat(path, nullptr), false};
  if (const char* kind = SignatureName(head, n)) {
    return {std::string("it is ") + kind + " file, which this version cannot read", true};
  }
  // Asked before the extension, so a text file named .wav is reported as text.
  if (LooksLikeText(head, n)) return {"it holds text, not sound", true};
  if (HasWaveExtension(path)) return {"it is not a WAV file: it does not begin with a RIFF header", true};
  return {{}, true};
}

// Kinds are excluded by comparing the words SignatureName returns, so a change of wording there
// must be made here as well.
std::string CodedSoundKind(const std::string& path) {
  if (!DescribePathProblem(path).empty()) return {};
  const ReadOnlyFile file(path);
  if (!file.IsOpen()) return {};
  uint8_t head[kHeadBytes];
  const char* kind = SignatureName(head, file.ReadAt(0, head, sizeof head));
  // An MPEG-4 file may be a movie or hold no sound at all; MIDI is no coded
  // sound.
  if (kind == nullptr || std::strcmp(kind, "a MIDI") == 0 || std::strcmp(kind, "an MPEG-4") == 0) return {};
  return kind;
}

std::string DescribeCutWaveData(const std::string& path) {
  if (!DescribePathProblem(path).empty()) return {};
  const ReadOnlyFile file(path);
  uint8_t form[12];
  if (!file.IsOpen() || file.ReadAt(0, form, 12) != 12 || std::memcmp(form, "RIFF", 4) != 0 ||
      std::memcmp(form + 8, "WAVE", 4) != 0) {
    return {};
  }
  const WaveWalk w = WalkWave(file);
  if (!w.haveFormat || !w.haveData || w.dataSize == 0 || w.dataSize == kSizeOpen) return {};
  const WaveFormatInfo& f = w.format;
  // Both values go into the divisor below and must not be zero.
  if (f.blockAlign == 0 || f.sampleRate == 0 || !WaveFormatFault(f).empty()) return {};
  const int64_t there = file.Size() - w.dataBody;
  // A shortfall smaller than one block is let pass: with blocks of 4 bytes, 3 missing bytes give
  // no message, 4 do.
  if (static_cast<int64_t>(w.dataSize) - there < f.blockAlign) return {};
  // At 4 bytes per block and 44100 Hz a second takes 176400 bytes, so 199332 bytes present of
  // 3528000 announced read as 1.13 s and 20.00 s.
  const double perSecond = static_cast<double>(f.blockAlign) * f.sampleRate;
  char text[160];
  std::snprintf(text, sizeof text, "the data ends after %.2f s; the header announces %.2f s",
                static_cast<double>(there > 0 ? there : 0) / perSecond, static_cast<double>(w.dataSize) / perSecond);
  return text;
}

}  // namespace rx
