/*
 * Writes effects as nested "AFXE" records (a header chunk, then a list of parameters, user data
 * and member records) and builds effects again from them. Both directions recurse through the
 * effect's own slots: WriteEffectRecord calls WriteRiff for each stored member, and ReadEffectRiff
 * calls ReadRiff, whose stored form walks the data list in ReadBody and returns to ReadEffectRiff
 * for members. The order of a read matters: the data version is set before any parameter arrives
 * because old values are converted by it, the capability word follows the body, and the switch
 * flags come last. Damage that a read passes over is counted per thread.
 */
#include "effects/stored/stored_chains.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/audio_parameter.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "engine/core/runtime.h"

namespace rx::effects {

using projectfile::GetU32;
using projectfile::PutU32;
using projectfile::RiffChunk;
using projectfile::RiffReader;
using projectfile::RiffWriter;

namespace {

// The two header versions accepted for a list that keeps its container as one array of words in
// "FXST" instead of an "AFXE" record.
constexpr int32_t kOldListVersionA = 17371136;
constexpr int32_t kOldListVersionB = 51974144;
// Records below this version have their capability word ignored.
constexpr int32_t kCapabilityVersion = 118883585;
constexpr int32_t kSpectralVersion = 192008903;
// Compared inclusively, while the filter version below is compared for equality. The filter
// version is also lower than kSpectralVersion, so a record of it gets both conversions.
constexpr int32_t kSlotModeVersion = 0x0B17FFFF;
constexpr int32_t kFilterModeVersion = 0x0B182000;
// An effect that answers every index would otherwise never end its record.
constexpr int kMaxExtraDataBlocks = 4096;

// The class alone picks the chain form of a record. MembersOf goes by the C++ type instead, so an
// effect of these classes that is no CAudioEffChain is written as a chain with no members.
bool IsChain(CAudioEffect* e) {
  const int c = e->GetEffectClass();
  return c == AFX_CLASS_CHAIN || c == AFX_CLASS_COMPOUND;
}

void PutF32(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(p, u);
}

// The bits are taken over unchanged, so a NaN or infinity in the data comes out as one;
// ReadParameterRecord tests its value for that.
float GetF32(const uint8_t* p) {
  const uint32_t u = GetU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// A non-null `members` makes this a chain record, even when the list is empty. An effect with
// capability bit 0x2000 is left out and still counts as success.
bool WriteRecord(RiffWriter& w, CAudioEffect* e, bool storeSecond, const std::vector<CAudioEffect*>* members) {
  const uint32_t cap = e->AddCapabilityFlags(0);
  if (cap & 0x2000) return true;
  const bool chain = members != nullptr;
  std::vector<CAudioEffect*> stored;
  if (chain) {
    // Members are filtered before the header is written because the header states their number. Of
    // five members with one null and one marked 0x2000, three are counted and three written.
    for (CAudioEffect* m : *members) {
      if (m && !(m->AddCapabilityFlags(0) & 0x2000)) stored.push_back(m);
    }
  }
  w.BeginList("AFXE");
  uint8_t h[32] = {};
  PutU32(h, static_cast<uint32_t>(kStoredEffectVersion));
  PutU32(h + 8, static_cast<uint32_t>(chain ? static_cast<int>(stored.size()) : e->GetParameterCount()));
  // Capability 0x40000 is repeated as a high bit in the id word, so id 200 becomes 0x100000C8.
  // ReadEffectRiff masks that bit off before it looks up the id.
  PutU32(h + 12, static_cast<uint32_t>(e->GetEffectId()) | ((cap & 0x40000) ? 0x10000000u : 0u));
  PutU32(h + 16, chain ? e->GetSwitchFlags() : (e->GetSwitchFlags() & ~0x800u));
  PutU32(h + 20, cap);
  if (!chain) {
    // ReadEffectRiff puts the same value in place of header words that a shorter header lacks.
    PutU32(h + 24, 0x80000000u);
    PutU32(h + 28, 0x80000000u);
  }
  w.Chunk("FXHD", h, sizeof h);
  w.BeginList("AFXD");
  bool ok = e->WriteParameters(&w, storeSecond);
  if (chain) {
    ok = true;  // a chain's own data does not decide its result
    for (CAudioEffect* m : stored) {
      // This goes through the member's own WriteRiff, so a chain inside a chain recurses here. The
      // first failure ends the loop, yet both open lists are still closed below.
      if (!WriteEffectRecord(&w, m, storeSecond)) {
        ok = false;
        break;
      }
    }
  }
  // End comes first in the expression: with `ok` in front, a failure would skip the call and leave
  // the list open.
  ok = w.End() && ok;
  ok = w.End() && ok;
  return ok;
}

// Takes a snapshot under the lock. The lock is gone when the caller uses the pointers and no
// reference is added here, so the chain has to keep its members for that long.
std::vector<CAudioEffect*> MembersOf(CAudioEffect* e) {
  std::vector<CAudioEffect*> v;
  auto* chain = dynamic_cast<CAudioEffChain*>(e);
  if (!chain) return v;
  chain->LockMembers();
  const int n = chain->GetMemberCount();
  for (int i = 0; i < n; ++i) v.push_back(chain->MemberAt(i));
  chain->UnlockMembers();
  return v;
}

// The FFT filter of that version left its compound's dehisser in a mode
// the present dehisser does not have.
void ForceDehisserMode(CAudioEffect* facade) {
  if (facade->GetEffectClass() != AFX_CLASS_FACADE) return;
  CAudioEffect* compound = facade->GetCompoundChain();
  if (!compound) return;
  compound->LockMembers();
  CAudioEffect* dehisser = nullptr;
  // The first of the three ids that is found wins.
  for (AudioEffectId id : {201, 351, 361}) {
    if (!dehisser) dehisser = compound->FindEffect(id, 64);
  }
  // ConvertParameter comes here once for each parameter of the record, so the mode is set only
  // while it is not yet 2.
  if (dehisser && std::fabs(dehisser->GetParameterValueById(15) - 2.0f) >= 1e-6f)
    dehisser->SetParameterValueById(15, 2.0f, true, true);
  compound->UnlockMembers();
}

// Conversions of stored parameter values written by older versions.
// Returns false when the parameter is dropped.
bool ConvertParameter(CAudioEffect* e, const uint8_t* record, int32_t version, float* value, bool* clamp) {
  // `record` is the parameter record at its full 44 bytes: id at 0, name at 4, low, high and
  // default at 24, 28 and 32, value at 36, automation index at 40.
  const int32_t id = static_cast<int32_t>(GetU32(record));
  const int32_t eid = e->GetEffectId();
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-6f; };
  // Ids 16 to 23 take the present default in place of the stored value; without a known range the
  // stored value stays.
  auto spectralReset = [&] {
    if (id >= 16 && id <= 23) {
      float lo, hi, def;
      if (e->GetParameterRangeById(id, &lo, &hi, &def)) *value = def;
    }
  };
  switch (eid) {
    case 148:
    case 149:
      if (id == 17) *value = 0;
      // An older stored 15 becomes 12 and -20 becomes -12; later versions keep what they hold.
      if (eid == 148 && id == 1 && version < 0x0B181000) *value = std::fmin(12.0f, std::fmax(-12.0f, *value));
      break;
    // The stored value is set as it is, even outside the parameter's range.
    case 150: *clamp = false; break;
    case 236:
    case 237:
    case 400:
      if (id == 17 || id == 25) return false;
      if (id == 15 && near(*value, 3)) *value = 4;
      break;
    case 238:
      if ((id == 76 || id == 86 || id == 96 || id == 106) && near(*value, 3)) *value = 2;
      break;
    // The affected ids lie eight apart, and the mode of each is the id just before it (22 for 23).
    // It is read from the live effect, so the mode has to be restored earlier in the record than
    // the value that depends on it.
    case 234:
      // A slot's second value only meant something in mode 7 of the value before it.
      if (version <= kSlotModeVersion && (id == 23 || id == 31 || id == 39 || id == 47) &&
          e->GetParameterValueById(id - 1) != 7.0f)
        *value = 0;
      break;
    case 239:
      // The stored scale of this parameter was replaced; its two meaningful
      // old settings map onto the present ones.
      if (version < kStoredEffectVersion && id == 7) {
        float lo, hi, def;
        // The range stored in the record tells which scale its value uses. If low, high and
        // default all equal the present ones the value is kept; otherwise 8 becomes 19 and
        // anything else, such as 3, becomes 18.
        if (e->GetParameterRangeById(id, &lo, &hi, &def) &&
            (lo != GetF32(record + 24) || hi != GetF32(record + 28) || def != GetF32(record + 32))) {
          e->SetParameterRangeById(id, lo, hi, def);
          *value = near(*value, 8) ? 19.0f : 18.0f;
        }
      }
      break;
    case 241:
      if (id == 1017) *value = 1;
      break;
    case 200: case 350: case 360:
      if (version < kSpectralVersion) {
        spectralReset();
        if (id == 31 || id == 34) *clamp = false;
      }
      break;
    case 201: case 351: case 361:
      if (version < kSpectralVersion) {
        spectralReset();
        if (id == 34 || id == 15) *clamp = false;
      }
      break;
    case 202: case 352: case 362:
      if (version < kSpectralVersion) spectralReset();
      if (version == kFilterModeVersion) ForceDehisserMode(e);
      break;
    case 240: case 242:
      if (version < kSpectralVersion) spectralReset();
      break;
    default: break;
  }
  return true;
}

// Only ever counts up, so a caller learns about one read from the difference before and after it,
// on the same thread.
thread_local int damagedRecords = 0;

bool ReadParameterRecord(CAudioEffect* e, std::string_view data) {
  // Without its value the record says nothing; the zeros behind a cut one
  // would be taken for a value.
  if (data.size() < 40) {
    // Counted but reported as success: a false here would end ReadBody and lose the rest of the
    // effect.
    ++damagedRecords;
    return true;
  }
  // A record of 40 to 43 bytes is accepted; the missing bytes of its automation index read as
  // zero. Bytes past 44 are ignored.
  uint8_t r[44] = {};
  std::memcpy(r, data.data(), std::min<size_t>(data.size(), sizeof r));
  const int32_t id = static_cast<int32_t>(GetU32(r));
  float value = GetF32(r + 36);
  if (!std::isfinite(value)) return true;
  bool clamp = true;
  // Relies on ReadEffectRiff having set the data version before the body is read.
  if (!ConvertParameter(e, r, e->GetDataVersion(), &value, &clamp)) return true;
  // An id the effect does not have is passed over without counting as damage.
  if (e->FindParameterIndex(id) < 0) return true;
  // An equal value is not set again, which spares the notification; the automation index below is
  // restored either way.
  if (e->GetParameterValueById(id) != value) e->SetParameterValueById(id, value, true, clamp);
  e->SetAutomationIndexById(id, static_cast<int32_t>(GetU32(r + 40)));
  return true;
}

bool ReadUserDataList(CAudioEffect* e, const RiffChunk& list) {
  RiffReader r(list.data);
  RiffChunk head, body;
  // The header must come first and be exactly 12 bytes, with the body right after it, which is the
  // order WriteStoredUserData uses.
  if (!r.Next(&head) || !head.Is("FXUH") || head.data.size() != 12) return false;
  if (!r.Next(&body) || !body.Is("FXUD")) return false;
  const auto* h = reinterpret_cast<const uint8_t*>(head.data.data());
  const int32_t id = static_cast<int32_t>(GetU32(h));
  const uint32_t size = GetU32(h + 4);
  const int32_t kind = static_cast<int32_t>(GetU32(h + 8));
  // The stated size is bounded by the chunk that carries it.
  if (size > body.data.size() || size > 0x7FFFFFFFu) return false;
  const void* data = body.data.data();
  // Kind 0 is an extra-data block and the id is its block index. An empty block or a non-zero
  // result from the effect fails the read.
  if (kind == 0) return size > 0 && e->SetExtraData(data, static_cast<int32_t>(size), id) == 0;
  // A buffer's second data is stored under its main kind plus one: 6 is the second data of a
  // buffer of kind 5. Kinds outside both groups are skipped as success.
  const bool main = kind == 2 || kind == 5 || kind == 8;
  const bool second = kind == 3 || kind == 6 || kind == 9;
  if (!main && !second) return true;
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  if (!b) return true;
  // Buffers of any kind but 5 and 8 count as 2, the same folding WriteStoredBuffer applies, so
  // that the two kinds can be compared.
  const int own = (b->GetKind() == 5 || b->GetKind() == 8) ? b->GetKind() : 2;
  bool ok = true;
  if (size > 0 && own == (second ? kind - 1 : kind)) {
    const int32_t n = static_cast<int32_t>(size);
    if (second) {
      ok = b->Write(data, n, 0, 1, true, true) == n;
    } else {
      const int32_t present = b->Size();
      // The buffer is reallocated when it must grow or when it would shrink by more than a
      // twentieth. With 1000 present, 960 stays in place (40 is not above 50) and 940 reallocates.
      const bool realloc = n != present && (n > present || present - n > present / 20);
      ok = b->Write(data, n, 0, 1, realloc, false) > 0;
    }
  }
  // Results are gathered in `ok` instead of returned early, so that the buffer obtained above is
  // released on each path.
  b->Release();
  return ok;
}

bool RestoreCapabilityWord(CAudioEffect* e, int32_t version, uint32_t word) {
  if (version < kCapabilityVersion) return true;
  // From kCapabilityVersion on, a zero word fails the record.
  if (word == 0) return false;
  const uint32_t had = e->AddCapabilityFlags(0);
  uint32_t next = word;
  if ((had & 0x400000) && !(word & 0x400000)) next |= 0x400000;
  // Adding flags cannot take any away, so all are removed before the stored ones go in.
  e->RemoveCapabilityFlags(~0u);
  e->AddCapabilityFlags(next);
  return e->AddCapabilityFlags(0) == word;
}

// A compound, and the tempo/pitch container, make their members when they
// are made: the stored members are read into those, never appended (the
// container came back with each of its two members twice).
bool ReadsIntoOwnMembers(CAudioEffect* e) {
  return e->GetEffectClass() == AFX_CLASS_COMPOUND || IsTempoPitchContainerId(e->GetEffectId());
}

bool ReadBody(CAudioEffect* e, const RiffChunk& afxd, const TAFXStreamInfo* stream) {
  RiffReader r(afxd.data);
  RiffChunk c;
  auto* chain = dynamic_cast<CAudioEffChain*>(e);
  while (r.Next(&c)) {
    bool ok = true;
    if (c.Is("AFXP")) {
      // Parameters and user data go through the effect's slots, so an effect may override how
      // either is read.
      ok = e->ReadParameterChunk(c.data);
    } else if (c.IsList("FXUL")) {
      ok = e->ReadUserData(c);
    } else if (c.IsList("AFXE") && chain) {
      // Passing `e` as the parent lets ReadEffectRiff look for the member in it when `e` makes its
      // own members.
      CAudioEffect* m = ReadEffectRiff(c, e, stream);
      // A member that fails does not fail its chain.
      if (m && !ReadsIntoOwnMembers(e)) chain->AppendEffect(m);
    }
    // Unlike a failed member, a failed parameter or user data chunk ends the whole record. Chunks
    // of other types are skipped.
    if (!ok) return false;
  }
  return !r.Truncated();
}

}  // namespace

bool WriteEffectRecord(RiffWriter* writer, CAudioEffect* effect, bool storeSecond) {
  if (!writer || !effect) return false;
  // Uses the effect's own slot, not WriteStoredRecord directly, so an override also holds for
  // members of a chain.
  return effect->WriteRiff(writer, storeSecond);
}

bool WriteStoredRecord(RiffWriter* writer, CAudioEffect* effect, bool storeSecond) {
  if (!writer || !effect) return false;
  if (IsChain(effect)) {
    const auto members = MembersOf(effect);
    return WriteRecord(*writer, effect, storeSecond, &members);
  }
  return WriteRecord(*writer, effect, storeSecond, nullptr);
}

// The denoisers' engine takes spectral buffers of at most 32768 elements; a
// larger one is stored as it is but noted for whoever reads the crash log.
void LogOversizedSpectralBuffers(CAudioEffect* e) {
  const AudioEffectId id = e->GetEffectId();
  if (id != 200 && id != 350 && id != 360) return;
  bool named = false;
  for (int32_t b = kFirstSpectralBuffer; b <= kLastSpectralBuffer; ++b) {
    CAudioParameterBuffer* buffer = e->GetParameterBuffer(b);
    if (!buffer) continue;
    // An element size of zero counts as one, which avoids a division by zero. Exactly 32768
    // elements are within the limit and not noted.
    const int32_t elements = buffer->Size() / std::max<int32_t>(1, buffer->ElementSize());
    if (elements > kSpectralBufferLimit) {
      char line[256];
      // The line naming the effect is written once, ahead of its first oversized buffer.
      if (!named) {
        std::snprintf(line, sizeof line, "Audio effect \"%s\" [%d]", e->GetEffectName(), id);
        AppendCrashLog(line, 1);
        named = true;
      }
      std::snprintf(line, sizeof line, "--> To big fft size related buffer detected (\"%s\" [%d] with %d elements)",
                    buffer->GetName(), buffer->GetId(), elements);
      AppendCrashLog(line, 0);
    }
    buffer->Release();
  }
}

bool WriteStoredData(RiffWriter* writer, CAudioEffect* e, bool storeSecond) {
  if (!writer || !e) return false;
  LogOversizedSpectralBuffers(e);
  bool ok = true;
  const int n = e->GetParameterCount();
  // The call stands before `ok`, so the remaining parameters are still written after one fails;
  // the loops below do the same.
  for (int i = 0; i < n; ++i) ok = e->WriteParameter(writer, i) && ok;
  for (CAudioParameterBuffer* b = e->BeginBufferIteration(); b; b = e->NextBuffer())
    ok = e->WriteBufferParameter(writer, b, storeSecond) && ok;
  e->EndBufferIteration();
  // Every extra-data block, in block order; the first empty one ends them.
  for (int index = 0; index < kMaxExtraDataBlocks; ++index) {
    int32_t length = 0;
    const void* data = e->GetExtraData(&length, index);
    if (!data || length <= 0) break;
    // The block index is stored as the id with kind 0, and ReadUserDataList hands it back to
    // SetExtraData.
    ok = e->WriteUserData(writer, data, length, index, 0) && ok;
  }
  return ok;
}

bool WriteStoredParameter(RiffWriter* writer, CAudioEffect* e, int index) {
  if (!writer || !e) return false;
  CAudioParameter* p = e->ParameterAt(index);
  if (!p) return false;
  // A parameter not meant to be stored is success, otherwise it would fail its whole effect.
  if (!p->IsStored()) return true;
  float lo = 0, hi = 0, def = 0;
  if (!e->GetParameterRangeById(p->GetId(), &lo, &hi, &def)) return false;
  uint8_t r[44] = {};
  PutU32(r, static_cast<uint32_t>(p->GetId()));
  // At most 18 characters go into the zeroed bytes 4 to 23, so at least two zeros always end the
  // name.
  std::strncpy(reinterpret_cast<char*>(r + 4), p->GetName(), 18);
  // The range is stored with the value so that a later read can tell which scale the value was
  // written in, as ConvertParameter does for effect 239.
  PutF32(r + 24, lo);
  PutF32(r + 28, hi);
  PutF32(r + 32, def);
  PutF32(r + 36, p->GetValue());
  PutU32(r + 40, static_cast<uint32_t>(p->GetAutomationIndex()));
  writer->Chunk("AFXP", r, sizeof r);
  return true;
}

bool WriteStoredBuffer(RiffWriter* writer, CAudioEffect* e, CAudioParameterBuffer* b, bool storeSecond) {
  if (!writer || !e || !b) return false;
  if (!b->IsStored()) return true;
  const int kind = (b->GetKind() == 5 || b->GetKind() == 8) ? b->GetKind() : 2;
  // Second data is written only when asked for and present; otherwise the main data goes out under
  // the main kind. A buffer of kind 5 is thus stored as 6 or as 5.
  const bool second = storeSecond && b->SecondData() && b->SecondSize() > 0;
  // A buffer that has not grown yet (no noise print taken) has nothing to
  // keep; failing on it would leave every later member of its chain unsaved.
  if (!second && (!b->Data() || b->Size() <= 0)) return true;
  return e->WriteUserData(writer, second ? b->SecondData() : b->Data(), second ? b->SecondSize() : b->Size(),
                          b->GetId(), second ? kind + 1 : kind);
}

bool WriteStoredUserData(RiffWriter* writer, const void* data, int32_t size, int32_t id, int32_t kind) {
  // Empty data is refused here, so callers decide beforehand whether having nothing to store is an
  // error.
  if (!writer || !data || size <= 0) return false;
  writer->BeginList("FXUL");
  uint8_t h[12];
  PutU32(h, static_cast<uint32_t>(id));
  PutU32(h + 4, static_cast<uint32_t>(size));
  PutU32(h + 8, static_cast<uint32_t>(kind));
  writer->Chunk("FXUH", h, sizeof h);
  writer->Chunk("FXUD", data, static_cast<size_t>(size));
  return writer->End();
}

bool ReadStoredRecord(CAudioEffect* e, const RiffChunk& afxe, const uint32_t* header, const TAFXStreamInfo* stream) {
  if (!e || !header) return false;
  RiffReader r(afxe.data);
  RiffChunk c;
  bool ok = true;
  while (ok && r.Next(&c)) {
    if (c.IsList("AFXD")) ok = ReadBody(e, c, stream);
  }
  // The capability word is restored only after a complete body; a failed or cut one leaves the
  // flags alone.
  return ok && !r.Truncated() && RestoreCapabilityWord(e, static_cast<int32_t>(header[0]), header[5]);
}

bool ReadStoredParameter(CAudioEffect* e, std::string_view data) { return e && ReadParameterRecord(e, data); }

bool ReadStoredUserData(CAudioEffect* e, const RiffChunk& fxul) { return e && ReadUserDataList(e, fxul); }

bool WriteEffectChainsRiff(RiffWriter* writer, CAudioEffect* const* chains, int count, bool storeSecond) {
  if (!chains) return false;
  int set = 0;
  for (int i = 0; i < count; ++i) set += chains[i] != nullptr;
  // Tested before the writer, so having nothing to store succeeds even without one.
  if (set == 0) return true;
  if (!writer) return false;
  TAFXStreamInfo info{};
  info.flags = 16;
  info.sampleRate = 44100;
  // A temporary container that only supplies the header. The chains are never appended to it; they
  // reach WriteRecord through the `members` list.
  CAudioEffChain outer(0, 0x3, &info);
  std::vector<CAudioEffect*> members;
  std::vector<CAudioEffect*> nulls;
  for (int i = 0; i < count; ++i) {
    if (chains[i]) {
      members.push_back(chains[i]);
    } else {
      CAudioEffect* null = CreateAudioEffect(3, &info, 2);
      if (!null) return false;
      nulls.push_back(null);
      members.push_back(null);
    }
  }
  writer->BeginList("AUFX");
  bool ok = WriteRecord(*writer, &outer, storeSecond, &members);
  ok = writer->End() && ok;
  // Only the placeholders made here are released; the caller's chains keep their references.
  for (CAudioEffect* n : nulls) n->Release();
  return ok;
}

int DamagedRecordsRead() { return damagedRecords; }

CAudioEffect* ReadEffectRiff(const RiffChunk& afxe, CAudioEffect* parent, const TAFXStreamInfo* stream) {
  RiffReader r(afxe.data);
  RiffChunk c;
  // The header must be the first chunk and hold at least six words, up to the capability word.
  // With 24 bytes, the last two words take the fill value below.
  if (!r.Next(&c) || !c.Is("FXHD") || c.data.size() < 24) {
    ++damagedRecords;
    return nullptr;
  }
  uint32_t h[8];
  for (int i = 0; i < 8; ++i) {
    h[i] = (size_t(i) * 4 + 4 <= c.data.size()) ? GetU32(reinterpret_cast<const uint8_t*>(c.data.data()) + i * 4)
                                                 : 0x80000000u;
  }
  const AudioEffectId id = static_cast<AudioEffectId>(h[3] & ~0x10000000u);
  CAudioEffect* e = nullptr;
  bool created = false;
  if (parent && ReadsIntoOwnMembers(parent)) {
    parent->LockMembers();
    // The member found belongs to its parent, so it is filled in place and `created` stays false.
    e = parent->FindEffect(id, 0);
    parent->UnlockMembers();
  } else if (!(h[5] & 0x40000)) {
    // Facades were stored like any member and come back as such.
    e = CreateAudioEffect(id, stream, kFactoryAllowFacades);
    created = e != nullptr;
  }
  // An effect that cannot be found or made yields null without counting as damage.
  if (!e) return nullptr;
  const int32_t version = static_cast<int32_t>(h[0]);
  // Has to precede ReadRiff, since the conversion of stored values asks the effect for this
  // version.
  e->SetDataVersion(version);
  e->BeforeReadRiff();
  const bool ok = e->ReadRiff(afxe, h, stream);
  if (!ok) ++damagedRecords;
  // Only an effect made here is released on failure. A parent's own member is kept and returned
  // with whatever was read into it.
  if (!ok && created) {
    e->Release();
    return nullptr;
  }
  // Done after the read because the replacement copies its settings from the filled enhancer. A
  // member owned by a parent is never exchanged.
  if (created && id == 171 && version < kStoredEffectVersion) {
    e = ReplaceOldEnhancer(e, stream);
    if (!e) return nullptr;
  }
  if (!created && (id == 200 || id == 350 || id == 360)) ShrinkSpectralBufferParameters(e);
  // Set after any replacement, so the stored flags land on the effect that is returned.
  e->SetSwitchFlags(h[4], false);
  return e;
}

CAudioEffect* ReplaceOldEnhancer(CAudioEffect* enhancer, const TAFXStreamInfo* stream) {
  if (!enhancer) return nullptr;
  CAudioEffect* multiband = CreateAudioEffect(235, stream, 0);
  if (multiband) {
    multiband->SetDataVersion(enhancer->GetDataVersion());
    // Indexed by the enhancer's parameter id: its parameter 2 goes to parameter 30 of the
    // multiband effect.
    static const int32_t kTargets[6] = {13, 27, 30, 33, 36, 39};
    for (int i = 0; i < 6; ++i)
      multiband->SetParameterValueById(kTargets[i], enhancer->GetParameterValueById(i), true, true);
    multiband->SetParameterValueById(7, 0.0f, true, true);
  }
  // Takes over the caller's reference: the enhancer is released even when no replacement could be
  // made, and must not be used afterwards.
  enhancer->Release();
  return multiband;
}

int ShrinkSpectralBufferParameters(CAudioEffect* denoiser) {
  int shrunk = 0;
  for (int32_t id = kFirstSpectralBuffer; id <= kLastSpectralBuffer; ++id) {
    CAudioParameterBuffer* buffer = denoiser ? denoiser->GetParameterBuffer(id) : nullptr;
    if (!buffer) continue;
    const int32_t element = std::max<int32_t>(1, buffer->ElementSize());
    // With 4-byte elements, 40000 elements (160000 bytes) are cut to 131072 bytes. A buffer whose
    // Resize fails is not counted.
    if (buffer->Size() / element > kSpectralBufferLimit && buffer->Resize(kSpectralBufferLimit * element)) ++shrunk;
    buffer->Release();
  }
  return shrunk;
}

bool ReadEffectChainsRiff(const RiffChunk& aufx, CAudioEffect** chains, int count, const TAFXStreamInfo* stream) {
  if (!chains || !aufx.IsList("AUFX") || count < 0) return false;
  bool loading = false;
  // One old chain with the loading flag is enough for all the new ones to get it; it is noted now
  // because the old chains are released before the new ones are stored.
  for (int i = 0; i < count; ++i) loading = loading || (chains[i] && chains[i]->HasFlag(kChainLoadingFlag));

  CAudioEffect* container = nullptr;
  // Clears the pointer after releasing, so it can be called again without harm and on every
  // failing exit.
  auto drop = [&] {
    if (container) container->Release();
    container = nullptr;
  };
  RiffReader r(aufx.data);
  RiffChunk c;
  bool oldHeader = false;
  uint32_t oldWords = 0;
  while (r.Next(&c)) {
    if (c.Is("FXHD")) {
      if (c.data.size() < 32) return drop(), false;
      const auto* p = reinterpret_cast<const uint8_t*>(c.data.data());
      const int32_t v = static_cast<int32_t>(GetU32(p));
      if (v != kOldListVersionA && v != kOldListVersionB) return drop(), false;
      oldHeader = true;
      oldWords = GetU32(p + 4);
    } else if (c.Is("FXST")) {
      if (!oldHeader) continue;
      // Checked before the array is allocated, so a false count cannot ask for more than the chunk
      // holds: 40 bytes allow at most 10 words. Two are the least, for the count and the effect
      // id.
      if (oldWords < 2 || oldWords > c.data.size() / 4) return drop(), false;
      std::vector<int32_t> words(oldWords);
      for (uint32_t i = 0; i < oldWords; ++i) {
        words[i] = static_cast<int32_t>(GetU32(reinterpret_cast<const uint8_t*>(c.data.data()) + i * 4));
      }
      // The first word repeats the count given in the header; the second is the id of the
      // container to create.
      if (static_cast<uint32_t>(words[0]) != oldWords) return drop(), false;
      drop();
      container = CreateAudioEffect(words[1], stream, 2);
      if (container && container->LoadParametersFromBuffer(words.data(), static_cast<int32_t>(oldWords)) != 0) {
        return drop(), false;
      }
    } else if (c.IsList("AFXE")) {
      // A later record replaces an earlier one, so the last container in the list is the one used.
      drop();
      container = ReadEffectRiff(c, nullptr, stream);
    } else if (c.IsList()) {
      // Lists of unknown type are skipped, while an unknown plain chunk fails the read.
      continue;
    } else {
      return drop(), false;
    }
  }
  if (r.Truncated()) return drop(), false;
  // The members of a compound are its facades, which lean on the compound:
  // copies handed out of one released here would point into freed memory.
  if (container && container->GetEffectClass() == AFX_CLASS_COMPOUND) return drop(), false;

  // Only a complete read replaces the caller's chains.
  for (int i = 0; i < count; ++i) {
    if (chains[i]) chains[i]->Release();
    chains[i] = nullptr;
  }
  if (!container) return true;
  int k = 0;
  for (CAudioEffect* m : MembersOf(container)) {
    // Members beyond the caller's array are dropped; entries beyond the members stay null.
    if (k >= count) break;
    // The entries have to outlive the container, which is released right after this loop.
    CAudioEffect* ref = m->Duplicate(0);
    if (loading && ref) ref->SetFlags(kChainLoadingFlag);
    chains[k++] = ref;
  }
  drop();
  return true;
}

bool SetChainsLoadingFlag(CAudioEffect** chains, int count, bool set) {
  // An empty first entry counts as no chains at all and returns false; later gaps are just
  // skipped.
  if (!chains || !chains[0] || count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    if (!chains[i]) continue;
    if (set) chains[i]->SetFlags(kChainLoadingFlag);
    else chains[i]->ClearFlags(kChainLoadingFlag);
  }
  return true;
}

}  // namespace rx::effects
