/*
 * Stores and restores the offline spectral settings and curves as presets: a text file of keys,
 * for the filter and one dehisser format with a companion file of raw 32-bit curve values beside
 * it. Settings and curves live in the shared objects behind OfflineSettings() and
 * OfflineBuffers(), which the readers fill and the writers copy out. The filter readers take the
 * settings first, then fit the buffers to the resolution, then read the companion, and last
 * recompute the outputs from inputs and filters; this order matters because the companion does not
 * record its own size. A session restores a saved block on opening, reloads the state files from
 * the second opening on, and writes both back when it ends.
 */
#include "effects/dsp/offline_fft_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "effects/dsp/offline_curve_ops.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/mmiofile.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace {

namespace pf = rx::platform;

std::string Fmt(long v) { return std::to_string(v); }
// Six decimals are what a stored level keeps: 0.12345678 is written as 0.123457. Even the largest
// float needs 39 digits before the point, so 64 bytes hold it.
std::string FmtF(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%lf", v);
  return b;
}
// Cuts toward zero, so -3.7 gives -3. The clamp comes before the cast because a float too large
// for a 32-bit long has no defined conversion; NaN and infinities give 0.
long Trunc(float v) { return std::isfinite(v) ? static_cast<long>(std::trunc(std::clamp(v, -1e9f, 1e9f))) : 0; }

// The limit is applied in 32 bits and the narrowing comes last: 70000 from a file becomes the
// upper limit instead of wrapping to 4464.
int16_t Clamp16(int32_t v, int32_t lo, int32_t hi) { return static_cast<int16_t>(std::clamp(v, lo, hi)); }

// Returns the extension without its dot. A dot in a folder name does not count, so "a.b/c" has
// none; "name." gives an empty string too, which ReplaceExtension has to tell apart.
std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "a.fff" with "ffx" keeps the two characters "a." and gives "a.ffx"; "a" gets a dot added, while
// "a." already has one and gives "a.ffx" as well.
std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  const std::string e = Extension(path);
  if (e.empty() && (path.empty() || path.back() != '.')) return path + "." + ext;
  return path.substr(0, path.size() - e.size()) + ext;
}

// Tests by opening for reading, so a file that is there but cannot be opened counts as absent.
bool Exists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

int Int(const std::string& file, const char* section, const char* key, int def) {
  return pf::GetProfileInt(file, section, key, def);
}

// The default serves for a missing key and for text that parses to infinity or NaN. Text that is
// no number parses as 0, not as the default, so callers must cope with 0.
double Real(const std::string& file, const char* section, const char* key, const char* def) {
  std::string text = pf::GetProfileString(file, section, key, def);
  if (text.size() > 100) text.resize(100);
  const double v = std::atof(text.c_str());
  return std::isfinite(v) ? v : std::atof(def);
}

// The three curves of one set, one value per bin. After a read they satisfy out = in * filter.
struct CurveSet {
  float* filter;
  float* out;
  float* in;
};
// The pointers are taken from the buffers at the time of the call, so fetch the sets after
// AllocOfflineSpectralBuffers, not before.
std::array<CurveSet, 3> Sets() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  return {CurveSet{b.filterStatic, b.outStatic, b.inStatic}, CurveSet{b.filterStart, b.outStart, b.inStart},
          CurveSet{b.filterEnd, b.outEnd, b.inEnd}};
}

// The curves a companion holds for this Edit_Mode (null: none).
const float* const* CompanionCurves(PresetCurves which, float* const* filters, float* const* outs,
                                    const OfflineSpectralSettings& s) {
  // Filter curves are served whatever the edit mode. Otherwise Edit_Mode 2 selects the filters and
  // 3 the outputs, while 1 has no curves and gives null.
  if (which == PresetCurves::kFilterCurves) return filters;
  const int16_t edit = s.Edit_Mode;
  return edit == 2 ? filters : edit == 3 ? outs : nullptr;
}

// Lives as long as the process and is not stored in any file.
bool& Opened() {
  static bool opened = false;
  return opened;
}

