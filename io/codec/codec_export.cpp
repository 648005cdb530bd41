/*
 * Exports a project as a compressed WAV in two layers: dialogs that settle target, compressor and
 * format, and an exporter that the mixdown feeds with floats. Control runs from
 * ExportProjectThroughCodec, which picks the target and a work name beside it, through
 * ExportWithCodec, which asks for compressor and format, to ExportProjectWithCompressor, which
 * runs the bounce. An empty encoder name travels that whole path as the sign for plain PCM, and
 * DsCodecExporter turns it into a real encoder name only at the end. The dialogs hand back their
 * choice through members that their OnOK sets, so those are read only after DoModal returned IDOK.
 */
#include "io/codec/codec_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/core/runtime.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_commands.h"
#include "engine/import/sampledata.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/waveview.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

constexpr UINT kCompressorDialog = 332, kFormatDialog = 355;
// Both dialogs give their list the same control id, which lets SelectedRow serve either one.
constexpr int kListId = 483, kCompressorTextId = 518, kFormatTextId = 519;
constexpr int kTextWidthRefused = 21219, kTextChannelsRefused = 21220, kTextOwnFile = 1566;
constexpr int kExportTitleId = 21276, kWaveFilterId = 21265;
constexpr int kFolderKindExport = 4;

// Compressors that are never offered, and those preferred, best first;
// each compared as a prefix of the compressor's name.
constexpr const char* kNeverOffered[] = {"Microsoft G.723.1", "MPEG Layer-3",       "VivoActive G.723.1",
                                         "VivoActive Siren",  "Voxware MetaVoice ", "Voxware MetaSound ",
                                         "IAC2"};
// The order is the ranking: a lower index beats a higher one in BuildCompressorChoice.
constexpr const char* kPreferred[] = {"QDesign MPEG", "PCM"};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The place in the preferred table, -1 when the name is not in it.
int PreferenceOf(const std::string& name) {
  for (int i = 0; i < static_cast<int>(std::size(kPreferred)); ++i) {
    if (StartsWith(name, kPreferred[i])) return i;
  }
  return -1;
}

// Serves both the sort order of the list and the comparison of file paths. The cast to unsigned
// char is needed because tolower is undefined for negative values, which a plain char above 127
// may have.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Both templates must be registered before a dialog is constructed with their ids, so
// ExportWithCodec calls this first.
void RegisterTemplates() {
  using namespace dlgt;
  DialogTemplate c = dlgt::Frame("Choice of Audio compressor", 260, 80);
  Static(c, kCompressorTextId, "Please select the desired compressor for the Audio-Export!", 10, 8, 240);
  Combo(c, kListId, 10, 24, 240, false, 120);
  OkCancel(c, 58);
  Register(kCompressorDialog, std::move(c));
  DialogTemplate f = dlgt::Frame("Compression settings", 260, 80);
  Static(f, kFormatTextId, "Please select the desired compression settings!", 10, 8, 240);
  Combo(f, kListId, 10, 24, 240, false, 120);
  OkCancel(f, 58);
  Register(kFormatDialog, std::move(f));
}

// The row is CB_ERR (-1) when nothing is selected; each OnOK handles that case itself.
int SelectedRow(HWND d) { return static_cast<int>(::SendDlgItemMessage(d, kListId, CB_GETCURSEL, 0, 0)); }

}  // namespace

