/*
 * Builds and keeps the denoiser's list of noise prints and turns the chosen row into spectra in
 * the effect's buffers 11 and 12. A row draws on one of four sources: the material's print, a user
 * print held in memory, a wave file of the noise-print folder, or a computed built-in table.
 * Taking a print cuts a stretch into a project of its own, has it analysed, copies the resulting
 * spectra into temporary_ and rebuilds the list. Rows are known by their text, so changes to the
 * list read the selected name first and look it up again afterwards.
 */
#include "effects/restoration/noise_prints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/resample/effect_samples.h"
#include "effects/resample/resample_projects.h"
#include "effects/restoration/noise_print_preview.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/restoration_texts.h"
#include "effects/restoration/sample_value_readers.h"
#include "effects/compute/default_noise_prints.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/exporter.h"
#include "engine/playback/play_project.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/project_binding.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
#include "engine/core/failure.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "engine/core/lists.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

// A negative position stands for the range's left edge. Only the start is held inside the range;
// the length may run past the range's right edge up to the end of the material. With 10000 frames,
// range 9000 to 9500, position 9400 and length 4410 the take starts at 9400, has 600 frames and is
// marked clamped.
NoisePrintTake NoisePrintTakeSpan(int64_t position, int64_t rangeLeft, int64_t rangeRight, int64_t materialFrames,
                                  int64_t length) {
  NoisePrintTake t;
  // std::clamp needs its lower bound not above its upper one, so a range with right below left
  // shrinks to its left edge here.
  const int64_t right = std::max(rangeLeft, rangeRight);
  t.start = position < 0 ? rangeLeft : std::clamp(position, rangeLeft, right);
  // The range itself may lie outside the material, so the start is held a second time. A start
  // equal to materialFrames leaves nothing available and gives length 0, which
  // TakeNoisePrintFromMaterial refuses.
  t.start = std::clamp<int64_t>(t.start, 0, std::max<int64_t>(materialFrames, 0));
  const int64_t available = std::max<int64_t>(materialFrames - t.start, 0);
  t.length = std::clamp<int64_t>(length, 0, available);
  t.clamped = t.length < length;
  return t;
}

// `length` counts ten-thousandths of a second: 5000 gives 0.5 s, 22050 frames at 44100. The
// automatic length is 0.25 s, 11025 frames at that rate. A value that is not finite becomes 0 and
// so ends at the lower limit of 0.1 s; the upper limit is 2.5 s.
int64_t NoisePrintLength(float length, bool autoLength, int32_t rate) {
  const double r = rate > 0 ? rate : 44100.0;
  const double seconds = autoLength ? 0.25 : static_cast<double>(length) / 10000.0;
  return static_cast<int64_t>(std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.1, 2.5) * r);
}

namespace {
// Folder part (with its separator), base name and extension of a path;
// either separator counts.
void SplitPath(const std::string& path, std::string* folder, std::string* base, std::string* ext) {
  const size_t slash = path.find_last_of("/\\");
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // The dot is looked for in the file part alone, so a dot in a folder name does not start an
  // extension.
  const size_t dot = file.find_last_of('.');
  *base = dot == std::string::npos ? file : file.substr(0, dot);
  *ext = dot == std::string::npos ? std::string() : file.substr(dot);
}
}  // namespace

// "/a/Hum.wav" at 48000 gives "/a/Resam/Hum#48kHz.wav". The division drops the remainder, so 44100
// and 44000 both give "#44kHz": whoever opens such a file must still compare its rate, as
// OpenSelectedNoiseSample does.
std::string ResampledNoisePrintPath(const std::string& samplePath, int32_t sampleRate) {
  if (sampleRate < 1 || samplePath.empty()) return {};
  std::string folder, base, ext;
  SplitPath(samplePath, &folder, &base, &ext);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "#%02dkHz", sampleRate / 1000);
  return folder + "Resam/" + base + suffix + ext;
}

// Undoes the suffix of ResampledNoisePrintPath: "Hum#48kHz.wav" is listed as "Hum". The cut is at
// the first '#', so a name with a '#' of its own is shortened there too.
std::string NoisePrintListName(const std::string& fileName) {
  std::string folder, base, ext;
  SplitPath(fileName, &folder, &base, &ext);
  const size_t hash = base.find('#');
  return hash == std::string::npos ? base : base.substr(0, hash);
}

// Folder and extension are dropped, so the result names a file and cannot lead to another folder.
// "Hum.wav" gives "Hum_User", and "Hum_User2" stays as it is. A name without a base gives just
// "_User", which both storing methods refuse.
std::string UserNoisePrintBaseName(const std::string& name) {
  std::string folder, base, ext;
  SplitPath(name, &folder, &base, &ext);
  if (base.find("_User") == std::string::npos) base += "_User";
  return base;
}

// Answers 1 when stored, 0 for an unusable name or a failed write, and -1 when the file exists and
// may not be replaced.
int StoreUserNoisePrintFile(const std::string& folder, const std::string& name, std::string_view bytes,
                            bool overwrite, std::string* storedPath) {
  if (name.empty()) return 0;
  const std::string base = UserNoisePrintBaseName(name);
  if (base == "_User") return 0;
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += base + ".wav";
  // Set before the test for an existing file, so that a caller who gets -1 can name the file when
  // asking about replacing it.
  if (storedPath != nullptr) *storedPath = path;
  if (rx::platform::FileExists(path) && !overwrite) return -1;
  // Written whole beside the old file and renamed over it: the old print is
  // never gone before the new one is complete.
  return rx::platform::WriteFileAtomically(path, bytes) == rx::platform::FileResult::kOk ? 1 : 0;
}

