// An effect's settings in one ini section: "P%04d" keys for float
// parameters, "B%04d" keys with hexadecimal data lines for buffer parameters.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/framework/effect_memory.h"
#include "platform/base/profile.h"

namespace {

// Every profile access of the effect framework goes through these two.
const char kMissing[] = "\x01";

bool ReadKey(const char* file, const char* section, const std::string& key, std::string* value) {
  *value = rx::platform::GetProfileString(file, section, key, kMissing);
  return *value != kMissing;
}

bool WriteKey(const char* file, const char* section, const std::string& key, const std::string& value) {
  return rx::platform::WriteProfileString(file, section, key, value);
}

std::string Cut(const char* text, size_t n) {
  std::string s = text ? text : "";
  if (s.size() > n) s.resize(n);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Largest uncompressed size accepted from a file.
constexpr int64_t kMaxStoredBytes = 256LL * 1024 * 1024;

}  // namespace

int CAudioEffect::LoadFromIni(const char* file, int group, int) {
  char section[128];
  if (!GetIniSectionName(section, sizeof section, group)) return 0;
  SetFlags(EFFECT_LOADING_INI);
  const int r = LoadIniSection(file, section);
  ClearFlags(EFFECT_LOADING_INI);
  return r;
}

int CAudioEffect::SaveToIni(const char* file, int group, int) {
  char section[128];
  if (!GetIniSectionName(section, sizeof section, group)) return 0;
  return SaveIniSection(file, section);
}

int CAudioEffect::LoadIniSection(const char* file, const char* section) {
  bool ok = true;
  for (int i = 0; i < GetParameterCount() && ok; ++i) ok = LoadIniParameter(file, section, i) != 0;
  for (CAudioParameterBuffer* b = BeginBufferIteration(); b; b = NextBuffer()) {
    b->AddUse();
    if (!LoadIniBuffer(file, section, b)) ok = false;
    b->Release();
  }
  EndBufferIteration();
  return (ok && OnIniTransfer(0)) ? 1 : 0;
}

int CAudioEffect::SaveIniSection(const char* file, const char* section) {
  bool ok = OnIniTransfer(1) != 0;
  for (int i = 0; i < GetParameterCount() && ok; ++i) ok = SaveIniParameter(file, section, i) != 0;
  for (CAudioParameterBuffer* b = BeginBufferIteration(); b; b = NextBuffer()) {
    b->AddUse();
    if (!SaveIniBuffer(file, section, b)) ok = false;
    b->Release();
  }
  EndBufferIteration();
  return ok ? 1 : 0;
}

int CAudioEffect::SaveIniParameter(const char* file, const char* section, int index) {
  CAudioParameter* p = ParameterAt(index);
  if (!p) return 0;
  if (!p->IsStored()) return 1;
  float lo, hi, def;
  if (!GetParameterRangeById(p->GetId(), &lo, &hi, &def)) return 0;
  char key[16], value[128];
  std::snprintf(key, sizeof key, "P%04d", p->GetId());
  // Nine significant digits give back the very float that was written.
  std::snprintf(value, sizeof value, "%.9g,%d,%s", static_cast<double>(p->GetValue()), p->GetAutomationIndex(),
                Cut(p->GetName(), 19).c_str());
  return WriteKey(file, section, key, value) ? 1 : 0;
}

int CAudioEffect::LoadIniParameter(const char* file, const char* section, int index) {
  CAudioParameter* p = ParameterAt(index);
  if (!p) return 0;
  if (!p->IsStored()) return 1;
  float lo, hi, def;
  if (!GetParameterRangeById(p->GetId(), &lo, &hi, &def)) return 0;
  char key[16];
  std::snprintf(key, sizeof key, "P%04d", p->GetId());
  std::string text;
  float value = def;
  int automation = 0;
  if (ReadKey(file, section, key, &text)) {
    text.resize(std::min<size_t>(text.size(), 199));
    // Reads the nine-digit form as well as the older six-decimal one.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) {
      value = static_cast<float>(v);
      if (*end == ',') automation = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    }
  }
  SetParameterValueById(p->GetId(), value, true, true);
  p->SetAutomationIndex(automation);
  return 1;
}