// Settings and the curves beside them are one preset: the new curves wait
// in a temporary file and take the companion's place only once the
// settings are written, so a failed save never leaves curves of one size
// beside settings of another. When the curves cannot take their place after
// all, the settings get their old text back. On failure no temporary file
// stays behind.
bool WritePresetPair(const std::string& settingsPath, const std::string& curvePath, const std::string& curveBytes,
                     const std::function<bool()>& writeSettings) {
  const std::string temp = pf::CreateTemporarySibling(curvePath);
  if (temp.empty()) return false;
  std::string oldSettings;
  // Remembers whether there was a settings file at all, because undoing means putting the old text
  // back in one case and deleting the new file in the other.
  const bool hadSettings = pf::ReadWholeFile(settingsPath, oldSettings);
  // The order of the two operands matters: the settings file is not touched until the curves are
  // completely written to the temporary file.
  bool ok = pf::WriteFileAtomically(temp, curveBytes) == pf::FileResult::kOk && writeSettings();
  if (ok && pf::RenameFile(temp, curvePath, true) != pf::FileResult::kOk) {
    ok = false;
    (void)(hadSettings ? pf::WriteFileAtomically(settingsPath, oldSettings) : pf::DeleteFile(settingsPath));
  }
  // After a successful rename the temporary name no longer exists, so the deletion is needed on
  // failure alone.
  if (!ok) (void)pf::DeleteFile(temp);
  return ok;
}

// The extension is passed with its dot, unlike the ones ReplaceExtension takes.
std::string StatePath(const char* ext) { return OfflinePresetFolder() + kFftFilterStateName + ext; }

}  // namespace

// This limit and the two below bring out-of-range values to the nearest end: a Threshold of 250
// becomes 100, a Min_Range of 10 becomes 0.
int16_t LimitThreshold(int32_t v) { return Clamp16(v, -200, 100); }
int16_t LimitMaxRange(int32_t v) { return Clamp16(v, -50, 200); }
int16_t LimitMinRange(int32_t v) { return Clamp16(v, -200, 0); }

// Callers append file names directly to the result, so it has to end with a separator.
std::string OfflinePresetFolder() { return rx::GetPresetFolder(""); }

// The key names must match those in ReadSpectralFilterSettings. Scrollx, Scrolly, Zoomy_Filter and
// Vol are stored as whole numbers, so a Vol of -3.7 comes back as -3; Volold alone keeps decimals.
std::vector<std::pair<std::string, std::string>> SpectralFilterKeys(const OfflineSpectralSettings& s,
                                                                    float appliedLevel) {
  return {{"Resolution", Fmt(s.Resolution)},
          {"Mode", Fmt(s.Mode)},
          {"Analyse_Precision", Fmt(s.Analyse_Precision)},
          {"Morph_Mode", Fmt(s.Morph_Mode)},
          {"Drawmode", Fmt(s.Drawmode)},
          {"Notes_vs_kHz", Fmt(s.Notes_vs_kHz)},
          {"Threshold", Fmt(s.Threshold)},
          {"Freq_lin_vs_log", Fmt(s.Freq_lin_vs_log)},
          {"dB_lin_vs_log", Fmt(s.dB_lin_vs_log)},
          {"Edit_Mode", Fmt(s.Edit_Mode)},
          {"Max_Range", Fmt(s.Max_Range)},
          {"Min_Range", Fmt(s.Min_Range)},
          {"Channels", Fmt(s.Channels)},
          {"Gitter", Fmt(s.Gitter)},
          {"Number_Figures", Fmt(s.Number_Figures)},
          {"Filter_Precision", Fmt(s.Filter_Precision)},
          {"Analyse_Accuracy", Fmt(s.Analyse_Accuracy)},
          {"Scrollx", Fmt(Trunc(s.Scrollx))},
          {"Scrolly", Fmt(Trunc(s.Scrolly))},
          {"Zoomx", Fmt(s.Zoomx)},
          {"Zoomy", Fmt(s.Zoomy)},
          {"Zoomy_Filter", Fmt(Trunc(s.Zoomy_Filter))},
          {"Anal_Frames", Fmt(s.Anal_Frames)},
          {"Vol", Fmt(Trunc(s.Vol))},
          {"Volold", FmtF(appliedLevel)}};
}