// Maps the built-in table, laid out for 44100 Hz and 50 Hz mains, onto the bins of another frame
// length, rate or mains frequency. A mains value other than 60 counts as 50. Without a usable
// frame length or rate the target is taken to have the table's own layout.
void FillBuiltInNoisePrint(float* target, int32_t bins, int32_t fftLength, int32_t rate, int32_t mains) {
  if (target == nullptr || bins < 1) return;
  constexpr int32_t kTableFrame = 2 * kDefaultSpectrumBins, kTableRate = 44100, kTableMains = 50;
  float table[kDefaultSpectrumBins];
  FillDefaultNoiseSpectrum(table);
  if (fftLength < 2 || rate < 1) {
    fftLength = kTableFrame;
    rate = kTableRate;
  }
  if (mains != 60) mains = kTableMains;
  // Table bins per target bin.
  const double step = static_cast<double>(rate) * kTableFrame * kTableMains /
                      (static_cast<double>(fftLength) * kTableRate * mains);
  // The comparison is exact on purpose: with the table's own layout both products are the same
  // whole number, and their quotient is exactly 1. With 60 Hz mains and otherwise the same layout
  // the step is 50/60, so target bin 6 reads table bin 5 and each hum line lands a fifth higher.
  if (step == 1.0) {
    // A target longer than the table keeps zeros past the table's end.
    std::fill(target, target + bins, 0.0f);
    std::copy(table, table + std::min(bins, kDefaultSpectrumBins), target);
    return;
  }
  // The last value is the table's Nyquist bin, not a level to hold.
  constexpr int32_t kTop = kDefaultSpectrumBins - 1;
  // The mean of the table's upper half, without the last bin, stands in for frequencies above the
  // table's reach, as at rates over 44100.
  double sum = 0.0;
  for (int32_t i = kTop / 2; i < kTop; ++i) sum += table[i];
  const float beyond = static_cast<float>(sum / (kTop - kTop / 2));
  for (int32_t k = 0; k < bins; ++k) {
    const double at = k * step;
    // Keeps the reads below inside the table: at most i is kTop - 1, and then f is 0, so the
    // Nyquist value at i + 1 carries no weight.
    if (at > kTop - 1) {
      target[k] = beyond;
    } else if (step <= 1.0) {
      // The target's bins lie as close as the table's or closer, so a value between two table bins
      // is interpolated. At 2.25 it is three quarters of bin 2 and one quarter of bin 3.
      const int32_t i = static_cast<int32_t>(at);
      const float f = static_cast<float>(at - i);
      target[k] = table[i] + f * (table[i + 1] - table[i]);
    } else {
      // A line leaks into the bins beside its own: the loudest value up to
      // the neighbouring bins' frequencies.
      const int32_t from = std::max(0, static_cast<int32_t>(std::ceil(at - step)));
      const int32_t to = std::min(kTop - 1, static_cast<int32_t>(std::floor(at + step)));
      float loudest = table[std::min(kTop - 1, static_cast<int32_t>(std::lround(at)))];
      for (int32_t i = from; i <= to; ++i) loudest = std::max(loudest, table[i]);
      target[k] = loudest;
    }
  }
}

namespace {
// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which plain char can hold for bytes above 127.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Both names mean the one print of the material, so the code tests for either instead of comparing
// with a single name.
bool IsTemporaryPrintName(const std::string& n) { return n == "NoisePrint" || n == "NoisePrint*"; }

// The frames of a project's samples as interleaved floats of full scale 1.0
// (one sample of both channels, or one sample per channel), at most
// `most` frames; false when a sample cannot be read.
bool ReadProjectFrames(ProjektInfo* p, int64_t most, std::vector<float>* out, int32_t* channelsOut) {
  // After a failure *channelsOut is 0, but *out may already have been sized and partly filled;
  // callers must go by the return value.
  out->clear();
  *channelsOut = 0;
  rx::SampleInfo* first = rx::GetProjektSample(p, 0);
  if (first == nullptr) return false;
  const int64_t frames = std::min(p->pi_Length, most);
  if (frames < 1) return false;
  // Two layouts occur: one sample that holds both channels interleaved, or one mono sample per
  // channel. The first needs frames * 2 values in a single read.
  if (first->si_Channels >= 2) {
    out->assign(static_cast<size_t>(frames * 2), 0.0f);
    if (!ReadSampleValues16(first, 0, static_cast<int32_t>(frames * 2), 1, out->data())) return false;
    // The values arrive on the 16-bit scale; dividing by 32768 brings 16384 to 0.5.
    for (float& v : *out) v *= 1.0f / 32768.0f;
    *channelsOut = 2;
    return true;
  }
  // A first sample of one channel does not yet mean mono: a second sample makes the project
  // stereo. Value i of channel c then goes to place i * channels + c.
  const int32_t channels = rx::GetProjektSample(p, 1) != nullptr ? 2 : 1;
  std::vector<float> one(static_cast<size_t>(frames));
  out->assign(static_cast<size_t>(frames * channels), 0.0f);
  for (int32_t c = 0; c < channels; ++c) {
    if (!ReadSampleValues16(rx::GetProjektSample(p, c), 0, static_cast<int32_t>(frames), 1, one.data())) return false;
    for (int64_t i = 0; i < frames; ++i)
      (*out)[static_cast<size_t>(i * channels + c)] = one[static_cast<size_t>(i)] / 32768.0f;
  }
  *channelsOut = channels;
  return true;
}
}  // namespace

const char* const kNoisePrintGoneText = "Noise print file not found, please create a new noise print.";

ProjektInfo* FindNoiseSampleProjekt() {
  if (rx::SysBase == nullptr) return nullptr;
  for (ProjektInfo* q = rx::ListFirstAs<ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q))
    if (q->pi_Kind == rx::kProjektWave && SameTextIgnoringCase(q->pi_Name, "NoiseSample")) return q;
  return nullptr;
}

// The source tag tells a print that was cut here ("NoisePrint") from a "NoiseSample" project of
// the user's ("NoisePrint*"). Without a project the plain name is used.
const char* MaterialNoisePrintEntryName(const ProjektInfo* noiseSample) {
  return noiseSample != nullptr && std::strcmp(noiseSample->pi_SourceTag, kNoisePrintSourceTag) != 0 ? "NoisePrint*"
                                                                                                      : "NoisePrint";
}

// The index must be an existing row; callers pass indices below Count(), or a found row or
// selection that they have tested for being negative.
std::string CDSP1::Entry(int32_t i) const {
  char text[256];
  noisePrintList_.GetLBText(kNoisePrintListId, i, text, sizeof text);
  return text;
}

int32_t CDSP1::Selection() const { return noisePrintList_.GetCurSel(kNoisePrintListId); }

// The pointer leads into temporary_ or users_ and holds only until these change, so it must not be
// kept across AddUserNoisePrint or a new take.
const CDSP1::Entry_* CDSP1::PrintOf(const std::string& name) const {
  if (IsTemporaryPrintName(name)) return hasTemporary_ ? &temporary_ : nullptr;
  for (const Entry_& u : users_)
    if (u.name == name) return &u;
  return nullptr;
}