CompressorChoice BuildCompressorChoice(const std::vector<std::string>& friendlyNames) {
  CompressorChoice out;
  std::string preferred;
  // Starts one past the last table index, so a name with any preferred prefix beats "nothing found
  // yet".
  int preference = static_cast<int>(std::size(kPreferred));
  for (const std::string& name : friendlyNames) {
    const bool refused = std::any_of(std::begin(kNeverOffered), std::end(kNeverOffered),
                                     [&](const char* n) { return StartsWith(name, n); });
    // A name that occurs twice is listed once; the first occurrence stays.
    if (refused || std::find(out.entries.begin(), out.entries.end(), name) != out.entries.end()) continue;
    const int p = PreferenceOf(name);
    // Among names of one preferred prefix the name itself wins: "PCM"
    // over "PCM A-law", which would export 8-bit words to a user who only
    // pressed OK.
    if (p >= 0 && (p < preference || (p == preference && name == kPreferred[p] && preferred != name))) {
      // For "PCM A-law", "PCM", "QDesign MPEG" in that order: the first takes rank 1, the second
      // replaces it at the same rank because it equals the prefix exactly, and the third wins with
      // rank 0.
      preference = p;
      preferred = name;
    }
    out.entries.push_back(name);
  }
  out.entries.emplace_back(kNoCompressorEntry);
  // The list is sorted as a sorted drop-down sorts: without regard to case.
  std::stable_sort(out.entries.begin(), out.entries.end(),
                   [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  // Positions are looked up only after the sort, since sorting moves the entries; that is why the
  // loop above remembers the preferred name and not its index.
  auto at = [&](const std::string& name) {
    return static_cast<int>(std::find(out.entries.begin(), out.entries.end(), name) - out.entries.begin());
  };
  if (!preferred.empty()) {
    out.selected = at(preferred);
  } else {
    // "<" sorts before letters, so "<None>" usually stands at the top. The search steps over it so
    // that a real compressor is preselected whenever the list has one.
    const auto first = std::find_if(out.entries.begin(), out.entries.end(),
                                    [](const std::string& e) { return e != kNoCompressorEntry; });
    out.selected = first != out.entries.end() ? static_cast<int>(first - out.entries.begin()) : at(kNoCompressorEntry);
  }
  return out;
}

std::string CompressionFormatText(const video::EncoderFormat& f) {
  // Large enough for any values: three 64-bit numbers of up to 20 characters, 20 characters of
  // fixed text and the terminator make 81.
  char text[96];
  std::snprintf(text, sizeof text, "%ld Hz, %ld Channels, %ld Bps", static_cast<long>(f.rate),
                static_cast<long>(f.channels), static_cast<long>(f.bytesPerSecond));
  return text;
}

// ---- the exporter --------------------------------------------------------------------------

DsCodecExporter::DsCodecExporter(std::string encoder, video::EncoderFormat format)
    : encoder_(encoder.empty() ? std::string("pcm_s16le") : std::move(encoder)), out_(format) {}

// The encoder holds a callback that captures this object, so it is released while the object is
// still complete.
DsCodecExporter::~DsCodecExporter() { EndStream(); }

bool DsCodecExporter::BeginStream(const ExportStreamFormat& format) {
  // Refuses anything but mono and stereo before an encoder is created; stream_ then stays as it
  // was.
  if (format.channels < 1 || format.channels > 2) return false;
  stream_ = video::SoundEncoder::Create("wav", encoder_, format.rate, format.channels, out_,
                                        [this](int64_t offset, const void* data, std::size_t size) {
                                          // Data that continues at the current end is appended.
                                          // Any other offset means the muxer went back to bytes
                                          // already written, as for sizes in the header that are
                                          // known only at the end, and is patched in place.
                                          return offset == Emitted() ? Emit(data, size) : EmitAt(offset, data, size);
                                        });
  return stream_ != nullptr;
}

bool DsCodecExporter::WriteStart() { return stream_ && stream_->Begin(); }

bool DsCodecExporter::Encode(const float* interleaved, int frames) {
  if (!stream_) return false;
  // Counts single values, not frames: 1000 stereo frames give 2000 values, while Write below is
  // passed the frame count.
  const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(Format().channels);
  values_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Scaling by 32768 maps 0.5 to 16384 and -1.0 to -32768, but 1.0 to 32768, one more than 16
    // bits hold. The clamp must come before the narrowing cast, or full scale would wrap to the
    // most negative value.
    const long v = std::lrint(static_cast<double>(interleaved[i]) * 32768.0);
    values_[i] = static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
  }
  return stream_->Write(values_.data(), frames);
}

bool DsCodecExporter::WriteEnd() { return stream_ && stream_->End(); }

void DsCodecExporter::EndStream() { stream_.reset(); }

// ---- the dialogs ---------------------------------------------------------------------------

DS_ExportCodec::DS_ExportCodec(std::vector<video::WavEncoderInfo> compressors, CWnd* parent)
    : CBeautyDialog(kCompressorDialog, parent, BDF_PROGRAM_DEFAULT), compressors_(std::move(compressors)) {
  // Read from the member, because the parameter was already moved from in the initializer list.
  std::vector<std::string> names;
  for (const auto& c : compressors_) names.push_back(c.friendlyName);
  choice_ = BuildCompressorChoice(names);
}

BOOL DS_ExportCodec::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  for (const std::string& e : choice_.entries) {
    ::SendDlgItemMessage(d, kListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  }
  ::SendDlgItemMessage(d, kListId, CB_SETCURSEL, static_cast<WPARAM>(choice_.selected), 0);
  return TRUE;
}

void DS_ExportCodec::OnOK() {
  const int row = SelectedRow(GetSafeHwnd());
  // Stays empty for "<None>" and for no selection, as neither matches a compressor; the export
  // then writes PCM.
  chosen_.clear();
  if (row >= 0 && row < static_cast<int>(choice_.entries.size())) {
    // The list is sorted and filtered, so a row is no index into compressors_; the name links the
    // two. When several compressors share a friendly name, the last one is taken.
    for (const auto& c : compressors_) {
      if (c.friendlyName == choice_.entries[static_cast<std::size_t>(row)]) chosen_ = c.name;
    }
  }
  EndDialog(IDOK);
}

DSCompProp::DSCompProp(CWnd* parent) : CBeautyDialog(kFormatDialog, parent, BDF_PROGRAM_DEFAULT) {}

// The cut to 49 characters touches only the shown text, as the choice is returned by row.
void DSCompProp::AddFormat(const std::string& text) { formats_.push_back(text.substr(0, 49)); }

BOOL DSCompProp::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Kept last format first; shown first format first.
  for (auto f = formats_.rbegin(); f != formats_.rend(); ++f) {
    ::SendDlgItemMessage(d, kListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f->c_str()));
  }
  ::SendDlgItemMessage(d, kListId, CB_SETCURSEL, 0, 0);
  return TRUE;
}