// For most keys the value in force is the default, so a file lacking a key leaves that setting
// alone; Vol and Volold fall back to 0.0 and 1.0 instead. The return value is the resolution as
// the file gives it, even when it was refused, so a caller can compare it with the one in force.
int32_t ReadSpectralFilterSettings(const std::string& path, OfflineSpectralSettings* s, float* appliedLevel) {
  const char* sec = kSpectralFilterSection;
  // The clamp covers the fallback as well: when the key is missing, the current value is also
  // forced into the range.
  auto i16 = [&](const char* key, int16_t cur, int32_t lo, int32_t hi) {
    return Clamp16(Int(path, sec, key, cur), lo, hi);
  };
  const int32_t resolution = Int(path, sec, "Resolution", s->Resolution);
  // Sizes no run takes keep the size in force (a 131072 in a file would
  // otherwise be taken as N).
  if (IsOfflineFftSize(resolution)) s->Resolution = resolution;
  s->Analyse_Precision = i16("Analyse_Precision", s->Analyse_Precision, 0, 2);
  s->Morph_Mode = i16("Morph_Mode", s->Morph_Mode, 1, 4);
  s->Drawmode = i16("Drawmode", s->Drawmode, 1, 2);
  s->Mode = i16("Mode", s->Mode, 1, 3);
  s->Notes_vs_kHz = i16("Notes_vs_kHz", s->Notes_vs_kHz, 1, 2);
  s->Threshold = LimitThreshold(Int(path, sec, "Threshold", s->Threshold));
  s->Freq_lin_vs_log = i16("Freq_lin_vs_log", s->Freq_lin_vs_log, 1, 2);
  s->dB_lin_vs_log = i16("dB_lin_vs_log", s->dB_lin_vs_log, 1, 2);
  s->Edit_Mode = i16("Edit_Mode", s->Edit_Mode, 1, 3);
  s->Max_Range = LimitMaxRange(Int(path, sec, "Max_Range", s->Max_Range));
  s->Min_Range = LimitMinRange(Int(path, sec, "Min_Range", s->Min_Range));
  s->Channels = i16("Channels", s->Channels, 1, 3);
  s->Gitter = i16("Gitter", s->Gitter, 1, 2);
  s->Number_Figures = i16("Number_Figures", s->Number_Figures, 1, 3);
  // Tested against the accepted values rather than clamped, since a value inside a range need not
  // be one that is accepted. A refused value leaves the old precision in force.
  const int32_t precision = Int(path, sec, "Filter_Precision", s->Filter_Precision);
  if (IsOfflineFilterPrecision(precision)) s->Filter_Precision = precision;
  s->Analyse_Accuracy = i16("Analyse_Accuracy", s->Analyse_Accuracy, 1, 2);
  s->Zoomx = i16("Zoomx", s->Zoomx, 0, 1000);
  s->Zoomy = i16("Zoomy", s->Zoomy, 0, 1000);
  // The default passes through Trunc, so a zoom of 12.7 becomes 12 even when the file has no such
  // key. The same holds for the two scroll positions.
  s->Zoomy_Filter = static_cast<float>(std::clamp(Int(path, sec, "Zoomy_Filter", Trunc(s->Zoomy_Filter)), 0, 1000));
  s->Scrollx = static_cast<float>(std::clamp(Int(path, sec, "Scrollx", Trunc(s->Scrollx)), 0, 1000));
  s->Scrolly = static_cast<float>(std::clamp(Int(path, sec, "Scrolly", Trunc(s->Scrolly)), -32768, 32767));
  s->Anal_Frames = i16("Anal_Frames", s->Anal_Frames, 1, 60);
  // Read as a real number although the writer stores whole ones, so a file holding -3.5 keeps its
  // fraction.
  s->Vol = static_cast<float>(std::clamp(Real(path, sec, "Vol", "0.0"), -40.0, 20.0));
  // Zero, negative or huge levels become 1.0. Text that is no number parses as 0 and so ends at
  // 1.0 too.
  const double level = Real(path, sec, "Volold", "1.0");
  *appliedLevel = level > 0.0 && level < 1e6 ? static_cast<float>(level) : 1.0f;
  return resolution;
}

