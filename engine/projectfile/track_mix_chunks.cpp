#include "engine/projectfile/track_mix_chunks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>

#include "effects/simple/mix_echo_buffers.h"
#include "engine/projectfile/master_mix_chunks.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/setup_publish.h"

namespace rx::projectfile {

namespace {

constexpr size_t kSurroundFileWords = kTrackSurroundSize / 4;  // 159
constexpr size_t kSurroundSetupWords = kSurroundSetupBytes / 4;

// The word of a float field as the file stores it.
constexpr int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }

struct SurroundWord {
  uint16_t setupWord;
  int32_t readerDefault;
};

// File word i is set-up word kSurroundWords[i].setupWord.
const std::array<SurroundWord, kSurroundFileWords>& SurroundWords() {
  static const std::array<SurroundWord, kSurroundFileWords> table = [] {
    std::array<SurroundWord, kSurroundFileWords> t{};
    size_t at = 0;
    auto run = [&](int firstSetupWord, std::initializer_list<int32_t> defaults) {
      int k = 0;
      for (int32_t d : defaults) t[at++] = {static_cast<uint16_t>(firstSetupWord + k++), d};
    };
    auto same = [&](int firstSetupWord, int count, int32_t d) {
      for (int k = 0; k < count; ++k) t[at++] = {static_cast<uint16_t>(firstSetupWord + k), d};
    };
    run(2, {500, 400, 600, 300, 700});
    same(7, 5, 220);
    run(22, {Bits(1.0f), Bits(68.0f), 40, 0, Bits(4.5f), 0, Bits(1.0f), 1, 0, 1, 0, 1, 0, 1});
    same(164, 32, Bits(1.0f));
    run(1, {2});
    run(275, {5, 0, Bits(200.0f), 0, Bits(1.0f)});
    same(280, 32, 0);
    run(312, {Bits(3.0f)});
    same(36, 64, 0);
    return t;
  }();
  return table;
}

int32_t WordOf(std::string_view data, size_t i) {
  return static_cast<int32_t>(GetU32(reinterpret_cast<const uint8_t*>(data.data()) + 4 * i));
}

int32_t SetupWord(const SurroundSetupStorage& s, size_t i) { return static_cast<int32_t>(GetU32(s.bytes + 4 * i)); }
void SetSetupWord(SurroundSetupStorage* s, size_t i, int32_t w) { PutU32(s->bytes + 4 * i, static_cast<uint32_t>(w)); }

std::string_view IdOf(const std::string& whole) {
  if (whole.size() < 8) return {};
  if (whole.compare(0, 4, "LIST") == 0) return whole.size() >= 12 ? std::string_view(whole).substr(8, 4) : "";
  return std::string_view(whole).substr(0, 4);
}

// The EQ band ("teq1".."teq4") or parametric band ("tpq1", "tpq3", "tpq5",
// "tpq7") a chunk id names; -1 for another id.
int EqBandOf(std::string_view id) {
  if (id.size() != 4 || id.substr(0, 3) != "teq" || id[3] < '1' || id[3] > '4') return -1;
  return id[3] - '1';
}
int ParamBandOf(std::string_view id) {
  if (id == "tpq1") return 0;
  if (id == "tpq3") return 1;
  if (id == "tpq5") return 2;
  if (id == "tpq7") return 3;
  return -1;
}

bool IsMixBlockChunk(std::string_view id) {
  return EqBandOf(id) >= 0 || ParamBandOf(id) >= 0 || id == "tcmp" || id == "teco" || id == "taux";
}

// The chunks a track list holds before its EQ bands.
bool PrecedesMixBlock(std::string_view id) {
  return id == "tsur" || id == "mmsr" || id == "nsml" || id == "AUFX" || id == "idrx" || id == "id2x" ||
         id == "1tdx" || id == "2tdx" || id == "vstx";
}

// A stored send level within the knob's range; one that is no number is 0.
float StoredSendLevel(float level) { return level > 0.0f ? std::min(level, 2.0f) : 0.0f; }

// A send table the file claims beyond this is not a track's: the count is
// taken as this many, so that damaged bytes cannot ask for gigabytes.
constexpr int32_t kMostAuxSends = 1024;

void ApplyEcho(std::string_view data, TrackMixSettings* tms) {
  MixEcho e{};
  ReadEcho(data, &e);
  EchoSettings& echo = tms->echo;
  // A merge into a live track: its buffers were sized for the old delay.
  FreeEchoBuffers(&echo, &tms->reverb);
  const auto delay = std::bit_cast<float>(e.w[7]);
  echo.delayMs = std::isfinite(delay) && delay > 0.0f ? delay : static_cast<float>(e.w[0]);
  echo.delaySamples = e.w[1];
  echo.feedback = e.w[2];
  echo.mode = e.w[3];
  echo.wet = e.w[8];
  echo.dry = e.w[9];
  echo.flags = static_cast<uint32_t>(e.w[10]);
}

MixEcho EchoRecord(const EchoSettings& echo) {
  MixEcho e{};
  const float delay = echo.delayMs;
  e.w[0] = std::isfinite(delay) ? static_cast<int32_t>(std::lround(std::clamp(delay, -2.0e9f, 2.0e9f))) : 0;
  e.w[1] = echo.delaySamples;
  e.w[2] = echo.feedback;
  e.w[3] = echo.mode;
  // Words 4 to 6 are the run's buffer and position: a reader makes its own.
  e.w[7] = Bits(delay);
  e.w[8] = echo.wet;
  e.w[9] = echo.dry;
  e.w[10] = static_cast<int32_t>(echo.flags);
  return e;
}

// The words the set-up computes from the settings (8 to 25) and the
// detector's word A belong to the run: the reader sets the dynamics up
// afresh, so they are written at rest, and a mix saves to the same bytes
// whether or not it was loaded or played in between.
MixDynamics DynamicsRecordAtRest(const DynamicsSettings& dyn) {
  MixDynamics r = DynamicsRecord(dyn);
  for (int i = 8; i < 26; ++i) r.params[i] = 0;
  r.wordA = -1;
  return r;
}

}  // namespace

