#pragma once
// The denoiser's companion without its window: the list of noise prints a
// compound offers (the temporary print taken from the material, user prints
// and the built-in prints), taking a print from samples, applying the
// selected print to the engine, storing and discarding the temporary one.
//
// Threads: user-interface thread, while the engine does not process.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "effects/dsp/graph_mapping.h"
#include "effects/restoration/denoiser_companion_records.h"
#include "effects/compute/list_combo.h"

class CAECFFTInterface;
class CDSPEngine;

// Where a print taken from the material starts and how long it is. A
// position of 0 or more is held inside the marked range (at most its right
// end), a negative one is the range start; the length is then held to the
// frames the material has after the start, and `clamped` reports the cut.
struct NoisePrintTake {
  int64_t start = 0;
  int64_t length = 0;
  bool clamped = false;
};
NoisePrintTake NoisePrintTakeSpan(int64_t position, int64_t rangeLeft, int64_t rangeRight, int64_t materialFrames,
                                  int64_t length);
// The frames a print takes at the effect's rate: a quarter second with the
// automatic length, else "Length" (tenths of a millisecond); always 0.1 s
// to 2.5 s. A rate below 1 counts as 44.1 kHz (4410 .. 110250 frames).
int64_t NoisePrintLength(float length, bool autoLength, int32_t rate);

// The copy of a print at another rate: "<folder>/Resam/<base>#44kHz<ext>"
// (the rate in whole kHz, at least two digits). Empty for a rate below 1.
std::string ResampledNoisePrintPath(const std::string& samplePath, int32_t sampleRate);
// The name a print file is listed under: its base name cut at the first
// "#", so that a resampled copy keeps its source's name.
std::string NoisePrintListName(const std::string& fileName);
// The base name a user print is stored under: "_User" appended when lacking.
std::string UserNoisePrintBaseName(const std::string& name);
// Stores a user print's file bytes as "<folder>/<base>.wav": 1 stored, -1
// the file exists and overwrite is off, 0 without a name or when writing
// failed. The bytes go to a temporary beside the file, which is renamed over
// the old one only once complete: a failed store keeps the old print.
int StoreUserNoisePrintFile(const std::string& folder, const std::string& name, std::string_view bytes,
                            bool overwrite, std::string* storedPath);

// A built-in noise print on the bins of one engine frame: the built-in
// spectrum holds a 2048-point frame at 44.1 kHz of 50 Hz mains, so each of
// the `bins` bins of an fftLength-point frame at `rate` takes the spectrum's
// value at its own frequency (mains 60 reads it at 50/60 of that): hum
// stays at its hertz whatever the rate or frame. Interpolated where the
// bins are finer than the spectrum's, the loudest covered value where they
// are coarser (a hum line is never averaged away); above the spectrum's
// top, the level of its highest octave. At 44.1 kHz, 2048 points and 50 Hz
// the spectrum itself. Any thread; allocates nothing.
void FillBuiltInNoisePrint(float* target, int32_t bins, int32_t fftLength, int32_t rate, int32_t mains);

// What the user is told when a print's sample file holds no usable noise.
extern const char* const kDamagedNoisePrintFileText;
// What the user is told when the print taken from the material must be
// estimated again at another frame size and neither its project nor its
// temporary sample is left.
extern const char* const kNoisePrintGoneText;

// The mark a print cut out of material carries (ProjektInfo::pi_SourceTag).
inline constexpr char kNoisePrintSourceTag[] = "NoisePrint";
// The open wave project named "NoiseSample" (case ignored), the user's own
// noise sample, or null. Main thread.
ProjektInfo* FindNoiseSampleProjekt();
// The list's name of the print from the material while `noiseSample` is
// the open "NoiseSample" project (or null): "NoisePrint*" for a noise
// sample the denoiser did not cut itself, else "NoisePrint".
const char* MaterialNoisePrintEntryName(const ProjektInfo* noiseSample);

// The denoiser's companion of one engine: prepares the engine's denoiser
// state for the project worked on, analyses noise-print projects into the
// noise spectra ("NBQKanal1", "NBQKanal2", "Analysebuffer"), keeps the
// scaled noise curve and holds the list of noise prints.
class CDSP1 {
 public:
  // The interface, when given, readies the engine's stages before an
  // analysis (its frames are the ones the print is estimated with).
  explicit CDSP1(CDSPEngine* engine, CAECFFTInterface* stages = nullptr) : engine_(engine), stages_(stages) {}
  ~CDSP1();
  CDSP1(const CDSP1&) = delete;
  CDSP1& operator=(const CDSP1&) = delete;