// Sets the order of the sources: a print held in memory goes before a file of the same name. A
// user print stored in this session is therefore applied from its kept spectra even though its
// wave file lies in the folder.
std::string CDSP1::FileOf(const std::string& name) const {
  // The material's entry always stands for the material's print.
  if (IsTemporaryPrintName(name) || PrintOf(name) != nullptr) return {};
  const auto it = files_.find(name);
  return it != files_.end() ? it->second : std::string();
}

// Tries the exact name, then for the material's print its other name, then the top row. A choice
// of "NoisePrint*" thus survives the row being renamed to "NoisePrint". An empty name goes
// straight to the top.
void CDSP1::Reselect(const std::string& name) {
  int32_t at = name.empty() ? -1 : noisePrintList_.FindStringExact(kNoisePrintListId, -1, name.c_str());
  for (int32_t i = 0; at < 0 && IsTemporaryPrintName(name) && i < Count(); ++i)
    if (IsTemporaryPrintName(Entry(i))) at = i;
  // An entry gone takes the selection to the top, never past the end.
  if (!Select(at < 0 ? 0 : at)) rememberedIndex_ = 0;
}

// A built-in name counts as built-in only while neither a user print nor a wave file has taken it
// over.
bool CDSP1::SelectionIsBuiltIn() const {
  const int32_t at = Selection();
  if (at < 0) return false;
  const std::string name = Entry(at);
  return PrintOf(name) == nullptr && FileOf(name).empty() && !IsTemporaryPrintName(name);
}

// The order of the tests matters: the serial is read from the project only after IsValidPhysicalPI
// has accepted the pointer. The serial then tells the held project from a later one at the same
// address.
ProjektInfo* CDSP1::LivePrintProject() const {
  // The user's "NoiseSample" project may be closed at any time.
  return noisePrintProject_ != nullptr && rx::IsValidPhysicalPI(noisePrintProject_) &&
                 noisePrintProject_->pi_Serial == printSerial_
             ? noisePrintProject_
             : nullptr;
}

// Closes nothing: the callers have closed the former print project or found it gone before they
// hold a new one. `owned` marks a project cut here, as against one of the user's or one loaded
// from a file; StoreUserNoisePrint picks its folder by it.
void CDSP1::HoldPrintProject(ProjektInfo* p, bool owned) {
  noisePrintProject_ = p;
  printSerial_ = p != nullptr ? p->pi_Serial : 0;
  ownsPrintProject_ = p != nullptr && owned;
}

// Brings the material's row in line with what exists: it is shown while a print is held or a
// "NoiseSample" project is open, and removed otherwise. Without `name` the row's text comes from
// that project.
void CDSP1::ShowNoisePrintEntry(const char* name) {
  ProjektInfo* sample = FindNoiseSampleProjekt();
  // Read before the row is deleted, since the delete and the insert below both shift the rows.
  const std::string selected = Selection() >= 0 ? Entry(Selection()) : std::string();
  std::string listed;
  for (int32_t i = 0; listed.empty() && i < Count(); ++i)
    if (IsTemporaryPrintName(Entry(i))) listed = Entry(i);
  const bool wanted = hasTemporary_ || sample != nullptr;
  if (!wanted && listed.empty()) return;
  // The row is removed and inserted again at the top even when it was listed, which is how it
  // changes between its two names.
  if (!listed.empty()) noisePrintList_.DeleteString(kNoisePrintListId, listed.c_str());
  if (wanted)
    noisePrintList_.InsertString(kNoisePrintListId, 0, name != nullptr ? name : MaterialNoisePrintEntryName(sample));
  Reselect(selected);
}

const char* const kDamagedNoisePrintFileText =
    "The noise print cannot be used: its sample file holds no usable noise (it is empty or holds damaged "
    "samples, not a number or infinite). Choose another noise print or take a new one.";

// The order of the steps gives the order of the rows: material, user prints, built-in names, then
// files. The folder is scanned last because the scan ties a file to a row of the same name that is
// already there.
void CDSP1::BuildNoisePrintList(const std::string& current) {
  noisePrintList_.ResetContent();
  files_.clear();
  rememberedIndex_ = 0;
  ShowNoisePrintEntry();
  for (const Entry_& u : users_) noisePrintList_.AddString(kNoisePrintListId, u.name.c_str());
  // The count must not exceed the entries of BuiltInNoisePrintNames, or the loop reads past its
  // end.
  for (int32_t row = 0; row < 15; ++row) noisePrintList_.AddString(kNoisePrintListId, BuiltInNoisePrintNames[row]);
  const bool haveDefault = ScanNoisePrintFolder();
  // "Default" stays the user's choice only while its sample is there.
  const std::string want =
      current.empty() || (current == "Default" && !haveDefault) ? DefaultNoisePrintName() : current;
  Reselect(want);
}

// Adds the text if it is not listed yet and makes it the choice. False when it is not in the list
// afterwards, as with "NoisePrintSampleTemp", which is not inserted here.
bool CDSP1::AddListEntry(const std::string& text) {
  const std::string selected = Selection() >= 0 ? Entry(Selection()) : std::string();
  // The material's print is listed under one name at a time.
  if (IsTemporaryPrintName(text)) {
    const char* other = text == "NoisePrint" ? "NoisePrint*" : "NoisePrint";
    for (int32_t i = 0; i < Count(); ++i)
      if (Entry(i) == other) {
        // Deleting moves the rows behind it up, so the loop ends here and does not go on with
        // stale indices.
        noisePrintList_.DeleteString(kNoisePrintListId, other);
        break;
      }
  }
  if (noisePrintList_.FindStringExact(kNoisePrintListId, -1, text.c_str()) < 0 && text != "NoisePrintSampleTemp") {
    int32_t at = -1;
    if (IsTemporaryPrintName(text)) {
      // The material's row comes first and a user print directly after it, or at the top when the
      // material has no row.
      at = 0;
    } else if (text.find("_User") != std::string::npos) {
      at = 0;
      for (int32_t i = 0; i < Count(); ++i)
        if (IsTemporaryPrintName(Entry(i))) {
          at = i + 1;
          break;
        }
    }
    noisePrintList_.InsertString(kNoisePrintListId, at, text.c_str());
  }
  // The selection stays on its entry wherever the list moved it.
  if (!selected.empty()) Reselect(selected);
  // Comes after the reselect above: if the text is not listed, the former choice stays in force.
  return SelectListEntry(text);
}