// Writes the settings and the three curves of the chosen kind as a pair. With a view given, both
// the keys and the curve size come from it instead of the shared settings, but the curves and the
// applied level still come from the shared buffers.
bool WriteSpectralFilterFiles(const std::string& settingsPath, const std::string& curvePath, PresetCurves which,
                              const OfflineSpectralSettings* view) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  const OfflineSpectralSettings& s = view != nullptr ? *view : OfflineSettings();
  // The settings may name a larger size than the buffers have, so the smaller one counts: 8192
  // with buffers for 4096 gives 2048 values a set, 24576 bytes for three sets.
  const int32_t half = std::min(s.Resolution, b.allocatedSize) / 2;
  std::string bytes;
  float* filters[] = {b.filterStatic, b.filterStart, b.filterEnd};
  float* outs[] = {b.outStatic, b.outStart, b.outEnd};
  const float* const* curves = b.allocated ? CompanionCurves(which, filters, outs, s) : nullptr;
  // Failing here, before any file is touched, keeps the state files of an earlier save. By edit
  // mode the save goes on instead and writes an empty companion.
  if (which == PresetCurves::kFilterCurves && curves == nullptr) return false;  // nothing to keep yet
  if (curves != nullptr) {
    // Twelve bytes per bin: three sets of four-byte values.
    bytes.reserve(static_cast<size_t>(half) * 12);
    for (int set = 0; set < 3; ++set)
      for (int32_t k = 0; k < half; ++k) {
        uint32_t u;
        std::memcpy(&u, &curves[set][k], 4);
        // The bytes are put in order by hand, lowest first, so the file does not depend on the
        // byte order of the machine.
        const char le[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                            static_cast<char>(u >> 24)};
        bytes.append(le, 4);
      }
  }
  (void)pf::CreateFolderTree(OfflinePresetFolder());
  // The lambda holds references to locals, which is sound because WritePresetPair calls it before
  // returning and does not keep it.
  return WritePresetPair(settingsPath, curvePath, bytes, [&] {
    return pf::WriteProfileStrings(settingsPath, kSpectralFilterSection, SpectralFilterKeys(s, b.appliedLevel));
  });
}

// False means that the companion could not be opened. Missing buffers, an edit mode without curves
// and a short file all count as success and leave the values not covered as they were. The sets
// follow each other without a header, so the resolution the file was written with must already be
// in force, or the second set would start at the wrong place.
bool ReadSpectralFilterCurves(const std::string& curvePath, PresetCurves which, const OfflineSpectralSettings* view) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  const OfflineSpectralSettings& s = view != nullptr ? *view : OfflineSettings();
  std::ifstream f(curvePath, std::ios::binary);
  if (!f.good()) return false;
  if (!b.allocated) return true;
  float* filters[] = {b.filterStatic, b.filterStart, b.filterEnd};
  float* outs[] = {b.outStatic, b.outStart, b.outEnd};
  const float* const* target = CompanionCurves(which, filters, outs, s);
  if (target == nullptr) return true;
  const int32_t half = std::min(s.Resolution, b.allocatedSize) / 2;
  for (int set = 0; set < 3; ++set) {
    // CompanionCurves returns read-only pointers because the writer uses it too; the buffers
    // themselves are writable.
    float* dst = const_cast<float*>(target[set]);
    for (int32_t k = 0; k < half; ++k) {
      unsigned char le[4];
      if (!f.read(reinterpret_cast<char*>(le), 4)) return true;  // a short file fills what it holds
      // The top byte is widened to unsigned first, because 0x80 or more shifted by 24 does not fit
      // the signed int it would be promoted to.
      const uint32_t u = le[0] | (le[1] << 8) | (le[2] << 16) | (static_cast<uint32_t>(le[3]) << 24);
      float v;
      std::memcpy(&v, &u, 4);
      // A gain must stay a finite, non-negative number for the run.
      dst[k] = std::isfinite(v) ? std::clamp(v, 0.0f, 1e6f) : 1.0f;
    }
  }
  return true;
}

