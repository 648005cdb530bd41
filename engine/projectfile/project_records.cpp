/*
 * Sets up, converts and normalises the fixed byte records of a project file, working directly on
 * their stored bytes by offset. SetDefaults zeroes a record and fills in the few words whose
 * neutral value is not 0. The PrepareForWriting methods overwrite words and stamp the writer
 * version, while ApplyReadRules replaces out-of-range project settings. All of them change the
 * record in place, so a caller that still needs the old values must work on a copy.
 */
#include "engine/projectfile/project_records.h"

namespace rx::projectfile {

void ProjectFileHeader::SetDefaults() {
  b.fill(0);
  SetI64(kLength, 44100);
  SetI32(kTracks, 2);
  SetI32(kRate, 44100);
  SetI32(kShowState, 5);
}

// Saturates instead of wrapping: 3,000,000,000 becomes 0x78000000 (2,013,265,920), and values
// below INT32_MIN become INT32_MIN.
static int32_t Range32(int64_t v) {
  return (v < 0 || v <= kRange32Limit) ? static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v) : kRange32Limit;
}

void ProjectFileHeader::SetRange(int64_t start, int64_t end) {
  SetI32(kRange32Start, Range32(start));
  SetI32(kRange32End, Range32(end));
  SetI64(kRangeStart, start);
  SetI64(kRangeEnd, end);
}

// A range that really is 0 to 0 also takes the fallback, harmlessly after SetRange, which leaves
// the 32-bit words 0 too.
int64_t ProjectFileHeader::RangeStart() const {
  if (I64(kRangeStart) == 0 && I64(kRangeEnd) == 0) return I32(kRange32Start);
  return I64(kRangeStart);
}

int64_t ProjectFileHeader::RangeEnd() const {
  if (I64(kRangeStart) == 0 && I64(kRangeEnd) == 0) return I32(kRange32End);
  return I64(kRangeEnd);
}

void WaveProjectHeader::SetDefaults() {
  b.fill(0);
  SetI64(kLength, 44100);
  SetI32(kChannels, 1);
  SetI32(kWord5, 9);
  SetI32(kRate, 44100);
}

// Bits() prefers kBits and reads the legacy word only when kBits is 0. For 32 bits the legacy word
// holds 24, which Bits() turns back into 32.
void WaveProjectHeader::SetSampleFormat(int bits) {
  SetI32(kLegacyBits, bits == 32 ? 24 : bits);
  SetI32(kBytesPerSample, bits == 8 ? 1 : bits == 16 ? 2 : 4);
  SetI32(kBits, bits);
  SetI32(kLayoutMark, 4);
}

int WaveProjectHeader::Bits(uint32_t* typeFlags) const {
  if (typeFlags) *typeFlags = 0;
  int bits = I32(kBits);
  if (bits != 0) {
    if (bits == 24) {
      if (typeFlags) *typeFlags = 0x24000000;
      return 32;
    }
    return bits;
  }
  bits = I32(kLegacyBits);
  return bits == 24 ? 32 : bits;
}

void ProjectInfoChunk::PrepareForWriting() {
  SetU32(kFlags, U32(kFlags) & ~0x20000u);
  SetU32(kOptionFlags, U32(kOptionFlags) & ~0x4u);
  SetU32(kMasterMixFlags, U32(kMasterMixFlags) & ~0x20000000u);
  const int32_t unit = I32(kTimeUnit);
  if (unit >= 12 && unit <= 16) SetI32(kTimeUnit, 3);
  SetF32(512, 90.0f);
  SetF32(516, 90.0f);
  SetF32(528, -100.0f);
  SetF32(532, -100.0f);
  SetI32(1148, 0);
  SetI32(1152, 0);
  SetI32(kWriterVersion, ProjectFileVersion);
}

void ProjectInfoChunk::ApplyReadRules() {
  if (I32(kBeatsPerBar) == 0) SetI32(kBeatsPerBar, 4);
  if (I32(kBeatUnit) == 0) SetI32(kBeatUnit, 4);
  if (F32(kTempo) == 0.0f) SetF32(kTempo, 120.0f);
  if (I32(kTicks) == 0) SetI32(kTicks, 384);
  // The negated comparisons here and for the zoom also catch NaN, which fails every ordering test.
  if (!(F32(kPitch) >= 1.0f)) SetF32(kPitch, 440.0f);
  if (!(F64(kZoom) > 0.0)) SetF64(kZoom, 1.0);
  const int32_t sel = I32(kSelector);
  if (sel < 0 || sel > 3) SetI32(kSelector, 0);
  SetI32(kOutputMode, 1);
  // As unsigned, a negative value becomes huge, so one test resets everything except 0 and 1.
  if (static_cast<uint32_t>(I32(kSwitch)) > 1) SetI32(kSwitch, 0);
  const int32_t sel8 = I32(kSelector8);
  SetI32(kSelector8, sel8 < 0 ? 0 : sel8 > 7 ? 7 : sel8);
  SetU32(kMasterMixFlags, U32(kMasterMixFlags) & ~0x20000000u);
  SetU32(kOptionFlags, U32(kOptionFlags) & ~0x4u);
  SetI32(1148, 0);
  SetI32(1152, 0);
}

// Bit 0x4 makes bit 0x200 decisive; without it the name decides, so "Take 3" counts and "My Take"
// does not.
bool RangeChunk::IsTake() const {
  const uint32_t flags = U32(kFlags);
  if (flags & 0x4) return (flags & 0x200) != 0;
  return Text(kName, 30).rfind("Take", 0) == 0;
}

void CursorChunk::SetName(std::string_view name) {
  // The name runs through two adjacent fields (characters 0..29, then 30..49);
  // a reader bounds each field by its size, so no terminator is needed there.
  std::memset(&b[kName1], 0, 50);
  std::memcpy(&b[kName1], name.data(), std::min<size_t>(name.size(), 30));
  if (name.size() > 30) std::memcpy(&b[kName2], name.data() + 30, std::min<size_t>(name.size() - 30, 20));
  SetText(kLongName, 128, name);
}

// Joins the two short fields, so at most 50 bytes come back even when the long name holds more.
std::string CursorChunk::Name() const { return Text(kName1, 30) + Text(kName2, 20); }

void TrackInfoChunk::SetDefaults() {
  b.fill(0);
  SetI32(kMixWord, kMixWordMissing);
  SetI32(696, -1);
  SetI32(700, -1);
}

void TrackInfoChunk::PrepareForWriting() {
  SetF32(4, 1.0f);
  SetF32(8, 90.0f);
  SetF32(12, 1.0f);
  SetF32(28, -100.0f);
  SetF32(32, -100.0f);
  SetU32(kFlags, U32(kFlags) & ~0x200u);
  // Clears bits 4 to 6, 8 and 10 to 13, and keeps the rest.
  SetU32(kBusFlags, U32(kBusFlags) & 0xFFFFC28Fu);
  SetI32(628, 0);
  SetI32(632, 0);
  SetI32(kWriterVersion, ProjectFileVersion);
}

void ObjectChunk::PrepareForWriting() {
  SetU32(52, U32(52) & ~0x10000000u);
  SetU32(56, U32(56) & ~0x10000000u);
  SetI32(356, 0xFFFF);
  SetI32(368, 0);
  SetI32(372, 0);
  SetI32(kWriterVersion, ProjectFileVersion);
}

}  // namespace rx::projectfile
