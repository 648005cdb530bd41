#pragma once
// The skin description files ("mixer.ini", "tools.ini"): the reader that
// places a window's controls, names their pictures and colours, and fills
// the mixer's layout, and the writer that the layout designer uses to save
// a window's geometry back.
//
// Texts are lines of at most 99 used characters; a file of 65535 bytes or
// more, an empty or unreadable one, is not read (the window keeps its
// built-in layout). User-interface thread only.
#include <cstdio>
#include <functional>
#include <string>

#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/skin_sections.h"

namespace rx {

inline constexpr size_t kSkinDescriptionLimit = 65535;

// The text of a skin file, read no further than the size limit: false (and
// `text` empty) when the file cannot be opened, is empty, or holds the
// limit or more - a file that never ends (a pipe, a device) included, which
// is read no further than the limit.
[[nodiscard]] bool ReadSkinFileText(const std::string& path, std::string* text);

// Window mode (window or strip given, with a table): the text applies to
// its controls. Layout mode (no window, no table): it fills the
// MixerLayout; `skinIndex` is then 1 for the mixer. The result is 1 when
// the text was read.
int ReadSkinDescription(SctrlControl* window, const SkinSectionEntry* table, const char* text, size_t length,
                        int skinIndex);
// The same from a file of the window's picture folder (the first folder of
// its list), or of `folder` when no window is given. 0 when the file cannot
// be read or lies outside the size limit.
int LoadSkinDescription(SctrlControl* window, const char* folder, const char* fileName,
                        const SkinSectionEntry* table, int skinIndex);

// The key parsers: 1 when the key was found and parsed, else 0.
int ParseSkinNumberKey(const char* line, const char* key, long* value);
int ParseSkinColourKey(const char* line, const char* key, COLORREF* colour);
int ParseSkinTextKey(const char* line, const char* key, char* buffer, int length);

// The lexical layer shared by every reading mode: each non-empty line that
// is no comment, cut to 99 characters, in order.
void ForEachSkinLine(const char* text, size_t length, const std::function<void(const char* line)>& visit);
// Up to four comma-separated numbers of a value ('+' marks the form with a
// width and a height, reported in `sized`); the count read.
int ParseSkinNumbers(const char* value, long out[4], bool* sized);
// The value after "key=" when the line starts with the key; null otherwise.
[[nodiscard]] const char* SkinKeyValue(const char* line, const char* key);
// The x and y offsets that "x_offset" / "y_offset" set, shared by all modes
// and reset by every window section.
int& SkinXOffset();
int& SkinYOffset();

// The file the designer writes: everything up to and including a line
// beginning with "[END_OF_HEADER]" is kept, the rest replaced by what is
// written. The new text reaches the disk at Close(), whole or not at all,
// and leaves nothing of the old file's tail.
class SkinDescriptionFile {
 public:
  // `headerMissing` is set when the old file had no header (or none).
  SkinDescriptionFile(const std::string& path, bool* headerMissing);
  void Write(const std::string& text) { body_ += text; }
  // True when the file was written.
  bool Close();
  const std::string& path() const { return path_; }

 private:
  std::string path_, header_, body_;
};

// Flags of the writer: bit 0 this record only, bit 1 a group writes
// nothing, bit 2 a group skips its own section but writes its children.
inline constexpr int kSkinWriteSelfOnly = 0x1;
inline constexpr int kSkinWriteNoGroup = 0x2;
inline constexpr int kSkinWriteChildrenOnly = 0x4;
void WriteSkinDescription(SctrlControl* control, SkinDescriptionFile* file, const SkinSectionEntry* table, int flags);

}  // namespace rx
