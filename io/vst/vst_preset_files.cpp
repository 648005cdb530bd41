/*
 * Turns a plug-in's programs, parameters and chunk into bytes and back, for program files, bank
 * files and the stored-state record. Writers append to one growing byte vector through the Put
 * helpers; loaders walk the input with a Reader that refuses to pass its end, and ReadProgram and
 * ReadChunk hand what they find to the plug-in. Writer and loader must agree on field order, byte
 * order and chunk index. A snapshot is a stored-state record held by the plug-in object, so it
 * takes the same path as an embedded record.
 */
#include "io/vst/vst_preset_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/vst/valid_file_name.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_plugin.h"

namespace rx {

namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first: 0x12345678 is appended as 12 34 56 78, while PutLE appends 78 56 34
// 12.
void PutBE(Bytes* b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b->push_back(static_cast<uint8_t>(v >> shift));
}
void PutLE(Bytes* b, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) b->push_back(static_cast<uint8_t>(v >> shift));
}
void PutTag(Bytes* b, const char* tag) { b->insert(b->end(), tag, tag + 4); }
void PutFloatBE(Bytes* b, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutBE(b, bits);
}
// `text` zero-padded (and cut) to `width` bytes, the last always zero.
void PutText(Bytes* b, const std::string& text, size_t width) {
  // At width 28, a 4-character text is followed by 24 zeros and a 40-character one is cut to 27
  // and one zero. A width of 0 would wrap around here.
  const size_t n = std::min(text.size(), width - 1);
  b->insert(b->end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  b->insert(b->end(), width - n, 0);
}
// Overwrites four bytes that must already be in the vector; nothing is appended, so no later
// offset moves.
void PutLEAt(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t BE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t LE(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

bool HasChunks(const VSTPlugin& plugin) {
  return plugin.Effect() && (plugin.Effect()->flags & vst2::kEffFlagsProgramChunks);
}

std::string CurrentProgramName(VSTPlugin& plugin) {
  char name[256] = {};
  plugin.Dispatch(vst2::effGetProgramName, 0, 0, name);
  // strnlen stops at the buffer's end, should the plug-in fill it without a closing zero.
  return std::string(name, strnlen(name, sizeof name));
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Seven 4-byte fields and a 28-byte name make 56 bytes: kind at 8, id at 16, count at 24, name at
// 28, the offsets ReadProgram and FileHeaderFits use. Effect() is not tested here, so callers
// check IsLoaded() first.
void PutProgramHeader(Bytes* b, VSTPlugin& plugin, bool chunk, int32_t parameters) {
  PutTag(b, "CcnK");
  PutBE(b, 0);
  PutTag(b, chunk ? "FPCh" : "FxCk");
  PutBE(b, 0);
  PutBE(b, static_cast<uint32_t>(plugin.Effect()->uniqueID));
  PutBE(b, static_cast<uint32_t>(plugin.Effect()->version));
  PutBE(b, static_cast<uint32_t>(chunk ? 0 : parameters));
  PutText(b, CurrentProgramName(plugin), 28);
}

void PutParameters(Bytes* b, VSTPlugin& plugin) {
  for (int32_t i = 0; i < plugin.GetNumParams(); ++i) PutFloatBE(b, plugin.GetParameter(i));
}

// The chunk part: size (big-endian in files, little-endian in the stored
// state) and the plug-in's chunk.
void PutChunk(Bytes* b, VSTPlugin& plugin, int32_t index, bool bigEndian) {
  void* data = nullptr;
  intptr_t size = HasChunks(plugin) ? plugin.Dispatch(vst2::effGetChunk, index, 0, &data) : 0;
  // No chunk support, a null pointer and a negative or too large size all end as size 0. The four
  // size bytes are still written, so ReadChunk finds a chunk part and stays in step.
  if (!data || size < 0 || size > static_cast<intptr_t>(kVstMaxChunkBytes)) size = 0;
  bigEndian ? PutBE(b, static_cast<uint32_t>(size)) : PutLE(b, static_cast<uint32_t>(size));
  const auto* p = static_cast<const uint8_t*>(data);
  if (size > 0) b->insert(b->end(), p, p + size);
}

// A cursor over borrowed bytes, which must outlive the pointers Take returns. A request past the
// end gives null and moves nothing, so pos_ stays within the size and Remaining cannot wrap below
// zero.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] size_t Remaining() const { return bytes_.size() - pos_; }
  [[nodiscard]] size_t Position() const { return pos_; }
  const uint8_t* Take(size_t n) {
    if (n > Remaining()) return nullptr;
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// The chunk part; a plug-in without program chunks has its chunk skipped.
bool ReadChunk(VSTPlugin& plugin, Reader* in, bool bigEndian, int32_t index) {
  const uint8_t* p = in->Take(4);
  if (!p) return false;
  // The bytes 00 00 01 00 mean 256 in a file but 65536 in a stored state, so the flag must match
  // the one PutChunk was given.
  const uint32_t size = bigEndian ? BE(p) : LE(p);
  if (size == 0) return true;
  if (size > kVstMaxChunkBytes || size > in->Remaining()) return false;
  const uint8_t* chunk = in->Take(size);
  if (HasChunks(plugin)) {
    plugin.Dispatch(vst2::effSetChunk, index, static_cast<intptr_t>(size), const_cast<uint8_t*>(chunk));
  }
  return true;
}

// A file the user hands in is this plug-in's own only when it says so: the
// container's mark, a kind of the expected shape and the plug-in's id.
// Anything else (another plug-in's patch, a damaged header) would set
// values meant for something else.
bool FileHeaderFits(const VSTPlugin& plugin, const uint8_t* header, const char* values, const char* chunk) {
  const uint32_t id = static_cast<uint32_t>(plugin.Effect()->uniqueID);
  return TagIs(header, "CcnK") && (TagIs(header + 8, values) || TagIs(header + 8, chunk)) && BE(header + 16) == id;
}

// One program header with its parameters or chunk. `nameOverride`, when
// not empty, names the program instead of the header's name.
bool ReadProgram(VSTPlugin& plugin, Reader* in, bool fileForm, int32_t chunkIndex, const std::string& nameOverride) {
  const uint8_t* header = in->Take(kVstProgramHeaderBytes);
  if (!header) return false;
  if (fileForm && !FileHeaderFits(plugin, header, "FxCk", "FPCh")) return false;
  char name[29] = {};
  std::memcpy(name, header + 28, 28);
  std::string programName = nameOverride.empty() ? std::string(name) : nameOverride;
  std::vector<char> nameBuffer(programName.begin(), programName.end());
  nameBuffer.push_back('\0');
  // The name is set before the values are checked, so a refusal further down leaves the new name
  // in place.
  plugin.Dispatch(vst2::effSetProgramName, 0, 0, nameBuffer.data());
  if (TagIs(header + 8, "FPCh")) return ReadChunk(plugin, in, fileForm, chunkIndex);
  const uint32_t count = BE(header + 24);
  // Dividing what remains avoids multiplying an unchecked count: 40 bytes left allow 10 values,
  // and 0x40000001 values cannot wrap to 4 bytes where size_t has 32 bits.
  if (count > in->Remaining() / 4) return false;
  const uint8_t* values = in->Take(size_t{count} * 4);
  const auto valueAt = [values](uint32_t i) {
    const uint32_t bits = BE(values + size_t{i} * 4);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
  };
  // Parameters run from 0 to 1: a file's value that is no number refuses
  // the file before any is set, one beyond the ends is held at them.
  if (fileForm)
    for (uint32_t i = 0; i < count; ++i)
      if (!std::isfinite(valueAt(i))) return false;
  for (uint32_t i = 0; i < count; ++i) {
    float value = valueAt(i);
    if (fileForm) value = std::clamp(value, 0.0f, 1.0f);
    plugin.SetParameter(static_cast<int32_t>(i), value);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, Bytes* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buffer[65536];
  size_t n = 0;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Tested before appending, so memory stays bounded however long the file is. A file of exactly
    // the limit still passes.
    if (static_cast<int64_t>(out->size() + n) > kVstMaxPresetFileBytes) {
      ok = false;
      break;
    }
    out->insert(out->end(), buffer, buffer + n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// Cuts at the last dot only: "/a/Pad.v2.fxp" gives "Pad.v2", and ".fxp" gives an empty name.
std::string BaseName(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// Offsets: file name 0, display name 256, flags 320, window left 328 and top 332, shell id 340,
// program number 512. ReadVstStateHeaderInfo and LoadVstStoredState use these as plain numbers, so
// no field can move here alone. The program number stays 0 until VstStoredStateBytes fills it in.
Bytes StateHeader(VSTPlugin& plugin) {
  Bytes b;
  b.reserve(kVstStateHeaderBytes);
  PutText(&b, FileNameOf(plugin.Path()), 256);
  PutText(&b, plugin.GetName(), 64);
  PutLE(&b, plugin.Flags() & (kVstStateFlagMask | kVstPluginEditorOpen));
  PutLE(&b, 0);
  PutLE(&b, static_cast<uint32_t>(plugin.WindowLeft()));
  PutLE(&b, static_cast<uint32_t>(plugin.WindowTop()));
  PutLE(&b, 0);
  PutLE(&b, static_cast<uint32_t>(plugin.ShellId()));
  b.insert(b.end(), 168, 0);
  PutLE(&b, 0);
  return b;
}

}  // namespace

std::vector<uint8_t> VstPresetFileBytes(VSTPlugin& plugin, VstPresetKind kind) {
  Bytes b;
  if (!plugin.IsLoaded()) return b;
  const int32_t current = plugin.GetProgram();
  const bool chunks = HasChunks(plugin);
  if (kind == VstPresetKind::kProgram) {
    PutProgramHeader(&b, plugin, chunks, plugin.GetNumParams());
    if (chunks) {
      // Chunk index 1 means the current program and 0 the whole bank; the loader uses the same
      // two.
      PutChunk(&b, plugin, 1, true);
    } else {
      PutParameters(&b, plugin);
    }
    return b;
  }
  // A chunk bank lists no separate programs, so its count is 0. A negative count is held at 0 too,
  // as it would become a huge unsigned number in the header.
  const int32_t programs = chunks ? 0 : std::max(plugin.GetNumPrograms(), 0);
  PutTag(&b, "CcnK");
  PutBE(&b, 0);
  PutTag(&b, chunks ? "FBCh" : "FxBk");
  // The loader honours the current-program field below only when this version is above 1.
  PutBE(&b, 2);
  PutBE(&b, static_cast<uint32_t>(plugin.Effect()->uniqueID));
  PutBE(&b, static_cast<uint32_t>(plugin.Effect()->version));
  PutBE(&b, static_cast<uint32_t>(programs));
  PutBE(&b, static_cast<uint32_t>(current));
  b.insert(b.end(), 124, 0);
  if (chunks) {
    PutChunk(&b, plugin, 0, true);
  } else {
    // Name and parameters are read from the selected program, hence the switch on each round. Two
    // programs of 10 parameters give 156 + 2 * (56 + 40) = 348 bytes.
    for (int32_t i = 0; i < programs; ++i) {
      plugin.SetProgram(i);
      PutProgramHeader(&b, plugin, false, plugin.GetNumParams());
      PutParameters(&b, plugin);
    }
    plugin.SetProgram(current);
  }
  return b;
}

std::vector<uint8_t> VstStoredStateBytes(VSTPlugin& plugin) {
  if (!plugin.IsLoaded()) return {};
  Bytes b = StateHeader(plugin);
  PutLEAt(&b, 512, static_cast<uint32_t>(plugin.GetProgram()));
  // The parameter form is used even for a plug-in with chunks, because LoadVstStoredState expects
  // parameters and then a chunk part; without chunks that part is just a zero size.
  PutProgramHeader(&b, plugin, false, plugin.GetNumParams());
  PutParameters(&b, plugin);
  PutChunk(&b, plugin, 0, false);
  return b;
}

bool SaveVstPresetFile(VSTPlugin& plugin, VstPresetKind kind, const std::string& path, std::string* error) {
  if (!plugin.IsLoaded()) {
    *error = "The plug-in is not loaded.";
    return false;
  }
  const Bytes bytes = VstPresetFileBytes(plugin, kind);
  const std::string temporary = path + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "Cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  size_t written = 0;
  int fault = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a full disk is reported instead.
      fault = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a power loss could leave the final name on
  // an incomplete file.
  if (!fault && ::fsync(fd) != 0) fault = errno;
  // The descriptor is closed even after a fault, but the first fault is the one reported.
  if (::close(fd) != 0 && !fault) fault = errno;
  if (!fault && std::rename(temporary.c_str(), path.c_str()) != 0) fault = errno;
  if (fault) {
    ::unlink(temporary.c_str());
    *error = "Cannot write " + path + ": " + std::strerror(fault);
    return false;
  }
  return true;
}

int LoadVstPresetBytes(VSTPlugin& plugin, VstPresetKind kind, std::span<const uint8_t> bytes,
                       const std::string& fileName) {
  if (!plugin.Effect()) return -1;
  Reader in(bytes);
  if (kind == VstPresetKind::kProgram) {
    const std::string base = BaseName(fileName);
    const std::string name = !fileName.empty() && base.size() < 24 ? base : std::string();
    if (!ReadProgram(plugin, &in, true, 1, name)) return -1;
    plugin.ReadProgramNames(-2);
    return 1;
  }
  const uint8_t* header = in.Take(kVstBankHeaderBytes);
  if (!header) return -1;
  const bool bank = TagIs(header + 8, "FBCh") || TagIs(header + 8, "FxBk");
  if (bank && !FileHeaderFits(plugin, header, "FxBk", "FBCh")) return -1;
  if (TagIs(header + 8, "FBCh")) {
    if (!ReadChunk(plugin, &in, true, 0)) return -1;
  } else if (TagIs(header + 8, "FxBk")) {
    const uint32_t programs = BE(header + 24);
    // Each program needs at least its 56-byte header, so the real length bounds the loop: 1000
    // bytes left allow 17 programs.
    if (programs > in.Remaining() / kVstProgramHeaderBytes) return -1;
    for (uint32_t i = 0; i < programs; ++i) {
      // Selected first, because ReadProgram sets the name and values of the selected program.
      plugin.SetProgram(static_cast<int32_t>(i));
      if (!ReadProgram(plugin, &in, true, 1, std::string())) return -1;
    }
    const uint32_t current = BE(header + 28);
    // The loop leaves the last program selected; that stays so when the stored number is out of
    // range or the version is too low.
    if (BE(header + 12) > 1 && current < programs) plugin.SetProgram(static_cast<int32_t>(current));
  } else {
    if (!ReadProgram(plugin, &in, true, 1, std::string())) return -1;
  }
  plugin.ReadProgramNames(-1);
  return 1;
}

int LoadVstPresetFile(VSTPlugin& plugin, VstPresetKind kind, const std::string& path, bool keepStoredName) {
  if (!plugin.Effect()) return -1;
  Bytes bytes;
  if (!ReadWholeFile(path, &bytes)) return -1;
  return LoadVstPresetBytes(plugin, kind, bytes, keepStoredName ? std::string() : path);
}

// Needs no plug-in, only the 516 header bytes. strnlen stops at each field's width, so a name
// without a zero byte does not run into the next field.
bool ReadVstStateHeaderInfo(std::span<const uint8_t> record, VstStateHeaderInfo* info) {
  if (record.size() < kVstStateHeaderBytes) return false;
  const auto* p = record.data();
  info->fileName.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 256));
  info->displayName.assign(reinterpret_cast<const char*>(p + 256), strnlen(reinterpret_cast<const char*>(p + 256), 64));
  info->flags = LE(p + 320);
  info->shellId = static_cast<int32_t>(LE(p + 340));
  return true;
}

int LoadVstStoredState(VSTPlugin& plugin, std::span<const uint8_t> record, size_t* consumed) {
  if (!plugin.Effect()) return -1;
  Reader in(record);
  const uint8_t* header = in.Take(kVstStateHeaderBytes);
  if (!header) return -1;
  const uint32_t stored = LE(header + 320);
  // The bypass, pre-fader and two kept bits are replaced by the record's. The editor-open bit is
  // only added, never cleared, and the remaining bits stay the plug-in's own.
  uint32_t flags = plugin.Flags() & ~(kVstPluginBypassed | kVstPluginPreFader | kVstPluginKept40000 |
                                      kVstPluginKept800000);
  flags |= stored & (kVstPluginBypassed | kVstPluginPreFader | kVstPluginKept40000 | kVstPluginEditorOpen |
                     kVstPluginKept800000);
  if (LE(header + 336) & 0x10) flags |= kVstPluginPreFader;
  plugin.SetFlags(flags);
  plugin.WindowLeft() = static_cast<int32_t>(LE(header + 328));
  plugin.WindowTop() = static_cast<int32_t>(LE(header + 332));
  // Must precede ReadProgram, so the name and values land in the program the record was taken
  // from.
  plugin.SetProgram(static_cast<int32_t>(LE(header + 512)));
  if (!ReadProgram(plugin, &in, false, 0, std::string())) return -1;
  if (!ReadChunk(plugin, &in, false, 0)) return -1;
  if (consumed) *consumed = in.Position();
  return 1;
}

void TakeVstSnapshot(VSTPlugin& plugin) {
  plugin.StoredState().reset();
  if (!plugin.IsLoaded()) return;
  auto state = std::make_unique<VstStoredState>();
  state->record = VstStoredStateBytes(plugin);
  plugin.StoredState() = std::move(state);
}

int RestoreVstSnapshot(VSTPlugin& plugin) {
  if (!plugin.StoredState()) return -1;
  // A copy, so the bytes stay valid should the plug-in's stored state be replaced during the load.
  const Bytes record = plugin.StoredState()->record;
  return LoadVstStoredState(plugin, record, nullptr);
}

std::string ProposedVstPresetFileName(VSTPlugin& plugin, VstPresetKind kind) {
  std::string name = CurrentProgramName(plugin);
  MakeValidFileName(&name, false);
  if (name.empty()) name = "Untitled";
  return name + (kind == VstPresetKind::kBank ? ".fxb" : ".fxp");
}

}  // namespace rx