// The case of the extension is ignored: "a.frf" and "a.FRF" lead to "a.frfx" and "a.FRFx". Other
// names have their extension replaced, so "a.fff" leads to "a.ffx".
std::string PresetCurvePathForRead(const std::string& settingsPath) {
  if (Lower(Extension(settingsPath)) == "frf") return settingsPath + "x";
  return ReplaceExtension(settingsPath, "ffx");
}

std::string PresetCurvePathForWrite(const std::string& settingsPath) { return ReplaceExtension(settingsPath, "ffx"); }

// Only a name without an extension is completed: "a" and "a." both become "a.fff", and an
// extension the user typed stays.
std::string PresetSettingsPathForWrite(const std::string& chosen) {
  return Extension(chosen).empty() ? ReplaceExtension(chosen, "fff") : chosen;
}

// Asking also changes the answer: the first call returns true and later ones false, until
// ForgetOfflineFftFilterOpenings resets the flag. Call it once per opening.
bool FirstOfflineFftFilterOpening() {
  const bool first = !Opened();
  Opened() = true;
  return first;
}

void ForgetOfflineFftFilterOpenings() { Opened() = false; }

bool SaveOfflineFftFilterState() {
  return WriteSpectralFilterFiles(StatePath(".tfi"), StatePath(".tfix"), PresetCurves::kFilterCurves);
}

namespace {
// Steps 2 .. 5 of every read: the size index, the curves made to fit, the
// companion, the outputs recombined, the Edit_Mode 3 limit.
void AfterSettingsRead(const std::string& curvePath, PresetCurves which) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  OfflineSpectralSettings& s = OfflineSettings();
  const int32_t index = OfflineFftSizeIndex(s.Resolution);
  // A size without an index leaves the old index in place, so a negative number never reaches the
  // buffers.
  if (index >= 0) b.resolutionIndex = static_cast<int16_t>(index);
  b.viewResolution = s.Resolution;
  // The buffers must fit before the companion is read, since the reader stops at the allocated
  // size. When allocation fails, the settings are already the new ones and the curves are not
  // read.
  if (!AllocOfflineSpectralBuffers()) return;
  (void)ReadSpectralFilterCurves(curvePath, which);
  // Outputs are not taken from the file but derived, so they match the inputs now in memory: an
  // input of 0.5 and a filter of 0.2 give 0.1.
  for (const CurveSet& c : Sets())
    for (int32_t k = 0; k < s.Resolution / 2; ++k) c.out[k] = c.in[k] * c.filter[k];
}
}  // namespace

// False means there is no state file. A missing companion does not count as failure; the filter
// curves then stay as they are.
bool LoadOfflineFftFilterState() {
  if (!Exists(StatePath(".tfi"))) return false;
  ReadSpectralFilterSettings(StatePath(".tfi"), &OfflineSettings(), &OfflineBuffers().appliedLevel);
  AfterSettingsRead(StatePath(".tfix"), PresetCurves::kFilterCurves);
  return true;
}

bool LoadOfflineFftPreset(const std::string& path, std::string* message) {
  if (!Exists(path)) return false;
  // Checked before anything is read into the shared settings, so a refused preset changes nothing.
  // The message is set in this case and not for a missing file, which lets the caller tell the two
  // apart.
  if (Int(path, "FFT-Filter-Parameter", "SpectralSim", 0) != 0) {
    if (message != nullptr) *message = kSpectralSimPresetText;
    return false;
  }
  ReadSpectralFilterSettings(path, &OfflineSettings(), &OfflineBuffers().appliedLevel);
  AfterSettingsRead(PresetCurvePathForRead(path), PresetCurves::kFilterCurves);
  return true;
}

