/*
 * Translates between the master mix chunks of a project file and a MasterMixState. Decoding picks
 * a reader by chunk id and touches just the fields that chunk covers, so what a project lacks
 * stays as the caller set it; encoding writes the sections in a fixed order. Small pairs of
 * functions convert single records between words and structs, and both directions must agree on
 * their layout. Records of older projects are kept as raw bytes while decoding, and
 * OldMasterSettingsFrom unpacks them afterwards.
 */
#include "engine/projectfile/master_mix_chunks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {

namespace {

int32_t WordAt(std::string_view data, size_t index) {
  return static_cast<int32_t>(GetU32(reinterpret_cast<const uint8_t*>(data.data()) + index * 4));
}

// Reads min(chunk, n) words into w.
void ReadWords(std::string_view data, int32_t* w, size_t n) {
  // A short chunk leaves the remaining words as they were, so a caller that needs defaults sets
  // them first. Ten bytes fill two words; the odd two are ignored.
  const size_t have = std::min(n, data.size() / 4);
  for (size_t i = 0; i < have; ++i) w[i] = WordAt(data, i);
}

std::string WordsBytes(const int32_t* w, size_t n) {
  std::string s(n * 4, '\0');
  for (size_t i = 0; i < n; ++i) PutU32(reinterpret_cast<uint8_t*>(&s[i * 4]), static_cast<uint32_t>(w[i]));
  return s;
}

// Channels count from 0 in memory and from 1 in the id: "se", 'l' and 0 give "sel1".
std::string Id(const char* prefix, char band, int channel) {
  std::string s(prefix);
  s.push_back(band);
  s.push_back(static_cast<char>('1' + channel));
  return s;
}

// Copies the bit pattern, not the number: 1.0f becomes 0x3F800000. WordFloat is the reverse.
int32_t FloatWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

float WordFloat(int32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The master surround set-up a project has before one is read: the six
// output numbers and the default speaker angles.
std::string DefaultSurroundImage() {
  // All other words stay zero. The encoder falls back to this image when the state holds no set-up
  // of the full size.
  std::string s(kMasterSurroundSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(s.data());
  for (int i = 0; i < 6; ++i) PutU32(p + (972 + i) * 4, static_cast<uint32_t>(i));
  const float angles[5] = {-30.0f, 30.0f, -110.0f, 110.0f, 0.0f};
  for (int i = 0; i < 5; ++i) PutU32(p + (1004 + i) * 4, static_cast<uint32_t>(FloatWord(angles[i])));
  return s;
}

// A letter's place here is its index into a channel's eq and param bands for reading and writing
// alike; another order would assign stored bands differently.
constexpr char kBands[4] = {'l', 'm', 'h', 'n'};

bool IsMasterPluginChain(const RiffChunk& c) {
  return c.Is("nmdx") || c.Is("2mdx") || c.Is("mdrx") || c.Is("vstx");
}
bool IsSurroundPluginChain(const RiffChunk& c) {
  return c.Is("nxsf") || c.Is("nxsr") || c.Is("nxsl") || c.Is("nxsc");
}

std::string Whole(const RiffChunk& c) {
  std::string s(c.whole);
  // RIFF chunks start at even offsets, so an odd-sized one gets a padding byte before it is stored
  // for writing back.
  if (s.size() & 1) s.push_back('\0');
  return s;
}

}  // namespace

void ReadEqBand(std::string_view data, MixEqBand* band) {
  // A record of only three words then ends with a zero instead of the band's previous word.
  band->w[3] = 0;
  ReadWords(data, band->w, 4);
  // Every control and dialog of the program keeps a band's gain within
  // +-20 dB; a damaged gain beyond it made shelves of 10^19 that flooded
  // the mix, and one that is no number is a flat band.
  const float gain = std::bit_cast<float>(band->w[0]);
  // The gain is a float kept in an integer word. NaN needs its own test because clamp would let it
  // through.
  band->w[0] = std::bit_cast<int32_t>(std::isnan(gain) ? 0.0f : std::clamp(gain, -kMostEqBandGain, kMostEqBandGain));
}

std::string EqBandBytes(const MixEqBand& band) { return WordsBytes(band.w, 4); }

void ReadParamBand(std::string_view data, MixParamBand* band) { ReadWords(data, band->w, 15); }

std::string ParamBandBytes(const MixParamBand& band) { return WordsBytes(band.w, 15); }

// The limiter's wordA is read from word 29 and that of the other dynamics from word 27.
// DynamicsBytes writes it to both, so either index reads it back.
void ReadDynamics(std::string_view data, MixDynamics* d, int wordAIndex) {
  int32_t w[30] = {};
  ReadWords(data, w, 30);
  std::memcpy(d->params, w, sizeof d->params);
  if (d->params[7] == 6) d->params[7] = 4;
  d->wordA = w[wordAIndex];
  // The mask keeps bits 2, 3, 6 and 10; whatever else the stored word holds is dropped.
  d->flags = static_cast<uint32_t>(w[28]) & 0x44Cu;
}

std::string DynamicsBytes(const MixDynamics& d) {
  int32_t w[30] = {};
  std::memcpy(w, d.params, sizeof d.params);
  w[27] = d.wordA;
  w[28] = static_cast<int32_t>(d.flags);
  w[29] = d.wordA;
  return WordsBytes(w, 30);
}

namespace {

// Older records kept only the mode: the two levels follow from it.
void EchoLevelsFromMode(MixEcho* e) {
  // These are references into the record, so each assignment below changes what a later line
  // reads.
  int32_t& level1 = e->w[8];
  int32_t& level2 = e->w[9];
  int32_t& mode = e->w[3];
  int32_t& value = e->w[2];
  int32_t& flags = e->w[10];
  switch (mode) {
    case 4:
      flags = 8;
      level1 = value;
      // The two levels add up to full scale: a value of 10000 gives 10000 and 22767. A value above
      // 32767 makes this negative, which the clamp in ReadEcho turns into 0.
      level2 = 32767 - value;
      break;
    case 3:
      mode = 0;
      flags = 0;
      level1 = 32767;
      level2 = 0;
      break;
    case 0:
      // The value has to reach level 1 before it is itself set to full scale two lines on.
      level1 = value;
      level2 = 32767;
      value = 32767;
      break;
    default:
      // Mode 1 without a value gets 9830, about 0.3 of full scale, and keeps its stored flags; the
      // other branch clears them.
      if (mode == 1 && value == 0) {
        value = 9830;
        level1 = 0;
        level2 = 32767;
      } else {
        flags = 0;
        level1 = 32767;
        level2 = 32767;
      }
      break;
  }
}

}  // namespace

void ReadEcho(std::string_view data, MixEcho* e) {
  *e = MixEcho{};
  e->w[8] = -1;  // no levels stored: they follow from the mode
  e->w[9] = -1;
  ReadWords(data, e->w, 11);
  // A record of eight words or fewer leaves the -1 in place; a stored negative level is treated
  // the same way.
  if (e->w[8] < 0) EchoLevelsFromMode(e);
  // The wet and dry levels are fractions of 32767, as the echo's controls
  // set them: a damaged word made the echo slot a gain of thousands.
  for (int k : {8, 9}) e->w[k] = std::clamp(e->w[k], 0, 32767);
}

std::string EchoBytes(const MixEcho& e, float tail0, float tail1, float tail2) {
  int32_t w[14] = {};
  std::memcpy(w, e.w, sizeof e.w);
  // Word 6 is written as zero whatever the state holds. The three floats after the eleven echo
  // words are not read back by ReadEcho.
  w[6] = 0;
  w[11] = FloatWord(tail0);
  w[12] = FloatWord(tail1);
  w[13] = FloatWord(tail2);
  return WordsBytes(w, 14);
}

void DecodeMasterMixChunks(const std::vector<std::string>& chunks, MasterMixState* s, uint32_t options) {
  if (s == nullptr) return;
  // This option narrows only the bus records: "mix1" then updates four bytes of record 0 and
  // "mipl" is skipped, while other chunks are read as usual.
  const bool refreshOnly = (options & kLoadMixRefreshOnly) != 0;
  bool pluginsSeen = false;
  std::vector<std::string> pending;  // "idrx"/"id2x" waiting for their chain chunk
  std::vector<std::string> plugins, surroundPlugins;
  for (const std::string& bytes : chunks) {
    RiffReader r(bytes);
    RiffChunk c;
    // Each string stands for one chunk, so only its first is read; a list or bytes that do not
    // parse are passed over.
    if (!r.Next(&c) || c.IsList()) continue;
    const std::string& id = c.id;
    const std::string_view d = c.data;
    if (id.size() == 4 && id.compare(0, 3, "teq") == 0 && id[3] >= '1' && id[3] <= '4') {
      ReadEqBand(d, &s->eq[id[3] - '1']);
    } else if (id.size() == 4 && id.compare(0, 3, "tpq") == 0 && id[3] >= '1' && id[3] <= '4') {
      ReadParamBand(d, &s->param[id[3] - '1']);
    } else if (id == "comp") {
      ReadDynamics(d, &s->dynamics, 27);
    } else if (id == "limi") {
      ReadDynamics(d, &s->limiter, 29);
    } else if (id.size() == 4 && id.compare(0, 3, "com") == 0 && id[3] >= '1' && id[3] <= '4') {
      ReadDynamics(d, &s->multiband[id[3] - '1'], 27);
    } else if (id == "idrx" || id == "id2x") {
      pending.push_back(Whole(c));
    } else if (IsMasterPluginChain(c) || IsSurroundPluginChain(c)) {
      pluginsSeen = true;
      auto& into = IsMasterPluginChain(c) ? plugins : surroundPlugins;
      // Waiting id chunks go in directly before their chain, keeping the file's order. A "vstx"
      // chain takes none, and the clear below drops them so that they cannot join a later chain.
      if (!c.Is("vstx")) into.insert(into.end(), pending.begin(), pending.end());
      into.push_back(Whole(c));
      pending.clear();
    } else if (id == "surr") {
      // Filled to the full size first: a short chunk ends in zeros, a long one is cut, and the
      // encoder's size test holds.
      s->surround.assign(kMasterSurroundSize, '\0');
      std::memcpy(s->surround.data(), d.data(), std::min(d.size(), kMasterSurroundSize));
    } else if (id.size() == 4 && (id.compare(0, 2, "se") == 0 || id.compare(0, 2, "sp") == 0) && id[3] >= '1' &&
               id[3] <= '6') {
      // The third letter selects the band, so "sph2" is band 2 of the second channel's param set;
      // an unknown letter skips the chunk.
      const char* band = std::find(kBands, kBands + 4, id[2]);
      if (band == kBands + 4) continue;
      MixChannelSettings& ch = s->channels[id[3] - '1'];
      if (id[1] == 'e') ReadEqBand(d, &ch.eq[band - kBands]);
      else ReadParamBand(d, &ch.param[band - kBands]);
    } else if (id.size() == 4 && id.compare(0, 3, "scm") == 0 && id[3] >= '1' && id[3] <= '6') {
      ReadDynamics(d, &s->channels[id[3] - '1'].dynamics, 27);
    } else if (id.size() == 4 && id.compare(0, 3, "sdm") == 0 && id[3] >= '1' && id[3] <= '6') {
      ReadEcho(d, &s->channels[id[3] - '1'].echo);
    } else if (id == "nsml") {
      if (d.size() < 4) continue;
      const int32_t n = WordAt(d, 0);
      if (n < 0 || n >= kMixControlEntries) continue;
      // The table is created by the first valid entry, so an empty table means that none was
      // stored and the encoder writes none.
      if (s->controlTable.empty()) s->controlTable.assign(kMixControlEntries, {});
      auto& e = s->controlTable[n];
      std::memcpy(e.data(), d.data(), std::min<size_t>(d.size(), 32));
      s->rebuildStrips = true;
    } else if (id == "mix1") {
      if (d.size() < 4) continue;
      const int32_t n = WordAt(d, 0);
      if (n < 0 || n >= kMixBusRecords) continue;
      auto& rec = s->busRecords[n];
      if (refreshOnly) {
        // The record number takes the first 4 bytes of the chunk, hence the shift: bytes 12 to 15
        // of the record are refreshed and the rest stays.
        if (n == 0 && d.size() >= 4 + 16) std::memcpy(&rec[12], d.data() + 4 + 12, 4);
        continue;
      }
      std::memcpy(rec.data(), d.data() + 4, std::min<size_t>(d.size() - 4, 72));
      s->hasBusRecords = true;
    } else if (id == "mipl") {
      if (refreshOnly) continue;
      auto& rec = s->busRecords[0];
      rec.fill(0);
      // Word 11 ends at byte 48, which is why that size is required. It becomes bytes 16 to 19 of
      // record 0, whose other bytes are zero.
      if (d.size() >= 48) PutU32(&rec[16], static_cast<uint32_t>(WordAt(d, 11)));
      s->hasBusRecords = true;
    } else if (id == "mix0") {
      if (d.size() < 52) continue;
      const auto* p = reinterpret_cast<const uint8_t*>(d.data());
      const uint32_t slot = GetU32(p), head = GetU32(p + 4), n = GetU32(p + 48);
      // The 52 bytes checked above keep the subtraction from wrapping: a chunk of 100 bytes may
      // claim at most 48 bytes of snapshot data.
      if (slot >= kMixSnapshotSlots || head != 52 || n > d.size() - 52) continue;
      MixerSnapshot& snap = s->snapshots[slot];
      snap.flags = GetU32(p + 8);
      // The name may fill its 29 bytes without an ending zero, so the length is bounded.
      snap.name.assign(reinterpret_cast<const char*>(p + 12), strnlen(reinterpret_cast<const char*>(p + 12), 29));
      snap.word = static_cast<int32_t>(GetU32(p + 44));
      snap.data.assign(d.substr(52, n));
      // A slot flagged as used but without data counts as free, and the encoder leaves it out.
      snap.inUse = (snap.flags & 1) && !snap.data.empty();
    } else if (id == "mufi") {
      // The copy is limited to the smaller of chunk and record, so a short chunk leaves the tail
      // as it was.
      std::memcpy(s->oldFilter.data(), d.data(), std::min(d.size(), s->oldFilter.size()));
      s->hasOldRecords = true;
    } else if (id == "dhss") {
      std::memcpy(s->oldDehiss.data(), d.data(), std::min(d.size(), s->oldDehiss.size()));
      s->hasOldRecords = true;
    } else if (id == "ster") {
      std::memcpy(s->oldEnhancer.data(), d.data(), std::min(d.size(), s->oldEnhancer.size()));
      s->hasOldRecords = true;
    } else if (id == "sdhs") {
      std::memcpy(s->oldProject.data(), d.data(), std::min(d.size(), s->oldProject.size()));
      s->hasOldRecords = true;
    } else if (id == "fffi") {
      s->oldFilterCurve.assign(1024, 0.0f);
      // Only whole floats are taken, so a short curve ends in zeros, whereas a curve that was
      // never stored becomes 1.0 throughout in OldMasterSettingsFrom.
      for (size_t i = 0; i < 1024 && (i + 1) * 4 <= d.size(); ++i) s->oldFilterCurve[i] = WordFloat(WordAt(d, i));
      s->hasOldRecords = true;
    }
  }
  // Without any plug-in chain the state keeps its lists. One chain of either kind replaces both,
  // so the other list may become empty.
  if (pluginsSeen) {
    s->pluginChunks = std::move(plugins);
    s->surroundPluginChunks = std::move(surroundPlugins);
  }
}

std::vector<std::string> EncodeMasterMixChunks(const MasterMixState& s, bool withSnapshots) {
  std::vector<std::string> out;
  for (int i = 0; i < 4; ++i) out.push_back(WholeChunk(("teq" + std::to_string(i + 1)).c_str(), EqBandBytes(s.eq[i])));
  for (int i = 0; i < 4; ++i) {
    out.push_back(WholeChunk(("tpq" + std::to_string(i + 1)).c_str(), ParamBandBytes(s.param[i])));
  }
  out.push_back(WholeChunk("comp", DynamicsBytes(s.dynamics)));
  // What plays is written: the host turns the master's live table into
  // chunks; without a host the stored bytes go back as they came.
  const auto& write = GetMasterPluginHooks().chunksToWrite;
  for (const auto& c : write ? write(s) : s.pluginChunks) out.push_back(c);
  out.push_back(WholeChunk("surr", s.surround.size() == kMasterSurroundSize ? s.surround : DefaultSurroundImage()));
  for (int ch = 0; ch < 6; ++ch) {
    for (int b = 0; b < 4; ++b) {
      out.push_back(WholeChunk(Id("se", kBands[b], ch).c_str(), EqBandBytes(s.channels[ch].eq[b])));
    }
  }
  for (int ch = 0; ch < 6; ++ch) {
    for (int b = 0; b < 4; ++b) {
      out.push_back(WholeChunk(Id("sp", kBands[b], ch).c_str(), ParamBandBytes(s.channels[ch].param[b])));
    }
  }
  for (int ch = 0; ch < 6; ++ch) {
    out.push_back(WholeChunk(Id("sc", 'm', ch).c_str(), DynamicsBytes(s.channels[ch].dynamics)));
  }
  for (int ch = 0; ch < 6; ++ch) {
    out.push_back(WholeChunk(Id("sd", 'm', ch).c_str(), EchoBytes(s.channels[ch].echo, 1500.0f, 20.0f, 0.75f)));
  }
  // Surround chains go back as they were stored; the host's hook is asked only for the master's.
  for (const auto& c : s.surroundPluginChunks) out.push_back(c);
  if (!s.controlTable.empty()) {
    for (int n = 0; n < kMixControlEntries; ++n) {
      std::string e(reinterpret_cast<const char*>(s.controlTable[n].data()), 32);
      // The slot number overwrites the entry's first word, so that decoding puts the entry back in
      // the same place.
      PutU32(reinterpret_cast<uint8_t*>(e.data()), static_cast<uint32_t>(n));
      out.push_back(WholeChunk("nsml", e));
    }
  }
  if (s.hasBusRecords) {
    for (int n = 0; n < kMixBusRecordsWritten; ++n) {
      // Four bytes of record number and the 72 bytes of the record, the layout the "mix1" branch
      // of the decoder expects.
      std::string e(76, '\0');
      PutU32(reinterpret_cast<uint8_t*>(e.data()), static_cast<uint32_t>(n));
      std::memcpy(&e[4], s.busRecords[n].data(), 72);
      out.push_back(WholeChunk("mix1", e));
    }
  }
  if (withSnapshots) {
    for (int slot = 0; slot < kMixSnapshotSlots; ++slot) {
      const MixerSnapshot& snap = s.snapshots[slot];
      if (!snap.inUse) continue;
      std::string e(52, '\0');
      auto* p = reinterpret_cast<uint8_t*>(e.data());
      PutU32(p, static_cast<uint32_t>(slot));
      // The decoder refuses a snapshot whose second word is not 52, the size of this fixed part.
      PutU32(p + 4, 52);
      PutU32(p + 8, snap.flags);
      // The name takes bytes 12 to 40 at most; the zero fill behind it ends a full-length name.
      std::memcpy(p + 12, snap.name.data(), std::min<size_t>(snap.name.size(), 29));
      PutU32(p + 44, static_cast<uint32_t>(snap.word));
      PutU32(p + 48, static_cast<uint32_t>(snap.data.size()));
      e += snap.data;
      out.push_back(WholeChunk("mix0", e));
    }
  }
  return out;
}

void ConvertMasterDynamicsSwitch(MasterMixState* s, int32_t version) {
  if (s == nullptr || version >= 8501) return;
  // The master's switch bit moves into the dynamics flags: set, it turns on 0x4 and 0x8; clear, it
  // turns off 0x8 alone. Since the bit is then removed, a second call for the same old project
  // would switch 0x8 off again, so convert once per load.
  if (s->flags & 0x8000000u) s->dynamics.flags |= 0xCu;
  else s->dynamics.flags &= ~0x8u;
  s->flags &= ~0x8000000u;
}

OldMasterSettings OldMasterSettingsFrom(const MasterMixState& s) {
  OldMasterSettings o;
  // Both helpers count in 32-bit words, not bytes.
  auto dh = [&](int i) {
    return static_cast<int32_t>(GetU32(s.oldDehiss.data() + i * 4));
  };
  auto st = [&](int i) {
    return static_cast<int32_t>(GetU32(s.oldEnhancer.data() + i * 4));
  };
  o.flags = s.flags;
  // "dhss": dehiss 1, a word, dehiss 2, dehiss off, filter off, filter 1,
  // filter mode, filter 2 (float), dehiss mode, a word.
  o.dehiss1 = dh(0);
  o.dehiss2 = dh(2);
  o.dehissOff = dh(3);
  o.filterOff = dh(4);
  o.filter1 = dh(5);
  o.filterMode = dh(6);
  o.filter2 = WordFloat(dh(7));
  o.dehissMode = dh(8);
  // "ster": enhancer 1 to 13, a word, enhancer 14 to 17. Fields 4, 11 to 13
  // and 15 to 17 are floats, the others integers.
  auto isFloat = [](int field) { return field == 4 || (field >= 11 && field <= 13) || field >= 15; };
  for (int field = 1; field <= 17; ++field) {
    // Word 13 is passed over: field 13 comes from word 12, field 14 from word 14 and field 17 from
    // word 17.
    const int word = field <= 13 ? field - 1 : field;
    const int32_t v = st(word);
    // Float fields are reinterpreted from their bits, integer ones converted by value, so the
    // whole array holds plain floats.
    o.enhancer[field - 1] = isFloat(field) ? WordFloat(v) : static_cast<float>(v);
  }
  if (s.oldFilterCurve.size() == o.filterCurve.size()) {
    std::copy(s.oldFilterCurve.begin(), s.oldFilterCurve.end(), o.filterCurve.begin());
  } else {
    o.filterCurve.fill(1.0f);
  }
  return o;
}

}  // namespace rx::projectfile