void DSCompProp::OnOK() {
  // No selection (-1) becomes row 0, which keeps the caller's index, row plus one, off format 0.
  chosen_ = std::max(0, SelectedRow(GetSafeHwnd()));
  EndDialog(IDOK);
}

// ---- the export ----------------------------------------------------------------------------

int ExportProjectWithCompressor(ProjektInfo* project, const std::string& path, const std::string& encoder,
                                const video::EncoderFormat& format) {
  if (project == nullptr || path.empty()) return 0;
  DsCodecExporter exporter(encoder, format);
  BounceOutcome made;
  {
    // The scope ends with the bounce, so the result is closed below after it has been left.
    QuietBounceScope quiet;
    // Tells the bounce to take the project whole; set for wave projects only.
    const int whole = project->pi_Kind == kProjektWave ? 1 : 0;
    made = BounceWithOutcome(project, whole, 0, 0, 0, 0, path.c_str(), 1, &exporter, kAudioKindCompressedWave,
                             nullptr, 0, kBounceCaptionExport, 0, -1);
  }
  if (!made.made) return 0;
  if (made.result != nullptr) CloseBounceKeepingFile(made.result, made.path);
  return 1;
}

int ExportWithCodec(const std::string& path, ProjektInfo* project) {
  if (project == nullptr) return 0;
  RegisterStandardControls();
  RegisterTemplates();
  DS_ExportCodec codec(video::WavEncoders());
  {
    ModalGuard guard(-1);
    if (codec.DoModal() != IDOK) return 0;
  }
  const std::string encoder = codec.Chosen();
  // Stays default-constructed when "<None>" was chosen or the compressor has no more than one
  // format.
  video::EncoderFormat format;
  if (!encoder.empty()) {
    // A file's view shows the wave project it plays.
    ProjektInfo* linked = (project->pi_Flags & kPiWaveView) != 0 ? periphery::GetLinkedWaveProjekt(project) : nullptr;
    ProjektInfo* wave = linked != nullptr ? linked : project;
    const SampleInfo* s = GetProjektSample(wave, 0);
    // Either the project's mode or its first sample may mark it as stereo; without a sample the
    // mode alone decides.
    const bool stereo = wave->pi_Mode >= 2 || (s != nullptr && ((s->si_Flags & kSiStereo) != 0 || s->si_Channels == 2));
    const int channels = stereo ? 2 : 1;
    const std::vector<video::EncoderFormat> formats = video::EncoderFormats(encoder, wave->pi_Rate, channels);
    // Format 0 is the stream's own (or the nearest the compressor takes)
    // and is never offered: it is what a compressor of one format writes,
    // and the mixdown's stream decides it.
    if (formats.size() > 1) {
      DSCompProp settings;
      // Runs backwards because the dialog shows its formats in reverse order of adding. With three
      // formats it adds 2, then 1; the list shows 1, 2, and row 0 leads back to format 1. Stopping
      // at 1 also keeps the unsigned index from wrapping below zero.
      for (std::size_t i = formats.size() - 1; i >= 1; --i) settings.AddFormat(CompressionFormatText(formats[i]));
      ModalGuard guard(-1);
      if (settings.DoModal() != IDOK) return 0;
      // The list shows formats 1 to n-1.
      format = formats[std::min(formats.size() - 1, static_cast<std::size_t>(settings.ChosenIndex()) + 1)];
    }
  }
  return ExportProjectWithCompressor(project, path, encoder, format);
}