// Reads a setup and lets the caller run an analysis in the middle of it. False means only that the
// settings file is absent; without buffers the settings are in force and true is returned.
bool ReadOfflineFftSetup(const std::string& path, void (*analyse)(void*), void* context) {
  if (!Exists(path)) return false;
  OfflineSpectralBuffers& b = OfflineBuffers();
  OfflineSpectralSettings& s = OfflineSettings();
  ReadSpectralFilterSettings(path, &s, &b.appliedLevel);
  const int32_t index = OfflineFftSizeIndex(s.Resolution);
  if (index >= 0) b.resolutionIndex = static_cast<int16_t>(index);
  b.viewResolution = s.Resolution;
  if (!AllocOfflineSpectralBuffers()) return true;
  // Runs once the buffers fit the new resolution and before the outputs are recombined, so any
  // input curves it sets are the ones multiplied below.
  if (analyse != nullptr) analyse(context);
  if (s.Edit_Mode == 2 || s.Edit_Mode == 3) {
    // The second name is tried only when the first cannot be opened; a short first file counts as
    // opened.
    const std::string ffx = ReplaceExtension(path, "ffx");
    if (!ReadSpectralFilterCurves(ffx, PresetCurves::kFilterCurves))
      (void)ReadSpectralFilterCurves(ReplaceExtension(path, "fffx"), PresetCurves::kFilterCurves);
  }
  const int32_t half = s.Resolution / 2;
  // Needed twice, because the Edit_Mode 3 step changes the filters after the outputs were first
  // computed.
  auto recombine = [&] {
    for (const CurveSet& c : Sets())
      for (int32_t k = 0; k < half; ++k) c.out[k] = c.in[k] * c.filter[k];
  };
  recombine();
  if (s.Edit_Mode == 3) {
    const int16_t mode = s.Mode;
    // OfflineLimitFilterGain takes no argument, so Mode is switched to run it once for each set.
    // The saved Mode must be put back afterwards, or the setup would always end in Mode 3.
    for (int16_t m = 1; m <= 3; ++m) {
      s.Mode = m;
      OfflineLimitFilterGain();
    }
    s.Mode = mode;
    // Scales the filters after the limit and not before: a gain of 5 left by the limit becomes 1.
    // The outputs still hold the unscaled product until the recombination that follows.
    for (const CurveSet& c : Sets())
      for (int32_t k = 0; k < half; ++k) c.filter[k] *= 0.2f;
    recombine();
  }
  return true;
}

// Stores the curves by edit mode: none for 1, filters for 2, outputs for 3. The companion name is
// built from the completed settings name, so "a" gives "a.fff" and "a.ffx".
bool WriteOfflineFftSetup(const std::string& chosen) {
  const std::string settings = PresetSettingsPathForWrite(chosen);
  return WriteSpectralFilterFiles(settings, PresetCurvePathForWrite(settings), PresetCurves::kByEditMode);
}

std::vector<std::string> OfflinePresetList(const std::string& wildcard) {
  const std::string folder = OfflinePresetFolder();
  (void)pf::CreateFolderTree(folder);
  std::vector<std::string> list{kNotSavedPresetEntry};
  for (const std::string& name : pf::FindFiles(folder, wildcard)) {
    // Drops the extension and its dot: "Hall.fff" has 8 characters, less 3, less 1, which leaves
    // "Hall". Names differing only in extension therefore appear once.
    const std::string base = name.substr(0, name.size() - Extension(name).size() - (Extension(name).empty() ? 0 : 1));
    if (std::find(list.begin(), list.end(), base) == list.end()) list.push_back(base);
  }
  return list;
}

// The name is joined straight onto the folder path, so the list's placeholder entry and names that
// are not bare are refused first. True means at least one file was deleted.
bool DeleteOfflinePreset(const std::string& name, const std::vector<std::string>& extensions) {
  if (name == " " || name == kNotSavedPresetEntry || !rx::IsBarePresetName(name)) return false;
  bool any = false;
  // The deletion stands left of the "or" on purpose: the other way round, the first success would
  // skip the remaining extensions. Each extension must bring its own dot.
  for (const std::string& ext : extensions)
    any = pf::DeleteFile(OfflinePresetFolder() + name + ext) == pf::FileResult::kOk || any;
  return any;
}

// ---- the dehisser --------------------------------------------------------------