// Takes away the row and its file entry; spectra held in users_ are not touched. False when the
// text is not listed.
bool CDSP1::RemoveListEntry(const std::string& text) {
  const int32_t index = noisePrintList_.DeleteString(kNoisePrintListId, text.c_str());
  if (index < 0) return false;
  files_.erase(text);
  // With row 5 chosen, removing row 5 sends the choice to the top, removing row 2 makes it row 4,
  // and removing row 8 changes nothing.
  if (index == rememberedIndex_) {
    rememberedIndex_ = 0;
    noisePrintList_.SetCurSel(kNoisePrintListId, 0);
  } else if (index < rememberedIndex_) {
    // The chosen print moved up one; it stays chosen.
    (void)Select(rememberedIndex_ - 1);
  }
  return true;
}

bool CDSP1::SelectListEntry(const std::string& text) {
  const int32_t at = noisePrintList_.FindStringExact(kNoisePrintListId, -1, text.c_str());
  return at >= 0 && Select(at);
}

// Looks at the folder itself and not at the list. The name is compared with case, the extension
// without.
bool CDSP1::NoisePrintFileExists(const std::string& name) {
  const std::string folder = rx::NoisePrintSampleFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // An error while looking at one entry only skips it, because the increment sets `ec` anew before
  // the loop tests it. An error in opening or advancing the iterator ends the loop.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (it->is_regular_file(ec) && rx::GetLowerPathExtension(path.string()) == ".wav" && path.stem().string() == name)
      return true;
  }
  return false;
}

// Adds the folder's wave files to the list as it stands and records their paths in files_. Answers
// whether a "Default" sample is among them. It can be repeated: names already listed get no second
// row.
bool CDSP1::ScanNoisePrintFolder() {
  const std::string folder = rx::NoisePrintSampleFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string selected = Selection() >= 0 ? Entry(Selection()) : std::string();
  // Ends up behind the last row of the material or a user print, so that user files found by the
  // scan join that group ahead of the built-in names.
  int32_t insertAt = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const std::string name = Entry(i);
    if (IsTemporaryPrintName(name) || name.find("_User") != std::string::npos) insertAt = i + 1;
  }
  bool haveDefault = false;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::filesystem::path& path = it->path();
    if (rx::GetLowerPathExtension(path.string()) != ".wav") continue;
    const std::string base = path.stem().string();
    if (base == "Default") haveDefault = true;
    // The working files of a take are no prints to choose. "Default" is noted before this line but
    // still listed like other files.
    if (base == "NoisePrintSampleTemp" || base == "SoundCloneSampleTemp" || base.empty()) continue;
    const bool user = base.find("_User") != std::string::npos;
    const int32_t listed = noisePrintList_.FindStringExact(kNoisePrintListId, -1, base.c_str());
    if (listed >= 0) {
      // A built-in name of a file: the file's own noise serves it.
      const std::string name = Entry(listed);
      // The row's own text is the key, since FileOf looks files up by it. A row that has a file
      // already keeps it, and the material's row or a print in memory is not given one.
      if (!IsTemporaryPrintName(name) && PrintOf(name) == nullptr && FileOf(name).empty()) files_[name] = path.string();
      if (user && listed >= insertAt) insertAt = listed + 1;
      continue;
    }
    files_[base] = path.string();
    if (user) {
      noisePrintList_.InsertString(kNoisePrintListId, insertAt, base.c_str());
      // Counting up keeps user files in the order in which the folder gave them.
      ++insertAt;
    } else {
      noisePrintList_.AddString(kNoisePrintListId, base.c_str());
    }
  }
  // A sample put before the chosen entry does not change the choice.
  if (!selected.empty()) Reselect(selected);
  return haveDefault;
}

std::string CDSP1::SelectedNoiseSampleFile() const {
  return Selection() >= 0 ? FileOf(Entry(Selection())) : std::string();
}

// Gives the chosen file's project at the effect's sample rate, converted if need be. Null when the
// row has no file, or when loading or converting fails; noiseSampleProject_ then keeps its value.
ProjektInfo* CDSP1::OpenSelectedNoiseSample() {
  const std::string file = SelectedNoiseSampleFile();
  if (file.empty() || engine_ == nullptr || engine_->Bridge() == nullptr) return nullptr;
  ProjektInfo* p = LoadEffectSampleFile(file, nullptr, true, 0, 0);
  if (p == nullptr) return nullptr;
  const int32_t rate = engine_->Bridge()->GetSampleRate();
  // An unknown effect rate (0 or less) leaves the sample at its own rate.
  if (rate > 0 && rate != rx::GetProjectSampleRate(p)) {
    // The copy at the effect's rate is made once and found again, open or
    // on disk.
    ProjektInfo* copy = nullptr;
    // Two places are tried because the opened project's folder and name may differ from those of
    // the file's path. The rate is compared as well, since the file name holds whole kHz only.
    for (const std::string& at :
         {rx::JoinPath(p->pi_Folder, "Resam/" + ResampledCopyName(p, rate)), ResampledNoisePrintPath(file, rate)}) {
      copy = LoadEffectSampleFile(at, nullptr, false, 0, 0);
      if (copy != nullptr && rx::GetProjectSampleRate(copy) == rate) break;
      copy = nullptr;
    }
    if (copy == nullptr) copy = MakeResampledCopy(p, rate);
    if (copy == nullptr) return nullptr;
    p = copy;
  }
  noiseSampleProject_ = p;
  return p;
}