int CAudioEffect::SaveIniBuffer(const char* file, const char* section, CAudioParameterBuffer* buffer) {
  if (buffer && !buffer->IsStored()) return 1;
  if (!file || !section || !buffer) return 0;
  const uint8_t* data = buffer->Data();
  const int32_t n = buffer->Size();
  // Nothing grown yet, nothing to keep: reading finds no key and leaves the
  // buffer at its (empty) default.
  if (!data || n <= 0) return 1;
  char key[16];
  std::snprintf(key, sizeof key, "B%04d", buffer->GetId());
  int encoding = 1;
  const uint8_t* bytes = data;
  int64_t count = n;
  uint8_t* room = nullptr;
  int64_t roomSize = 0;
  if (!buffer->IsText()) {
    encoding = 0;
    roomSize = static_cast<int64_t>(n * 1.1) + 12;
    room = static_cast<uint8_t*>(AllocEffectMemory(roomSize));
    if (room) {
      uLongf packed = static_cast<uLongf>(roomSize);
      if (compress2(room, &packed, data, static_cast<uLong>(n), Z_DEFAULT_COMPRESSION) == Z_OK && packed > 0 &&
          static_cast<int64_t>(packed) <= roomSize) {
        encoding = 2;
        bytes = room;
        count = static_cast<int64_t>(packed);
      }
    }
  }
  char head[160];
  std::snprintf(head, sizeof head, "%d, %d, %s", n, encoding, Cut(buffer->GetName(), 99).c_str());
  bool ok = WriteKey(file, section, key, head);
  if (ok && encoding == 1) {
    const size_t len = strnlen(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    char lineKey[48];
    std::snprintf(lineKey, sizeof lineKey, "%s_%d_%d", key, 1, 1);
    ok = WriteKey(file, section, lineKey, std::string(reinterpret_cast<const char*>(data), len));
  } else if (ok) {
    static const char kHex[] = "0123456789abcdef";
    for (int64_t at = 0, line = 1; at < count && ok; at += 32, ++line) {
      const int64_t len = std::min<int64_t>(32, count - at);
      std::string hex;
      hex.reserve(static_cast<size_t>(len) * 2);
      for (int64_t i = 0; i < len; ++i) {
        hex += kHex[bytes[at + i] >> 4];
        hex += kHex[bytes[at + i] & 0xF];
      }
      char lineKey[48];
      if (encoding == 2)
        std::snprintf(lineKey, sizeof lineKey, "%s_%d_%lld", key, 2, static_cast<long long>(line));
      else
        std::snprintf(lineKey, sizeof lineKey, "%s_%lld", key, static_cast<long long>(line));
      ok = WriteKey(file, section, lineKey, hex);
    }
  }
  FreeEffectMemory(room, roomSize);
  return ok ? 1 : 0;
}

int CAudioEffect::LoadIniBuffer(const char* file, const char* section, CAudioParameterBuffer* buffer) {
  if (buffer && !buffer->IsStored()) return 1;
  if (!file || !section || !buffer) return 0;
  char key[16];
  std::snprintf(key, sizeof key, "B%04d", buffer->GetId());
  std::string head;
  if (!ReadKey(file, section, key, &head)) {
    buffer->ResetToDefault();
    return 1;
  }
  head.resize(std::min<size_t>(head.size(), 254));
  int stored = 0, encoding = -1;
  char name[256] = {};
  if (std::sscanf(head.c_str(), "%d, %d, %255[0-9, ,a-z,A-Z]", &stored, &encoding, name) < 2) return 0;
  if (encoding < 0 || encoding > 2) return 0;
  // A buffer declared empty (a noise print not taken yet when the effect
  // was made) takes the size the file says its data had, but no more than
  // its lines can hold: a damaged word must not take up to 256 MB.
  const bool empty = !buffer->Data();
  if (empty && (stored <= 0 || stored > kMaxStoredBytes)) return 0;
  if (encoding == 1 && empty && !buffer->Resize(std::min(stored, 260))) return 0;

  if (encoding == 1) {
    std::string text;
    char lineKey[48];
    std::snprintf(lineKey, sizeof lineKey, "%s_%d_%d", key, 1, 1);
    if (ReadKey(file, section, lineKey, &text)) {
      text.resize(std::min<size_t>(text.size(), 259));
      const int32_t need = static_cast<int32_t>(text.size()) + 1;
      if (need > buffer->Size() && buffer->Grow(need - buffer->Size()) < 0) return 0;
      std::memcpy(buffer->Data(), text.c_str(), static_cast<size_t>(need));
    }
    return 1;
  }

  std::vector<uint8_t> bytes;
  for (int line = 1;; ++line) {
    char lineKey[48];
    if (encoding == 2)
      std::snprintf(lineKey, sizeof lineKey, "%s_%d_%d", key, 2, line);
    else
      std::snprintf(lineKey, sizeof lineKey, "%s_%d", key, line);
    std::string hex;
    if (!ReadKey(file, section, lineKey, &hex)) break;
    hex.resize(std::min<size_t>(hex.size(), 259));
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) break;
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
  }

  if (empty) {
    const int64_t most = encoding == 0 ? static_cast<int64_t>(bytes.size())
                                       : InflatedSizeBound(static_cast<int64_t>(bytes.size()));
    if (most <= 0 || !buffer->Resize(static_cast<int32_t>(std::min<int64_t>(stored, most)))) return 0;
  }
  const int32_t s = buffer->Size();
  if (s <= 0) return 0;

  if (encoding == 0) {
    const int64_t m = static_cast<int64_t>(bytes.size());
    if (m > buffer->Size() && buffer->Grow(static_cast<int32_t>(m - buffer->Size())) < 0) return 0;
    if (m > 0) std::memcpy(buffer->Data(), bytes.data(), static_cast<size_t>(m));
    return 1;
  }

  // Encoding 2: the room is the size the file says the data had (twice the
  // present size for files that do not say).
  int64_t roomSize = stored > 0 ? stored : 2LL * std::max<int64_t>(s, static_cast<int64_t>(bytes.size()));
  if (roomSize > kMaxStoredBytes) roomSize = kMaxStoredBytes;
  // A stored size beyond what the packed lines can hold is damage; it must
  // not take a block of up to the limit for a few bytes of data.
  roomSize = std::min(roomSize, InflatedSizeBound(static_cast<int64_t>(bytes.size())));
  bool restored = false;
  if (!bytes.empty()) {
    auto* room = static_cast<uint8_t*>(AllocEffectMemory(roomSize));
    if (room) {
      uLongf size = static_cast<uLongf>(roomSize);
      if (uncompress(room, &size, bytes.data(), static_cast<uLong>(bytes.size())) == Z_OK && size >= 1 &&
          static_cast<int64_t>(size) <= roomSize) {
        if (static_cast<int32_t>(size) == buffer->Size() || buffer->Resize(static_cast<int32_t>(size))) {
          std::memcpy(buffer->Data(), room, static_cast<size_t>(size));
          restored = true;
        }
      }
      FreeEffectMemory(room, roomSize);
    }
  }
  if (!restored) {
    // Compressed bytes are no parameter data: the buffer falls back to its
    // default, and one damaged buffer does not cost the preset its other
    // settings.
    buffer->ResetToDefault();
    ReportEffectFailure("Effect buffer in ini file could not be restored", __FILE__, __LINE__);
  }
  return 1;
}