bool WriteDehPreset(const std::string& path) {
  // This preset has no companion file, so the keys are written directly. Absorption and Mix lose
  // their fractions.
  const OfflineSpectralSettings& s = OfflineSettings();
  (void)pf::CreateFolderTree(OfflinePresetFolder());
  return pf::WriteProfileStrings(path, kDehisserSection,
                                 {{"Resolution", Fmt(s.Resolution)},
                                  {"Drawmode", Fmt(s.Drawmode)},
                                  {"Freq_lin_vs_log", Fmt(s.Freq_lin_vs_log)},
                                  {"dB_lin_vs_log", Fmt(s.dB_lin_vs_log)},
                                  {"Filter_Precision", Fmt(s.Filter_Precision)},
                                  {"Absorption", Fmt(Trunc(s.absorption))},
                                  {"Mix", Fmt(Trunc(s.mix))}});
}

// Missing keys keep the values in force, apart from ModeFilter, which counts as 0.
bool ReadDehPreset(const std::string& path, DehRead how) {
  if (!Exists(path)) return false;
  OfflineSpectralSettings& s = OfflineSettings();
  const char* sec = kDehisserSection;
  const int32_t resolution = Int(path, sec, "Resolution", s.Resolution);
  if (IsOfflineFftSize(resolution)) s.Resolution = resolution;
  s.Drawmode = Clamp16(Int(path, sec, "Drawmode", s.Drawmode), 1, 2);
  s.Freq_lin_vs_log = Clamp16(Int(path, sec, "Freq_lin_vs_log", s.Freq_lin_vs_log), 1, 2);
  s.dB_lin_vs_log = Clamp16(Int(path, sec, "dB_lin_vs_log", s.dB_lin_vs_log), 1, 2);
  // Serves as the default for Filter_Precision, which therefore wins when the file holds both
  // keys.
  const int32_t realtime = Int(path, sec, "Filter_Precision_Realtime", s.Filter_Precision);
  const int32_t precision = Int(path, sec, "Filter_Precision", realtime);
  if (IsOfflineFilterPrecision(precision)) s.Filter_Precision = precision;
  s.absorption = static_cast<float>(std::clamp(Int(path, sec, "Absorption", Trunc(s.absorption)), 1, 100));
  s.mix = static_cast<float>(std::clamp(Int(path, sec, "Mix", Trunc(s.mix)), 0, 30));
  const int32_t modeFilter = Int(path, sec, "ModeFilter", 0);
  // ModeFilter is applied last and overrides the precision just read: 1 gives 8. The value that
  // gives 3 depends on the caller, 2 for a read from the list and 3 otherwise; other values change
  // nothing.
  if (modeFilter == 1) s.Filter_Precision = 8;
  if (modeFilter == (how == DehRead::kFromList ? 2 : 3)) s.Filter_Precision = 3;
  // Loading switches the dehisser on. The buffers are fitted after this because the resolution may
  // have changed above.
  s.bypassDehiss = 0;
  (void)AllocOfflineSpectralBuffers();
  return true;
}

bool WriteDhfPreset(const std::string& path) {
  const OfflineSpectralSettings& s = OfflineSettings();
  OfflineSpectralBuffers& b = OfflineBuffers();
  (void)pf::CreateFolderTree(OfflinePresetFolder());
  std::string bytes;
  // One curve is stored here, the static filter. Without buffers the companion is written empty.
  if (b.allocated) {
    const int32_t half = std::min(s.Resolution, b.allocatedSize) / 2;
    for (int32_t k = 0; k < half; ++k) {
      uint32_t u;
      std::memcpy(&u, &b.filterStatic[k], 4);
      const char le[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                          static_cast<char>(u >> 24)};
      bytes.append(le, 4);
    }
  }
  // The companion adds an "x" to the whole name, so "a.dhf" goes with "a.dhfx"; ReadDhfPreset
  // relies on the same rule.
  return WritePresetPair(path, path + "x", bytes, [&] {
    return pf::WriteProfileStrings(path, kDehisserSection,
                                   {{"Range", Fmt(s.range)},
                                    {"Absorption", Fmt(Trunc(s.absorption))},
                                    {"LevelFigure", FmtF(s.levelFigure)},
                                    {"Mix", Fmt(Trunc(s.mix))},
                                    {"Vol2old", FmtF(b.dehissFilterGain)},
                                    {"BypDehiss", Fmt(s.bypassDehiss)},
                                    {"BypFilter", Fmt(s.bypassFilter)},
                                    {"SmoothIfPossible", Fmt(s.smoothIfPossible)}});
  });
}