// Reads the settings file beside a sample: "Hum.wav" has "Hum.nsa". Without such a file the
// denoiser's parameters stay as they are.
void CDSP1::ApplyNoiseSampleAdditions(const std::string& sampleFile) {
  std::string nsa = sampleFile;
  const size_t dot = nsa.find_last_of('.');
  // The last dot counts as the start of an extension only when no separator follows it; "/a.b/Hum"
  // becomes "/a.b/Hum.nsa" and not "/a.nsa".
  if (dot != std::string::npos && nsa.find_first_of("/\\", dot) == std::string::npos) nsa.resize(dot);
  nsa += ".nsa";
  if (!rx::platform::FileExists(nsa)) return;
  // Values from outside: held to each parameter's range by the setter.
  static constexpr struct {
    const char* key;
    int32_t parameter;
  } kAdditions[] = {{"NoiseLevel", 0},
                    {"NoiseReduction", 1},
                    {"HumNoiseRatio", 28},
                    {"CamcorderNoiseFlag", 26},
                    {"LanguageOptimizedFlag", 27}};
  // The pointers are not tested here. Both callers have found the engine and its bridge before,
  // PlayCurrentNoisePrint through OpenSelectedNoiseSample.
  CDSPParamBridge& b = *engine_->Bridge();
  // A key that is not in the file reads as 0 and is set too, so one sample's values do not linger
  // under the next.
  for (const auto& a : kAdditions)
    b.SetDenoiserParameterById(a.parameter,
                               static_cast<float>(rx::platform::GetProfileInt(nsa, "NoiseSampleAdditions", a.key, 0)));
}

// Works like a transaction: buffers 11 to 13 are copied, the sample is analysed, and the copies go
// back if the samples or the resulting spectra are not usable. The additions are applied only
// after success.
bool CDSP1::ApplyNoiseSampleFile(const std::string& file) {
  CDSPParamBridge& b = *engine_->Bridge();
  ProjektInfo* p = OpenSelectedNoiseSample();
  if (p == nullptr) return false;
  // Damaged values would make every output noise of their own: refused
  // before the spectra are touched.
  std::vector<float> frames;
  int32_t channels = 0;
  const bool read = ReadProjectFrames(p, CDSPEngine::kMostAnalysedFrames + 1, &frames, &channels);
  const bool finite = read && std::all_of(frames.begin(), frames.end(), [](float v) { return std::isfinite(v); });
  const int32_t n = engine_->FFTLength();
  const int32_t half = n / 2;
  std::vector<float> before[3];
  for (int32_t id = 11; id <= 13; ++id) {
    int32_t count = 0;
    // A buffer that is missing or too short leaves its copy empty, and the restore below then
    // passes over it.
    if (const float* f = b.GetBuffer(id, n + 2, &count); f != nullptr && count >= half)
      before[id - 11].assign(f, f + half);
  }
  bool analysed = false;
  if (finite) {
    Analysis().listChoice = Analysis().listChoiceAtRun = Selection();
    // Whatever was applied since the last analysis, the sample's own
    // spectra are what the entry stands for.
    const int32_t forced = ProcessState().forceAnalysis;
    // Forced for this one run and put back after it, so later analyses follow the setting they
    // had.
    ProcessState().forceAnalysis = 1;
    analysed = AnalyseNoiseProject(p);
    ProcessState().forceAnalysis = forced;
    for (int32_t id = 11; analysed && id <= 12; ++id) {
      int32_t count = 0;
      const float* f = b.GetBuffer(id, n + 2, &count);
      // Finite samples alone do not settle it: the spectra in buffers 11 and 12 must be finite as
      // well before the print counts as applied.
      analysed = f != nullptr && count >= half && std::all_of(f, f + half, [](float v) { return std::isfinite(v); });
    }
  }
  if (!analysed) {
    for (int32_t id = 11; id <= 13; ++id) {
      int32_t count = 0;
      float* f = b.GetBuffer(id, n + 2, &count);
      if (f != nullptr && !before[id - 11].empty()) std::copy(before[id - 11].begin(), before[id - 11].end(), f);
    }
    // Comes after the copies are back, so that the refresh works from the former spectra.
    RefreshNoiseCurve();
    rx::ShowMessageText(kDamagedNoisePrintFileText, rx::mb::kIconWarning);
    return false;
  }
  ApplyNoiseSampleAdditions(file);
  return true;
}

// Only prints with samples behind them can be heard: the material's from samples_, a file's from
// its project. Built-in tables and user prints in memory have spectra alone and answer 0.
int CDSP1::PlayCurrentNoisePrint() {
  if (Selection() < 0) return 0;
  const std::string name = Entry(Selection());
  if (IsTemporaryPrintName(name)) {
    // Adopted spectra have hasTemporary_ set but no samples, so both are tested.
    if (!hasTemporary_ || samples_.empty()) return 0;
    const int32_t rate = engine_ != nullptr && engine_->Bridge() != nullptr ? engine_->Bridge()->GetSampleRate() : 0;
    return PlayNoisePrintPreview(samples_.data(), static_cast<int64_t>(samples_.size()) / std::max(sampleChannels_, 1),
                                 sampleChannels_, rate > 0 ? rate : 44100);
  }
  const std::string file = FileOf(name);
  if (file.empty()) return 0;
  ProjektInfo* p = OpenSelectedNoiseSample();
  if (p == nullptr) return 0;
  // Listening takes over the sample's settings too, so what plays and the parameters in force
  // belong together.
  ApplyNoiseSampleAdditions(file);
  std::vector<float> frames;
  int32_t channels = 0;
  if (!ReadProjectFrames(p, kMostSampleFrames, &frames, &channels)) return 0;
  return PlayNoisePrintPreview(frames.data(), static_cast<int64_t>(frames.size()) / channels, channels,
                               rx::GetProjectSampleRate(p));
}

// Plays the held print project itself, not a copy of its samples. If the project has been closed
// meanwhile, the effect rack is refreshed instead and the answer is 0.
int CDSP1::PlayTakenNoisePrint() {
  if (ProjektInfo* p = LivePrintProject()) return rx::StartEffectPreviewPlay(p, false);
  if (const auto refresh = GetDenoiserCompanionHooks().refreshEffectRack) refresh();
  return 0;
}

// rememberedIndex_ changes only when the list accepts the row, which keeps the two in step.
bool CDSP1::Select(int32_t position) {
  if (noisePrintList_.SetCurSel(kNoisePrintListId, position) < 0) return false;
  rememberedIndex_ = position;
  return true;
}