namespace {

// A name beside the target that no user picks: hidden, and ending in
// ".wav" as the exporter's files do.
std::string WorkPathFor(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  // The work file shares the target's folder, so the final rename stays within one directory:
  // "/a/Song.wav" gives "/a/.Song.wav.export.wav".
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + ".export.wav";
}

}  // namespace

int ExportProjectThroughCodec(ProjektInfo* project, const std::string& suggestedPath) {
  if (project == nullptr) return 0;
  const SampleInfo* first = GetProjektSample(project, 0);
  // A project without a sample counts as 16 bits and passes; a width of 3 bytes gives 24 and is
  // refused.
  const int bits = first != nullptr ? first->si_Width * 8 : 16;
  if (first != nullptr && bits != 8 && bits != 16 && bits != 32) {
    ShowMessageId(kTextWidthRefused, 0);
    return 0;
  }
  // Only wave projects are refused by mode; an arrangement passes here.
  if (project->pi_Kind == kProjektWave && project->pi_Mode > 2) {
    ShowMessageId(kTextChannelsRefused, 0);
    return 0;
  }
  const std::string own = std::string(project->pi_Folder) + ProjectBaseName(project) + ".wav";
  std::string suggested = suggestedPath.empty() ? own : suggestedPath;
  // Repeats only when the user picks the wave project's own file; every other way through returns.
  for (;;) {
    std::string folder = periphery::GetDefaultFolder(kFolderKindExport, project);
    std::string name = GetPathFileName(suggested);
    // Drops only the last extension, so "take.1.aif" becomes "take.1.wav". A dot in first place
    // belongs to the name and stays.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    name += ".wav";
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
    std::string chosen;
    if (ShowFileDialog(kExportTitleId, folder, name, "", kWaveFilterId, 0x1, nullptr, &chosen) == 0 ||
        chosen.empty()) {
      return 1;
    }
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.rfind('.');
    // A dot before the last slash belongs to a folder: "/mix.v2/song" gets ".wav" added, while
    // "song.mp3" keeps its ending.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) chosen += ".wav";
    // Compared without regard to case, so a different spelling of the project's own file is caught
    // too. It must follow the adding of ".wav", or a name typed without it would slip past.
    if (project->pi_Kind == kProjektWave && Lower(chosen) == Lower(own)) {
      ShowMessageId(kTextOwnFile, 0);
      continue;
    }
    if (platform::FileExists(chosen)) {
      if (TwoReqTexts(AlreadyExistsText(chosen).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr, 0) == 0)
        return 0;
    }
    if (slash != std::string::npos) periphery::SetDefaultFolder(kFolderKindExport, project, chosen.substr(0, slash + 1));
    // The export is written beside the target and takes its place only
    // whole: a file being overwritten stays as it was when the user
    // cancels the compressor's choice or aborts, or the export fails. Only
    // the target is replaced; a project of the same name keeps its files.
    const std::string work = WorkPathFor(chosen);
    (void)platform::DeleteFile(work);
    if (ExportWithCodec(work, project) != 1) {
      (void)platform::DeleteFile(work);
      return 1;
    }
    std::error_code error;
    // With the error_code overload a failure is reported in `error` instead of thrown, so the work
    // file can be removed and the user told.
    std::filesystem::rename(work, chosen, error);
    if (error) {
      (void)platform::DeleteFile(work);
      char text[1200];
      std::snprintf(text, sizeof text, "The file\n%s\ncould not be written.", chosen.c_str());
      (void)ShowMessageText(text, 0);
    }
    return 1;
  }
}

}  // namespace rx