  // ---- preparation and analysis ----
  // Binds the active project (none: the graph's rate is 1), forgets the
  // sample project, closes the print project taken from the material and
  // makes the next analysis run whatever its inputs. The first preparation
  // also writes the denoiser's defaults (Attack/Release/Smooth 1/10/1 and
  // the view); later ones keep what the user set.
  void PrepareForProject();
  // Analyses a noise-print project (one- or two-channel, or one sample per
  // channel) into the noise spectra 11 and 12, their mean into 13, and
  // refreshes the noise curve. With the inputs of the last analysis
  // unchanged the spectra stay as they are. False without a project,
  // samples or engine.
  bool AnalyseNoiseProject(ProjektInfo* p);
  // The noise curve: strength ("ampfaktor") times the analysis spectrum
  // over N/2 bins, smoothed over frequency with Smooth above 0.
  void RefreshNoiseCurve();
  // Whether the next analysis must run again (reanalyse).
  void CheckNoiseReanalysis();
  // With a project, analyses it first; then keeps N ("NoisePrintFFTSize"),
  // the level range and the spectra 11, 12, 13 in their backups (14, 15,
  // 16; a pair only when both buffers exist).
  void BackupNoiseSpectra(ProjektInfo* p);
  // The level range and the analysis spectrum 13 back from their backups
  // (11 and 12 stay as they are), then the display repaints.
  void RestoreNoiseSpectra();
  // The denoiser graph's rectangle (the display's control, or 0/10/0/10
  // without one), colours and counts, and the level reference 1000.
  void InitDenoiserGraph(const GraphRect* controlRect = nullptr);
  // The rack's denoiser module confirms or discards its settings; Discard
  // answers whether the project window came to the front.
  void Commit();
  bool Discard();
  void SetDenoising(bool on);
  [[nodiscard]] bool IsInverse();
  void SetInverse(bool on);
  [[nodiscard]] bool HasNoisePrintProject() const { return LivePrintProject() != nullptr; }
  // Makes p the print project taken from the material, which the companion
  // closes; the one held before is closed first.
  void AdoptNoisePrintProject(ProjektInfo* p);
  ProjektInfo* Project() const { return project_; }
  ProjektInfo* NoiseSampleProject() const { return noiseSampleProject_; }
  // The print project: one the companion cut (and closes), or the user's
  // "NoiseSample" project chosen as the print (never closed here); null
  // once that project was closed.
  ProjektInfo* NoisePrintProject() const { return LivePrintProject(); }
  // The analysis, time and process records, the view's target and the
  // noise curve are the engine's.
  DenoiseAnalysisState& Analysis();
  DenoiserTimeSettings& TimeSettings();
  DenoiserProcessState& ProcessState();
  const DenoiserTarget& Target() const;
  bool DefaultsPending() const { return defaultsPending_; }
  int32_t MarkedRangeMode() const;
  // N floats once an analysis ran; empty before.
  std::vector<float>& NoiseCurve();