// Puts the chosen row's spectra into buffers 11 and 12. Files come first, which is no conflict:
// FileOf is empty for the material's print and for prints in memory. What remains is a user print
// or a built-in table.
bool CDSP1::ApplySelectedNoisePrint() {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || Selection() < 0) return false;
  const std::string name = Entry(Selection());
  if (const std::string file = FileOf(name); !file.empty()) {
    const bool applied = ApplyNoiseSampleFile(file);
    // A "NoiseSample" project opened meanwhile shows up as the material's
    // entry.
    ShowNoisePrintEntry();
    return applied;
  }
  if (IsTemporaryPrintName(name)) return ApplyMaterialPrint(name == "NoisePrint*");
  const Entry_* user = PrintOf(name);
  CDSPParamBridge& b = *engine_->Bridge();
  for (int32_t c = 0; c < 2; ++c) {
    int32_t count = 0;
    float* target = b.GetBuffer(11 + c, std::max(kDefaultSpectrumBins, engine_->FFTLength() / 2), &count);
    if (target == nullptr) return false;
    // The whole buffer is cleared first, since the print may have fewer bins than the buffer and
    // old values would stay behind it.
    std::fill(target, target + count, 0.0f);
    if (user == nullptr || user->print[c].empty()) {
      const int32_t n = engine_->FFTLength();
      // The mains frequency is read from the row's name: one with "60Hz" in it gets the table
      // stretched to 60 Hz, others keep 50.
      FillBuiltInNoisePrint(target, std::min(count, n / 2), n, b.GetSampleRate(),
                            name.find("60Hz") != std::string::npos ? 60 : 50);
    } else {
      const std::vector<float>& print = user->print[c];
      std::copy(print.begin(), print.begin() + std::min<size_t>(print.size(), static_cast<size_t>(count)), target);
    }
  }
  return true;
}

// Three ways lead to the spectra. An open "NoiseSample" project that fits the row is analysed;
// otherwise kept spectra are copied if they were made at this frame length (their size is half +
// 2, so 4098 at a frame of 8192); otherwise the print is estimated again from its samples.
bool CDSP1::ApplyMaterialPrint(bool usersSample) {
  CDSPParamBridge& b = *engine_->Bridge();
  const int32_t n = engine_->FFTLength();
  const int32_t half = n / 2;
  // "NoisePrint*" is the user's noise sample; "NoisePrint" the denoiser's
  // own print, which an open "NoiseSample" is only when it was cut here.
  ProjektInfo* source = FindNoiseSampleProjekt();
  if (source != nullptr && !usersSample && std::strcmp(source->pi_SourceTag, kNoisePrintSourceTag) != 0)
    source = nullptr;
  if (source != nullptr) {
    // The user's noise sample is the print: estimated now, whatever the
    // last analysis was made with (its samples may have been edited).
    if (source != LivePrintProject()) {
      // Closed before the new source is held, as HoldPrintProject would merely overwrite the
      // pointer. The user's project is held as not owned.
      CloseNoisePrintProject();
      HoldPrintProject(source, false);
    }
  } else if (hasTemporary_ && temporary_.print[0].size() == static_cast<size_t>(half) + 2) {
    // The taken print's spectra fit the engine's frame.
    for (int32_t c = 0; c < 2; ++c) {
      int32_t count = 0;
      float* target = b.GetBuffer(11 + c, half, &count);
      if (target == nullptr || count < half) return false;
      std::copy(temporary_.print[c].begin(), temporary_.print[c].begin() + half, target);
    }
    // May become null: spectra can outlive the project they came from.
    noiseSampleProject_ = LivePrintProject();
    return true;
  } else {
    // Made at another frame: estimated again from its samples, the project
    // or else the temporary sample the take left in the folder.
    source = LivePrintProject();
    // A live project is preferred; the file is loaded only when there is none, and the user is
    // told when that fails too.
    if (source == nullptr) {
      const std::string temp = rx::JoinPath(rx::NoisePrintSampleFolder(), "NoisePrintSampleTemp.wav");
      if (rx::platform::FileExists(temp)) source = LoadEffectSampleFile(temp, nullptr, false, 0, 0);
      if (source == nullptr) {
        rx::ShowMessageText(RestorationText(40419, kNoisePrintGoneText).c_str(), rx::mb::kIconInformation);
        return false;
      }
      HoldPrintProject(source, false);
    }
  }
  const int32_t forced = ProcessState().forceAnalysis;
  ProcessState().forceAnalysis = 1;
  BackupNoiseSpectra(source);
  ProcessState().forceAnalysis = forced;
  // Copies buffers 11 and 12 as the analysis above left them, so nothing may write to these
  // buffers in between.
  KeepTakenSpectra(source);
  ShowNoisePrintEntry();
  noiseSampleProject_ = source;
  RestoreNoiseSpectra();
  return true;
}

// Estimates a print from interleaved samples without a project. Mono input fills both channels of
// the print from its one channel. It does not write the effect's buffers; ApplySelectedNoisePrint
// does that.
bool CDSP1::TakeNoisePrintFromSamples(const float* samples, int64_t frames, int32_t channels) {
  if (engine_ == nullptr || samples == nullptr || channels < 1 || channels > 2) return false;
  const int32_t half = engine_->FFTLength() / 2;
  // A long print is estimated from its first 20000 frames: the noise is
  // steady, and a whole minute of it would only make the user wait.
  const int64_t analysed = CDSPEngine::AnalysedPrintFrames(frames);
  // Built in a local entry first: if the estimate fails for the second channel, the former print
  // is still whole.
  Entry_ taken{"NoisePrint", {}};
  for (int32_t c = 0; c < 2; ++c) {
    taken.print[c].assign(static_cast<size_t>(half) + 2, 0.0f);
    const int32_t source = std::min(c, channels - 1);
    if (!engine_->EstimateNoisePrint(samples + source, analysed, channels, taken.print[c].data())) return false;
  }
  temporary_ = std::move(taken);
  hasTemporary_ = true;
  // The samples kept for listening have a limit of their own and may be longer than the part that
  // was analysed.
  const int64_t kept = std::min(frames, kMostSampleFrames);
  samples_.assign(samples, samples + kept * channels);
  sampleChannels_ = channels;
  BuildNoisePrintList("NoisePrint");
  return true;
}

