#pragma once
// The fixed-size little-endian records of project files. Each record is kept
// as its exact bytes with typed access by offset, so a record read from a
// newer writer keeps the fields this program does not know.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {

constexpr int32_t ProjectFileVersion = 9001;    // writer version of "PROI", "trci", "objc", headers
constexpr int32_t kProjectFormatVersion = 131337;  // header format word
constexpr int32_t kRange32Limit = 0x78000000;

template <size_t N>
struct FixedRecord {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> b{};

  int32_t I32(size_t off) const { return static_cast<int32_t>(GetU32(&b[off])); }
  void SetI32(size_t off, int32_t v) { PutU32(&b[off], static_cast<uint32_t>(v)); }
  uint32_t U32(size_t off) const { return GetU32(&b[off]); }
  void SetU32(size_t off, uint32_t v) { PutU32(&b[off], v); }
  int16_t I16(size_t off) const { return static_cast<int16_t>(b[off] | b[off + 1] << 8); }
  void SetI16(size_t off, int16_t v) {
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(uint16_t(v) >> 8);
  }
  int64_t I64(size_t off) const { return static_cast<int64_t>(uint64_t(U32(off)) | uint64_t(U32(off + 4)) << 32); }
  void SetI64(size_t off, int64_t v) {
    SetU32(off, uint32_t(uint64_t(v)));
    SetU32(off + 4, uint32_t(uint64_t(v) >> 32));
  }
  float F32(size_t off) const {
    uint32_t u = U32(off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  void SetF32(size_t off, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    SetU32(off, u);
  }
  double F64(size_t off) const {
    uint64_t u = uint64_t(U32(off)) | uint64_t(U32(off + 4)) << 32;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  void SetF64(size_t off, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    SetI64(off, static_cast<int64_t>(u));
  }
  // char[n]: NUL-terminated text in a fixed field; a field without a NUL
  // yields its n bytes.
  std::string Text(size_t off, size_t n) const {
    const auto* p = reinterpret_cast<const char*>(&b[off]);
    return std::string(p, strnlen(p, n));
  }
  // Copied with truncation (room for the NUL kept) and zero-filled.
  void SetText(size_t off, size_t n, std::string_view s) {
    std::memset(&b[off], 0, n);
    std::memcpy(&b[off], s.data(), std::min(s.size(), n - 1));
  }
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(b.data()), N}; }
  bool operator==(const FixedRecord&) const = default;
};

// "SVIP", "SOBJ", "SMIX", "TMIX".
struct ProjectFileHeader : FixedRecord<416> {
  enum : size_t { kLength = 0, kTracks = 8, kMode = 12, kRate = 16, kFormat = 20, kWindow = 24, kFirstVisible = 40,
                  kLastVisible = 52, kRange32Start = 64, kRange32End = 68, kShowState = 72, kPath = 76,
                  kWriterVersion = 384, kRangeStart = 400, kRangeEnd = 408 };
  static constexpr size_t kPathSize = 260;
  void SetDefaults();
  // The 32-bit and 64-bit range words.
  void SetRange(int64_t start, int64_t end);
  // 64-bit words, falling back to the 32-bit word when both 64-bit words are 0.
  int64_t RangeStart() const;
  int64_t RangeEnd() const;
};

// "SHDP", "SRAP".
struct WaveProjectHeader : FixedRecord<824> {
  enum : size_t { kLength = 0, kChannels = 8, kLegacyBits = 12, kBytesPerSample = 16, kWord5 = 20, kRate = 24,
                  kFileFlags = 28, kBits = 32, kSampleFile = 40, kLayoutMark = 820 };
  void SetDefaults();
  void SetSampleFormat(int bits);
  // Bits per sample and the sample type flags (0x24000000 for 24-bit data read as float).
  int Bits(uint32_t* typeFlags = nullptr) const;
};

// "file" entry of the "phys" list.
struct FileEntryChunk : FixedRecord<520> {
  enum : size_t { kFolder = 0, kName = 130, kType = 258, kFullPath = 260 };
};

// "PROI". The text at 780 is the arrangement's own record folder, empty
// when its takes go into its folder. The snap grid: its length in samples
// (the double at 1096, its whole part at 40 for readers of 32-bit words),
// where its lines start (44, 32 bits), the grid's partitions (their
// absolute value, 1 and up) and the snap flags, whose bit 2 gives their
// sign (the shorts at 48 and 50), and the snap mode (52). Older files hold
// zeros there, which read as no grid, no division and no snap.
struct ProjectInfoChunk : FixedRecord<1504> {
  enum : size_t { kPanes = 0, kRate = 20, kBeatsPerBar = 24, kBeatUnit = 28, kTempo = 32, kTicks = 36,
                  kGridLength32 = 40, kGridOrigin = 44, kGridPartitions = 48, kSnapFlags = 50, kSnapMode = 52,
                  kGridLength = 1096,
                  kTimeUnit = 56, kPaneViews = 88, kFlags = 188, kBoundFile = 200, kOptionFlags = 460, kZoom = 472, kCreated = 480,
                  kSaved = 484, kSelector = 488, kOutputMode = 492, kSwitch = 496, kMasterMixFlags = 500,
                  kDiscNumber = 536, kDiscText = 540, kAlbumTitle = 556, kDialogFolder = 780,
                  kWriterVersion = 1084, kPlayDevice = 1088, kSelector8 = 1168, kFlags2 = 1176, kPitch = 1224,
                  kText = 1236, kDataBytes = 1496 };
  static constexpr size_t kDialogFolderSize = 259;
  // One 32-byte record per pane at kPaneViews: the value window (upper and
  // lower, whole numbers) and the visible section (first and last position,
  // 64 bits each) of the first track, then two zero words.
  static constexpr size_t kPaneViewSize = 32;
  enum : size_t { kViewUpper = 0, kViewLower = 4, kViewFirst = 8, kViewLast = 16 };
  // The writer's fixed words (the floats at 512..532, the writer version).
  void PrepareForWriting();
  // The read rules: 0 becomes 4/4, 120 BPM, 384 ticks; pitch below 1 becomes 440 Hz ...
  void ApplyReadRules();
};

// Of a take the range words at 72, 80 and 84 keep where it was recorded:
// its original time (64-bit), its creation time (seconds since 1970) and
// its record track. Time and track are stored plus one, so that the zeros
// of a range that has none read as none.
struct RangeChunk : FixedRecord<360> {
  enum : size_t { kStart = 0, kEnd = 8, kFirstTrack = 16, kLastTrack = 20, kName = 40, kOriginalTime = 72,
                  kCreated = 80, kRecordTrack = 84, kWord88 = 88, kFlags = 92 };
  bool IsTake() const;
};

// Of a marker of the grid list (list 1) the marker word at 204 keeps the
// kind word (bar, quarter, bar number, weight, chord); files without it
// hold 0 there and the kind is found again from the name.
struct CursorChunk : FixedRecord<232> {
  enum : size_t { kPosition = 0, kType = 8, kName1 = 12, kName2 = 42, kNumber = 68, kFlags = 72, kLongName = 76,
                  kMarkerWord = 204 };
  void SetName(std::string_view name);
  std::string Name() const;
};

struct ViewMemoryChunk : FixedRecord<72> {
  enum : size_t { kPane = 0, kSlot = 4 };
  bool Valid() const { return I32(kPane) >= 0 && I32(kPane) <= 2 && I32(kSlot) >= 0 && I32(kSlot) <= 3; }
};

// "stvw", ours, beside the "stve" and "stvz" records of the "stvl" list,
// whose sections keep 32 bits: one pane and slot of the view memories with
// the sections as the program holds them, 64 bits each, and the number of
// panes shown when each part was stored (0 not known). Readers that do not
// know it pass over it.
struct ViewSpanChunk : FixedRecord<48> {
  enum : size_t { kPane = 0, kSlot = 4, kViewStart = 8, kViewEnd = 16, kZoomStart = 24, kZoomEnd = 32,
                  kViewPanes = 40, kZoomPanes = 44 };
  bool Valid() const { return I32(kPane) >= 0 && I32(kPane) <= 2 && I32(kSlot) >= 0 && I32(kSlot) <= 3; }
};

// Of a track the word at 648 keeps its record channel (1 left, 2 right,
// 4 stereo, 8 mono; 0 in files without it) and the text at 358 the file
// name its recordings take.
struct TrackInfoChunk : FixedRecord<716> {
  enum : size_t { kMixFlags = 0, kVolume = 36, kFlags = 40, kName = 44, kEnvelope1 = 76, kInDevice = 84, kKind = 92,
                  kOutDevice = 88, kMixParams = 120, kMixWord = 316, kBusFlags = 320, kAuxSends = 324, kMixName = 328,
                  kFileName = 358, kRecordChannel = 648, kWriterVersion = 664, kIdentity = 680 };
  static constexpr size_t kFileNameSize = 260;
  static constexpr int32_t kMixWordMissing = -65535;
  void SetDefaults();
  void PrepareForWriting();
};

// Of an object from a take the object words at 88 (64-bit), 96 and 160
// keep its original time, the creation time of its take and its record
// track, time and track plus one as in the range chunk.
struct ObjectChunk : FixedRecord<424> {
  enum : size_t { kFileNumber = 0, kChannel = 4, kSourceStart = 8, kSourceEnd = 12, kStart = 16, kEnd = 24,
                  kOnDisk = 36, kFlags = 48, kGroup = 60, kFadeIn = 72, kFadeOut = 80, kOriginalTime = 88, kTakeCreated = 96,
                  kName = 120, kGain = 152, kRecordTrack = 160, kSwitchWord = 164, kPan = 168, kWidth = 172,
                  kFlags2 = 200, kTempo = 336, kPitch = 348, kAlgorithm = 352, kAlgorithmEnd = 356,
                  kFormant = 364, kWriterVersion = 412 };
  void PrepareForWriting();
};

}  // namespace rx::projectfile