  // Fills the list: the print from the material (when held, or while a
  // "NoiseSample" project is open: "NoisePrint*" for a sample the denoiser
  // did not cut, which replaces "NoisePrint"), user prints, then the
  // built-in prints, then the samples of the noise-print folder
  // (ScanNoisePrintFolder); selects `current` (the default built-in name for
  // an empty one, or for "Default" while the folder has no "Default.wav";
  // "NoisePrint" selects the material's entry under either name); a name
  // the list lacks selects the first entry.
  void BuildNoisePrintList(const std::string& current);
  // Adds the folder's "*.wav" samples the list lacks (case ignored), in the
  // file system's order: a user print ("_User" in its name) after the
  // temporary print and the user prints before it, any other at the end;
  // the temporary samples are never listed. A listed built-in name of a
  // file is served by the file; the selection stays on its entry. True
  // when "Default.wav" is there.
  bool ScanNoisePrintFolder();
  // The sample file of the selected entry (empty for a taken or built-in
  // print).
  std::string SelectedNoiseSampleFile() const;
  // Opens the selected entry's sample as a project at the effect's rate: an
  // open project of that file, else the file; at another rate its copy in
  // "Resam" (made when missing). Becomes the sample project; null when
  // the entry has no file or it cannot be opened (the user is told).
  ProjektInfo* OpenSelectedNoiseSample();
  // Plays the current print: the samples of the taken print, or the sample
  // file of the selected entry (re-opened, so its additions apply again).
  // 1 when its play started, 0 for a built-in print or nothing to play.
  int PlayCurrentNoisePrint();
  // Plays the print project within its current range; without one the
  // effect rack is refreshed instead (its play control goes back). 1 when
  // the play started.
  int PlayTakenNoisePrint();
  // The list's control id, which only a list bound to a dialog uses.
  static constexpr int kNoisePrintListId = 251;
  int32_t Count() const { return noisePrintList_.GetCount(); }
  // The entry's text; empty past the end.
  std::string Entry(int32_t i) const;
  // -1 only while the list is empty.
  int32_t Selection() const;
  // Selects and remembers a position; false outside the list (a stored
  // index the list has no more), and the selection stays.
  bool Select(int32_t position);
  // The list's entries by their text (exact case). Adding "NoisePrint*"
  // takes "NoisePrint" out and the other way round; a new "_User" print
  // goes after the first of them (at the top without one), either of them
  // to the top, any other text to the end ("NoisePrintSampleTemp" never);
  // the text is then selected. False when it is not in the list after.
  bool AddListEntry(const std::string& text);
  // Deletes the entry; when it was the selected one, the first entry is
  // selected, else the selection stays on its entry. False when it was not
  // in the list.
  bool RemoveListEntry(const std::string& text);
  // Selects the entry; false (nothing changes) when it is not listed.
  bool SelectListEntry(const std::string& text);
  // Whether the noise-print folder (made when missing) has "<name>.wav"
  // (exact case).
  static bool NoisePrintFileExists(const std::string& name);
  // Loads the selected print into the noise spectra 11 and 12 through the
  // engine's bridge: "NoisePrint*" the analysis of the open "NoiseSample"
  // project (it becomes the print project; so does a "NoiseSample" the
  // denoiser cut itself for "NoisePrint"), else the taken print's spectra
  // (estimated again from its project, or from the temporary sample, when
  // the engine's frame changed; with neither the user is told and the
  // spectra stay); a user print its spectra, a built-in print the built-in
  // spectrum, a sample file its analysis at the engine's frame
  // (with the additions of its ".nsa" file set on the effect). A sample that
  // cannot be opened, holds no frame or damaged values (not a number,
  // infinite) is refused with a message and the spectra stay as they were.
  // False when nothing is selected, no buffer, or the sample was refused.
  bool ApplySelectedNoisePrint();
  // Whether the selection is a built-in print (its bins follow the rate).
  bool SelectionIsBuiltIn() const;
  // Takes the temporary print "NoisePrint" from interleaved float samples;
  // it becomes the list's first entry and the selection. False when the
  // range is shorter than one frame of the engine.
  bool TakeNoisePrintFromSamples(const float* samples, int64_t frames, int32_t channels);
  // Spectra made elsewhere (the automatic cleaning's profiles, `bins`
  // values per channel) as the temporary print "NoisePrint": the list's
  // selection from then on, so that every later application of the
  // selection (an engine configured anew, a play start) gives them again.
  // A print cut from the material before is dropped. False without an
  // engine or spectra.
  bool AdoptNoisePrintSpectra(const float* first, const float* second, int32_t bins);
  bool HasNoisePrintSample() const { return hasTemporary_; }
  // The samples the temporary print was taken from (interleaved, full scale
  // 1.0; at most kMostSampleFrames frames), for listening to it.
  const std::vector<float>& NoisePrintSamples() const { return samples_; }
  int32_t NoisePrintSampleChannels() const { return sampleChannels_; }
  static constexpr int64_t kMostSampleFrames = int64_t{1} << 22;
  // Keeps the temporary print as a user print: "_User" is added when the
  // name lacks it. 1 stored, -1 the name exists and overwrite is off, 0
  // without a temporary print or name.
  int AddUserNoisePrint(const char* name, bool overwrite);
  // Removes "NoisePrint" from the list and forgets its spectra; the print
  // project cut from the material is closed (the output halted first when
  // another project plays); the user's "NoiseSample" project stays open.
  void DropNoisePrint();