// Takes finished spectra as the material's print. Bins past half the frame are dropped and missing
// ones are 0: with a half of 1024, 1025 bins give 1024 values and 513 bins leave the rest at 0.
bool CDSP1::AdoptNoisePrintSpectra(const float* first, const float* second, int32_t bins) {
  if (engine_ == nullptr || first == nullptr || second == nullptr || bins < 1) return false;
  const int32_t half = engine_->FFTLength() / 2;
  // Also closes a held print project, which would not belong to the new spectra.
  DropNoisePrint();
  Entry_ adopted{"NoisePrint", {}};
  for (int32_t c = 0; c < 2; ++c) {
    const float* from = c == 0 ? first : second;
    adopted.print[c].assign(static_cast<size_t>(half) + 2, 0.0f);
    std::copy(from, from + std::min(bins, half), adopted.print[c].begin());
  }
  temporary_ = std::move(adopted);
  hasTemporary_ = true;
  // No samples lie behind these spectra: nothing to listen to.
  samples_.clear();
  sampleChannels_ = 0;
  BuildNoisePrintList("NoisePrint");
  return true;
}

// Copies the material's print under a user name in memory. Answers 1 when kept, 0 without a print
// or name, and -1 when the name is taken and `overwrite` is not set.
int CDSP1::AddUserNoisePrint(const char* name, bool overwrite) {
  if (!hasTemporary_ || name == nullptr || name[0] == '\0') return 0;
  std::string n = name;
  if (n.find("_User") == std::string::npos) n += "_User";
  for (Entry_& u : users_) {
    if (u.name != n) continue;
    if (!overwrite) return -1;
    // The row exists already, so the list is not rebuilt and the selection stays; a new name below
    // rebuilds the list and becomes the choice.
    u.print[0] = temporary_.print[0];
    u.print[1] = temporary_.print[1];
    return 1;
  }
  users_.push_back(Entry_{n, {temporary_.print[0], temporary_.print[1]}});
  BuildNoisePrintList(n);
  return 1;
}

// Project and kept spectra are dropped separately, as either can exist without the other.
void CDSP1::DropNoisePrint() {
  if (LivePrintProject() != nullptr) {
    // The playback must not run the denoiser on a print being closed.
    if (rx::GetPlaybackProject() != project_) rx::StopPlaybackUnits(1);
    CloseNoisePrintProject();
  }
  if (!hasTemporary_) return;
  // Must be cleared before the list is rebuilt, because ShowNoisePrintEntry shows the material's
  // row while this flag is set.
  hasTemporary_ = false;
  temporary_ = Entry_{};
  samples_ = {};
  sampleChannels_ = 0;
  const std::string current = Selection() >= 0 ? Entry(Selection()) : std::string();
  // A choice of the dropped "NoisePrint" passes on an empty name and so falls to the default
  // print. Other choices are kept by name.
  BuildNoisePrintList(current == "NoisePrint" ? std::string() : current);
}


void CDSP1::KeepTakenSpectra(ProjektInfo* p) {
  // The list's "NoisePrint" entry carries the spectra the analysis left in
  // the effect's buffers, and the samples for listening to it.
  CDSPParamBridge& b = *engine_->Bridge();
  const int32_t half = engine_->FFTLength() / 2;
  Entry_ taken{"NoisePrint", {}};
  for (int32_t c = 0; c < 2; ++c) {
    int32_t count = 0;
    const float* spectrum = b.GetBuffer(11 + c, half, &count);
    // Filled with zeros first, so a missing or short buffer gives a silent print of the right
    // size.
    taken.print[c].assign(static_cast<size_t>(half) + 2, 0.0f);
    if (spectrum != nullptr && count >= half) std::copy(spectrum, spectrum + half, taken.print[c].begin());
  }
  temporary_ = std::move(taken);
  hasTemporary_ = true;
  // A failed read may leave part of the samples behind; they are cleared so that
  // PlayCurrentNoisePrint finds nothing to play.
  if (!ReadProjectFrames(p, kMostSampleFrames, &samples_, &sampleChannels_)) {
    samples_.clear();
    sampleChannels_ = 0;
  }
}

// Takes the print from the open material at `position`, or at the range's left edge when that is
// negative. Null when nothing could be cut; the former print project is closed by then, while
// spectra in temporary_ remain.
ProjektInfo* CDSP1::TakeNoisePrintFromMaterial(void*, int64_t position, bool* clamped) {
  if (clamped != nullptr) *clamped = false;
  if (engine_ == nullptr || engine_->Bridge() == nullptr || project_ == nullptr) return nullptr;
  ActivateNoisePrintWindow(project_);
  // Noted before the stop below, because CutNoisePrint must know what was playing when the take
  // began.
  ProjektInfo* playing = rx::GetPlaybackProject();
  // The playback must not run the denoiser on buffers being replaced.
  if (LivePrintProject() != nullptr && playing != project_) rx::StopPlaybackUnits(1);
  CloseNoisePrintProject();
  if (project_->pi_Kind != rx::kProjektWave) return nullptr;
  CDSPParamBridge& b = *engine_->Bridge();
  // Counted at the material's own rate, since the length is used for a cut in its frames.
  const int64_t wanted = NoisePrintLength(b.GetDenoiserParameter("Length"),
                                          b.GetDenoiserParameter("AutoLengthFlag") > 0.5f,
                                          rx::GetProjectSampleRate(project_));
  const rx::RangeInfo& r = project_->pi_RangeInfo;
  const NoisePrintTake t = NoisePrintTakeSpan(position, r.ri_Left, r.ri_Right, project_->pi_Length, wanted);
  if (clamped != nullptr) *clamped = t.clamped;
  if (t.length < 1) return nullptr;
  return CutNoisePrint(project_, t.start, t.length, playing);
}

// Uses a whole other project as the print, from frame 0 to its end. `object` is only tested for
// null.
ProjektInfo* CDSP1::TakeNoisePrintFromProject(ProjektInfo* p, void* object) {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || p == nullptr || object == nullptr || project_ == nullptr)
    return nullptr;
  ActivateNoisePrintWindow(project_);
  ProjektInfo* playing = rx::GetPlaybackProject();
  if (LivePrintProject() != nullptr && playing != project_) rx::StopPlaybackUnits(1);
  CloseNoisePrintProject();
  if (p->pi_Kind != rx::kProjektWave || p->pi_Length < 1) return nullptr;
  return CutNoisePrint(p, 0, p->pi_Length, playing);
}