void ReadTrackSurround(std::string_view data, SurroundSetupStorage* setup) {
  // Read into a copy and published whole: a track the mix is playing (a
  // mixer set-up loaded over it) never pans a block by half the old set-up.
  SurroundSetupStorage next = *setup;
  const auto& words = SurroundWords();
  for (const SurroundWord& w : words) SetSetupWord(&next, w.setupWord, w.readerDefault);
  const size_t have = std::min(kSurroundFileWords, data.size() / 4);
  for (size_t i = 0; i < have; ++i) SetSetupWord(&next, words[i].setupWord, WordOf(data, i));
  PublishSurroundSetup(std::launder(reinterpret_cast<SurroundSetup*>(setup->bytes)),
                       *std::launder(reinterpret_cast<const SurroundSetup*>(next.bytes)));
}

std::string TrackSurroundBytes(const SurroundSetupStorage& setup) {
  static_assert(kSurroundSetupWords > 312);
  std::string s(kTrackSurroundSize, '\0');
  const auto& words = SurroundWords();
  for (size_t i = 0; i < kSurroundFileWords; ++i) {
    PutU32(reinterpret_cast<uint8_t*>(&s[4 * i]), static_cast<uint32_t>(SetupWord(setup, words[i].setupWord)));
  }
  return s;
}

std::string SurroundChunk(const SurroundSetupStorage& setup) {
  return WholeChunk("tsur", TrackSurroundBytes(setup));
}

int32_t TrackAuxSendCount(const TrackMixSettings& tms) {
  const auto* sends = static_cast<const int32_t*>(tms.auxSends);
  return sends != nullptr ? std::max(sends[0], 0) : 0;
}

// The entries the "taux" chunks carry for a table of `claimed` sends: one
// past the highest index they fill. A count the record claims beyond its
// entries is not taken: the table holds only what the file holds.
int32_t AuxSendsCarried(const std::vector<std::string>& chunks, int32_t claimed) {
  int32_t carried = 0;
  for (const std::string& whole : chunks) {
    RiffReader rr(whole);
    RiffChunk c;
    if (!rr.Next(&c) || c.IsList() || c.id != "taux" || c.data.size() < 4) continue;
    const int32_t n = WordOf(c.data, 0);
    if (n >= 0 && n < claimed) carried = std::max(carried, n + 1);
  }
  return carried;
}

