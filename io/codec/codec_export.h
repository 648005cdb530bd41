#pragma once
// A project exported as a WAV file whose data one of the installed audio
// compressors (FFmpeg's encoders that a WAV file can carry) has compressed:
// File > Export > "Compressed WAV file...". The user picks the compressor
// in "Choice of Audio compressor" and, when it offers several output
// formats, the format in "Compression settings"; "<None>" writes plain
// 16-bit PCM. The stream handed to the compressor is always 16-bit PCM.
//
// User-interface thread: the dialogs and the mixdown run on it.
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "io/export/encoded_export.h"
#include "platform/video/sound_encoder.h"

namespace rx {

struct ProjektInfo;

inline constexpr const char* kNoCompressorEntry = "<None>";
// The exporter kind of a compressed WAV: the mixdown gives it ".wav" and
// does not load the written file back as a wave project.
inline constexpr int kAudioKindCompressedWave = 11;

// The compressors' names as the list shows them: those of the
// never-offered table left out, sorted, "<None>" among them; `selected` is
// the preferred one ("QDesign MPEG" before "PCM", by prefix), else the
// first compressor, else "<None>".
struct CompressorChoice {
  std::vector<std::string> entries;
  int selected = 0;
};
[[nodiscard]] CompressorChoice BuildCompressorChoice(const std::vector<std::string>& friendlyNames);
// The text of one format in "Compression settings".
[[nodiscard]] std::string CompressionFormatText(const video::EncoderFormat& f);

// The exporter of the mixdown: the floats it is handed go to the encoder as
// 16-bit values (x 32768, clipped), muxed into a WAV file. An empty encoder
// name writes PCM.
class DsCodecExporter final : public EncodedFileExport {
 public:
  DsCodecExporter(std::string encoder, video::EncoderFormat format);
  ~DsCodecExporter() override;

 protected:
  bool BeginStream(const ExportStreamFormat& format) override;
  bool WriteStart() override;
  bool Encode(const float* interleaved, int frames) override;
  bool WriteEnd() override;
  void EndStream() override;

 private:
  std::string encoder_;
  video::EncoderFormat out_;
  std::unique_ptr<video::SoundEncoder> stream_;
  std::vector<int16_t> values_;
};

// Dialog 332 "Choice of Audio compressor".
class DS_ExportCodec : public CBeautyDialog {
 public:
  explicit DS_ExportCodec(std::vector<video::WavEncoderInfo> compressors, CWnd* parent = nullptr);
  // After OK: the chosen compressor's encoder name, "" for "<None>".
  [[nodiscard]] const std::string& Chosen() const { return chosen_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<video::WavEncoderInfo> compressors_;
  CompressorChoice choice_;
  std::string chosen_;
};

// Dialog 355 "Compression settings".
class DSCompProp : public CBeautyDialog {
 public:
  explicit DSCompProp(CWnd* parent = nullptr);
  void AddFormat(const std::string& text);
  // After OK: the list position chosen, 0 when none was.
  [[nodiscard]] int ChosenIndex() const { return chosen_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<std::string> formats_;
  int chosen_ = 0;
};

// Writes the project (a wave project whole, an arrangement up to its last
// object) through the encoder into `path`. 1 when the file was written
// whole, 0 otherwise (nothing is left).
[[nodiscard]] int ExportProjectWithCompressor(ProjektInfo* project, const std::string& path,
                                              const std::string& encoder, const video::EncoderFormat& format);
// Asks for the compressor (and its format), then exports. 1 after the
// export ran, 0 when the user cancelled or it failed.
[[nodiscard]] int ExportWithCodec(const std::string& path, ProjektInfo* project);
// The command: refuses projects of other widths or more channels, asks for
// the file, then ExportWithCodec. 1 when the export ran (or was aborted), 0
// when refused or cancelled.
int ExportProjectThroughCodec(ProjektInfo* project, const std::string& suggestedPath);

}  // namespace rx