// Shared end of both takes: cut, convert, tag, hold, analyse, keep the spectra, rebuild the list.
// The former print project must be closed before the call.
ProjektInfo* CDSP1::CutNoisePrint(ProjektInfo* source, int64_t start, int64_t length, ProjektInfo* playing) {
  rx::ProcessRunFlag.store(1);
  ProjektInfo* made = rx::CreateNoisePrintProjekt(source, length, 0);
  if (made == nullptr) return nullptr;
  // ProcessRunFlag was set to 1 above; finding it at 0 after the copy means the run was stopped.
  // The unfinished project is then closed and the flag set to 1 again.
  if (rx::CopySampleRangeAllChannels(source, made, start, length, 0, 0) == 0 || rx::ProcessRunFlag.load() == 0) {
    rx::CloseProjekt(made, 1);
    rx::ProcessRunFlag.store(1);
    return nullptr;
  }
  // A print from another source is used at the rate the effect runs at.
  if (source != project_) {
    const int32_t rate = engine_->Bridge()->GetSampleRate();
    if (rate > 0 && rate != rx::GetProjectSampleRate(made)) {
      ProjektInfo* copy = MakeResampledCopy(made, rate);
      // Closed before the copy is tested, so the project at the old rate goes away whether or not
      // the conversion worked.
      rx::CloseProjekt(made, 1);
      if (copy == nullptr) return nullptr;
      made = copy;
    }
  }
  ActivateNoisePrintWindow(project_);
  // This tag is what later marks the project as the denoiser's own print, both for the row's name
  // and in ApplyMaterialPrint.
  std::snprintf(made->pi_SourceTag, sizeof made->pi_SourceTag, "%s", kNoisePrintSourceTag);
  HoldPrintProject(made, true);
  noiseSampleProject_ = made;
  // Row 0 is where ShowNoisePrintEntry puts the material's print.
  Analysis().listChoice = Analysis().listChoiceAtRun = 0;
  // A new print is always estimated, whatever the last analysis was made
  // with: its samples are new.
  const int32_t forced = ProcessState().forceAnalysis;
  ProcessState().forceAnalysis = 1;
  BackupNoiseSpectra(made);
  ProcessState().forceAnalysis = forced;
  if (playing != project_) rx::StopPlaybackUnits(1);
  // Must follow the analysis, whose spectra it copies, and come before the rebuild, which lists
  // the print because hasTemporary_ is set here.
  KeepTakenSpectra(made);
  BuildNoisePrintList("NoisePrint");
  // What was just cut is shown as the denoiser's own print until the list
  // is built again.
  ShowNoisePrintEntry("NoisePrint");
  return made;
}

// Writes the held print project as a user print and adds its spectra to the list. Answers 1 when
// both worked, -1 when the file exists and may not be replaced, and 0 otherwise.
int CDSP1::StoreUserNoisePrint(const char* name, const char*, bool overwrite, std::string* storedPath) {
  ProjektInfo* print = LivePrintProject();
  if (print == nullptr || name == nullptr || name[0] == '\0') return 0;
  const std::string base = UserNoisePrintBaseName(name);
  if (base == "_User") return 0;
  // A print converted to the effect's rate lies in "Resam"; the user's file
  // goes beside the prints the folder lists, not among the copies, and
  // a print from the user's own "NoiseSample" into the noise-print folder,
  // never beside that project.
  std::string folder = ownsPrintProject_ ? std::string(print->pi_Folder) : rx::NoisePrintSampleFolder();
  rx::AppendBackslash(folder);
  // "/prints/Resam/" becomes "/prints/"; the six characters are those of "Resam/".
  if (folder.size() > 6 && folder.compare(folder.size() - 6, 6, "Resam/") == 0) folder.resize(folder.size() - 6);
  const std::string path = folder + base + ".wav";
  if (storedPath != nullptr) *storedPath = path;
  if (rx::platform::FileExists(path) && !overwrite) return -1;
  // The writer puts the whole file beside the old one and renames it over
  // that: the old print is never deleted before the new one is complete.
  if (rx::SaveProjektToFile(path, print) == 0) return 0;
  // AddUserNoisePrint copies from temporary_ and refuses without it, so the spectra are fetched
  // from the buffers first if none are kept.
  if (!hasTemporary_) KeepTakenSpectra(print);
  return AddUserNoisePrint(base.c_str(), true) == 1 ? 1 : 0;
}

// Asks for a name and stores the held print under it. Without a live print no dialog appears and
// only the folder is scanned again.
int CDSP1::SaveNoisePrintSample(std::string* storedPath) {
  int stored = 0;
  if (LivePrintProject() != nullptr) {
    constexpr int kTitleId = 203;
    std::string folder = rx::NoisePrintSampleFolder(), name = "PrivateNoisePrintSample.wav", chosen;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (rx::ShowFileDialog(kTitleId, folder, name, "Noise prints (*.wav)|*.wav||", 0,
                           rx::kFileDialogSave | rx::kFileDialogAskReplace, nullptr, &chosen) == 1 &&
        !chosen.empty()) {
      // Only the name is the user's: the print goes where the list finds it.
      stored = StoreUserNoisePrint(chosen.c_str(), nullptr, true, storedPath) == 1 ? 1 : 0;
    }
  }
  // The scan keeps the selection on its entry.
  (void)ScanNoisePrintFolder();
  return stored;
}

// Makes a copy at another rate in the "Resam" folder beside the project. Null also means that the
// rate fits already, so callers compare the rates first. The source project stays open; closing it
// is the caller's matter.
ProjektInfo* CDSP1::MakeResampledCopy(ProjektInfo* p, int32_t rate) {
  if (p == nullptr || rate < 1 || rx::GetProjectSampleRate(p) == rate) return nullptr;
  const std::string folder = rx::JoinPath(p->pi_Folder, "Resam/");
  // The folder must exist before the conversion, which is told to put its result there.
  if (!rx::platform::CreateFolderTree(folder)) return nullptr;
  ProjektInfo* made = ConvertSampleRateToNewProjekt(p, ResampledCopyName(p, rate), folder, 0, p->pi_Length, rate, 3, 0, 0);
  if (made == nullptr) return nullptr;
  // A copy in memory is written at once, so that the next choice of the
  // print finds it.
  const rx::SampleInfo* first = rx::GetProjektSample(made, 0);
  if (first != nullptr && (first->si_Flags & rx::kSiRam)) rx::projectfile::SaveProjektFile(made, false);
  return made;
}