void ApplyTrackMixChunks(const std::vector<std::string>& chunks, int32_t auxSends, TrackMixSettings* tms) {
  if (auxSends > 0) auxSends = AuxSendsCarried(chunks, std::min(auxSends, kMostAuxSends));
  if (auxSends > 0) {
    const int32_t count = std::min(auxSends, kMostAuxSends);
    std::vector<int32_t> table(2 + 3 * static_cast<size_t>(count), 0);
    table[0] = count;
    // Sized as a grown list is: a send the file leaves out is free, not
    // one that feeds track 0 (which no bus search would then take).
    for (int32_t k = 0; k < count; ++k) table[2 + 3 * static_cast<size_t>(k)] = kAuxSendFree;
    if (const auto* own = static_cast<const int32_t*>(tms->auxSends)) table[1] = own[1];  // the table's switch word
    TrackMixSettings from{};
    from.auxSends = table.data();
    if (!CopyAuxSends(&from, tms)) FreeAuxSends(tms);
  }
  for (const std::string& whole : chunks) {
    RiffReader rr(whole);
    RiffChunk c;
    if (!rr.Next(&c) || c.IsList()) continue;
    const std::string_view id = c.id;
    if (const int band = EqBandOf(id); band >= 0) {
      MixEqBand r = EqBandRecord(tms->eq.bands[band]);
      ReadEqBand(c.data, &r);
      tms->eq.bands[band] = EqBandFromRecord(r);
    } else if (const int pband = ParamBandOf(id); pband >= 0) {
      MixParamBand r = ParamBandRecord(tms->eq.sections[pband]);
      ReadParamBand(c.data, &r);
      // The first band's flag word: the analyser feeds and design marks of
      // the writer's session are not this one's.
      if (pband == 0) r.w[14] = static_cast<int32_t>(static_cast<uint32_t>(r.w[14]) & ~0x100B0u);
      tms->eq.sections[pband] = ParamBandFromRecord(r);
    } else if (id == "tcmp") {
      MixDynamics r = DynamicsRecord(tms->dynamics);
      ReadDynamics(c.data, &r, 29);
      ApplyDynamicsRecord(r, &tms->dynamics);
    } else if (id == "teco") {
      ApplyEcho(c.data, tms);
    } else if (id == "taux") {
      auto* sends = static_cast<int32_t*>(tms->auxSends);
      if (sends == nullptr || c.data.size() < 4) continue;
      const int32_t n = WordOf(c.data, 0);
      if (n < 0 || n >= sends[0]) continue;
      const size_t have = std::min<size_t>(3, c.data.size() / 4 - 1);
      for (size_t k = 0; k < have; ++k) sends[2 + 3 * n + k] = WordOf(c.data, 1 + k);
      // The level as the knob can set it (0..+6 dB): damaged bits would
      // otherwise show as a knob past its end and sound as it never can.
      if (have == 3) sends[2 + 3 * n + 2] = Bits(StoredSendLevel(std::bit_cast<float>(sends[2 + 3 * n + 2])));
    } else if (id == "tsur") {
      ReadTrackSurround(c.data, &tms->surround);
    }
  }
}

std::vector<std::string> TrackMixChunks(const TrackMixSettings& tms, const float mixParams[3]) {
  std::vector<std::string> out;
  for (int b = 0; b < 4; ++b) {
    out.push_back(WholeChunk(("teq" + std::to_string(b + 1)).c_str(), EqBandBytes(EqBandRecord(tms.eq.bands[b]))));
  }
  for (int b = 0; b < 4; ++b) {
    const std::string id = "tpq" + std::to_string(2 * b + 1);
    out.push_back(WholeChunk(id.c_str(), ParamBandBytes(ParamBandRecord(tms.eq.sections[b]))));
  }
  out.push_back(WholeChunk("tcmp", DynamicsBytes(DynamicsRecordAtRest(tms.dynamics))));
  out.push_back(WholeChunk("teco", EchoBytes(EchoRecord(tms.echo), mixParams[0], mixParams[1], mixParams[2])));
  const auto* sends = static_cast<const int32_t*>(tms.auxSends);
  const int32_t count = TrackAuxSendCount(tms);
  for (int32_t n = 0; n < count; ++n) {
    std::string data(32, '\0');
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    PutU32(p, static_cast<uint32_t>(n));
    for (int k = 0; k < 3; ++k) PutU32(p + 4 * (1 + k), static_cast<uint32_t>(sends[2 + 3 * n + k]));
    out.push_back(WholeChunk("taux", data));
  }
  return out;
}

void ReplaceTrackMixChunks(std::vector<std::string>* chunks, std::string tsur, std::vector<std::string> block) {
  std::vector<std::string> kept;
  size_t blockAt = std::string::npos;  // where the stored block began, in `kept`
  size_t afterPreceding = 0;
  for (std::string& whole : *chunks) {
    const std::string_view id = IdOf(whole);
    if (id == "tsur") continue;
    if (IsMixBlockChunk(id)) {
      if (blockAt == std::string::npos) blockAt = kept.size();
      continue;
    }
    const bool precedes = PrecedesMixBlock(id);
    kept.push_back(std::move(whole));
    if (precedes && blockAt == std::string::npos) afterPreceding = kept.size();
  }
  const size_t at = blockAt != std::string::npos ? blockAt : afterPreceding;
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(block.begin()),
              std::make_move_iterator(block.end()));
  kept.insert(kept.begin(), std::move(tsur));
  *chunks = std::move(kept);
}

}  // namespace rx::projectfile