  // ---- prints as projects ----
  // Cuts the print out of the bound project's material into the temporary
  // noise-print project (which the companion then holds and closes) and
  // analyses it: the start as NoisePrintTakeSpan gives it, the length
  // (NoisePrintLength at the project's own rate) cut to the frames after
  // the start, *clamped (may be null) telling that it was. The print
  // becomes "NoisePrint", its spectra are backed up. Null without a bound
  // wave project, when nothing is left after the start, when the copy
  // failed or was stopped (then no half-made project stays open).
  ProjektInfo* TakeNoisePrintFromMaterial(void* caller, int64_t position, bool* clamped = nullptr);
  // The same with the whole of wave project p (a search preview) found in
  // object, converted to the effect's rate when it differs.
  ProjektInfo* TakeNoisePrintFromProject(ProjektInfo* p, void* object);
  // Writes the temporary noise-print project as the user print
  // "<folder of the print>/<base>_User.wav": 1 stored (the entry follows
  // "NoisePrint" in the list), 0 without a print or name or when writing
  // failed, -1 the file exists and overwrite is off. The file is written
  // whole beside the old one and renamed over it: a failed store leaves the
  // old print as it was.
  int StoreUserNoisePrint(const char* name, const char* spare, bool overwrite, std::string* storedPath = nullptr);
  // Asks the user for the name the taken print is kept under (proposed:
  // "PrivateNoisePrintSample"), then stores it as StoreUserNoisePrint does
  // into the noise-print folder, over a file of that name. 1 stored, 0
  // without a print, cancelled or failed. The list takes in what the folder
  // holds new.
  int SaveNoisePrintSample(std::string* storedPath = nullptr);
  // A copy of p at rate in the subfolder "Resam" of p's folder, named
  // "<base>#<kHz>kHz<ext>" (quality 3); null without p, for p's own rate or
  // when the conversion failed.
  ProjektInfo* MakeResampledCopy(ProjektInfo* p, int32_t rate);

 private:
  // A print the list names: its spectra, or none for a built-in print or a
  // sample file.
  struct Entry_ {
    std::string name;
    std::vector<float> print[2];
  };
  // The spectra an entry stands for (the taken print, a user print); null
  // for a built-in print or a sample file.
  const Entry_* PrintOf(const std::string& name) const;
  // The folder's sample serving an entry; empty when it has none.
  std::string FileOf(const std::string& name) const;
  // Selects the entry of that text (the material's under either name) and
  // remembers it; when it is gone, the first entry.
  void Reselect(const std::string& name);
  // The sample of the entry analysed into 11 and 12 (see ApplySelectedNoisePrint).
  bool ApplyNoiseSampleFile(const std::string& file);
  // The ".nsa" additions of a sample file set on the denoiser.
  void ApplyNoiseSampleAdditions(const std::string& sampleFile);
  void WriteDenoiserDefaults();
  // Closes the print project when the companion made it, else only lets it
  // go.
  void CloseNoisePrintProject();
  // noisePrintProject_ while it is still an open project, else null.
  ProjektInfo* LivePrintProject() const;
  // Holds p as the print project; owned: the companion made it.
  void HoldPrintProject(ProjektInfo* p, bool owned);
  // Puts the material's entry at the top under the name the open
  // "NoiseSample" project asks for (or takes it away when it stands for
  // nothing), the selection kept on its entry; a name given is used
  // instead.
  void ShowNoisePrintEntry(const char* name = nullptr);
  // ApplySelectedNoisePrint for the material's entry: "NoisePrint*" (the user's
  // noise sample) or "NoisePrint".
  bool ApplyMaterialPrint(bool usersSample);
  // The taken print's spectra (buffers 11, 12) and samples for the list.
  void KeepTakenSpectra(ProjektInfo* p);
  // length frames of source from start into the temporary noise-print
  // project, analysed and backed up; null (nothing left open) on failure.
  ProjektInfo* CutNoisePrint(ProjektInfo* source, int64_t start, int64_t length, ProjektInfo* playing);

  CDSPEngine* engine_;
  CAECFFTInterface* stages_;
  ProjektInfo* project_ = nullptr;
  ProjektInfo* noiseSampleProject_ = nullptr;
  ProjektInfo* noisePrintProject_ = nullptr;  // see NoisePrintProject
  uint64_t printSerial_ = 0;                  // its pi_Serial: a new project at its address is not it
  bool ownsPrintProject_ = false;
  bool defaultsPending_ = true;
  // The names in display order and the selection; the list is shared with
  // the effect's threads, which select and read through it.
  mutable CComboBoxList noisePrintList_;
  int32_t rememberedIndex_ = 0;
  // The folder's samples by the entry they serve.
  std::map<std::string, std::string> files_;
  std::vector<Entry_> users_;
  Entry_ temporary_;
  bool hasTemporary_ = false;
  std::vector<float> samples_;
  int32_t sampleChannels_ = 0;
};