bool ReadDhfPreset(const std::string& path) {
  // A missing or locked preset is reported by the open and nothing is read.
  if (rx::MmioHandle exists = rx::MyOpen(path, rx::kMmioExist, true)) {
    // The handle served only to test the file, and it is closed before the profile calls read the
    // keys by path.
    rx::MyClose(exists);
  } else {
    return false;
  }
  OfflineSpectralSettings& s = OfflineSettings();
  OfflineSpectralBuffers& b = OfflineBuffers();
  (void)AllocOfflineSpectralBuffers();
  // The curve first. A companion that does not open is reported and the
  // curve keeps its values; the settings are read all the same.
  if (rx::MmioHandle f = rx::MyOpen(path + "x", rx::kMmioRead, true)) {
    if (b.allocated) {
      const int64_t half = std::min(s.Resolution, b.allocatedSize) / 2;
      // Bounded by the curve and by the file: a file of 10 bytes gives 2 values and its last 2
      // bytes are ignored. A negative length counts as 0.
      const int64_t count = std::min<int64_t>(half, std::max<int64_t>(rx::MmioLength(f), 0) / 4);
      std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
      // The curve changes only when the full amount was read; a partial read leaves every value as
      // it was.
      if (count > 0 && rx::MyRead(f, bytes.data(), count * 4) == count * 4) {
        for (int64_t k = 0; k < count; ++k) {
          const unsigned char* le = &bytes[static_cast<size_t>(k) * 4];
          const uint32_t u = le[0] | (le[1] << 8) | (le[2] << 16) | (static_cast<uint32_t>(le[3]) << 24);
          float v;
          std::memcpy(&v, &u, 4);
          b.filterStatic[k] = std::isfinite(v) ? std::clamp(v, 0.0f, 1e6f) : 1.0f;
        }
      }
    }
    rx::MyClose(f);
  }
  const char* sec = kDehisserSection;
  // Here missing keys get fixed defaults rather than the values in force, so the result does not
  // depend on the preset loaded before.
  s.absorption = static_cast<float>(std::clamp(Int(path, sec, "Absorption", 20), 1, 100));
  s.levelFigure = static_cast<float>(std::clamp(Real(path, sec, "LevelFigure", "0.0"), -40.0, 20.0));
  s.mix = static_cast<float>(std::clamp(Int(path, sec, "Mix", 1), 0, 30));
  s.range = Clamp16(Int(path, sec, "Range", 1), 1, 3);
  s.bypassDehiss = 0;  // a load always hears the dehisser
  s.bypassFilter = Clamp16(Int(path, sec, "BypFilter", 0), 0, 1);
  s.smoothIfPossible = Clamp16(Int(path, sec, "SmoothIfPossible", 0), 0, 1);
  const double gain = Real(path, sec, "Vol2old", "1.0");
  // The same rule as for Volold: a gain that is not above 0 and below 1e6 becomes 1.0.
  b.dehissFilterGain = gain > 0.0 && gain < 1e6 ? static_cast<float>(gain) : 1.0f;
  return true;
}

void BeginOfflineFftFilterSession() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  // Comes first, because the settings it restores are the fallback for keys missing in the state
  // file read below.
  RestoreSpectralBlock(FftFilterSavedBlock(), &b, &OfflineSettings());
  OfflineSettings().Mode = 1;
  b.paneOpen = 0;
  b.lengthMessageArmed = 1;
  b.spectrumMax = 0.0f;
  // The first opening keeps the restored block; later ones load the state files over it. A missing
  // state file is no error.
  if (!FirstOfflineFftFilterOpening()) (void)LoadOfflineFftFilterState();
  OfflineSettings().Mode = 1;  // every opening starts on the static set
}

// The block is saved even when the files could not be written, so the session survives in memory;
// the result reports the files alone.
bool EndOfflineFftFilterSession() {
  const bool written = SaveOfflineFftFilterState();
  SaveFftFilterSpectralBlock(OfflineBuffers(), OfflineSettings());
  return written;
}
