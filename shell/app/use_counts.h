#pragma once
// How the program is used, counted across runs: the effects, functions and
// plug-ins opened, file types imported and exported, crashes, and the
// feature counters (recordings, stretches, CD burns, wizards...). A run
// gathers its events in memory; the start and the exit merge them into
// "crm.ini", kept between runs packed in "crm.dat" in the settings folder.
// Nothing here ever shows a message or sends anything anywhere: a step
// whose file cannot be read or written is skipped. The archive is replaced
// only by a complete new one, and the working directory is never changed.
// Events may be recorded from any thread; the start and exit steps run on
// the user-interface thread.
#include <cstdint>
#include <string>

namespace rx {

// Counters of the features, summed over all runs under these keys.
enum class UsageCounter : int {
  kRecording, kTimeStretchPitch, kCddbRegister, kCddbCalls, kSurroundActivated, kSurroundReverbActivated,
  kSurroundUsedForExport, kSurroundUsedForCdBurn, kSmartAssistentClicks, kImportFileOpened,
  kImportFileOpenedFromTab, kExportToDvd, kExportFileOpened, kExportFileOpenedFromTab,
  kCdImport, kCdBurnSucceeded, kCdBurnFailed, kCdBurnCompareFailed, kDiscGauge, kCdBurnOpened,
  kCdBurnOpenedFromTab, kCallCdWriter,
  kCleaningWizardStarted, kCleaningWizardCompleted, kAutoCleaningWizardStarted, kAutoCleaningWizardCompleted,
  kMasteringWizardStarted, kMasteringWizardCompleted, kTrackWizardStarted, kTrackWizardCompleted,
  kCdWizardStarted, kCdWizardCompleted,
  kRunAutoUpdate,
  kNfcSaleClicked, kNfcSaleReceived, kNfcUpdateClicked, kNfcUpdateReceived, kNfcWorkshopClicked,
  kNfcWorkshopReceived,
  kCount
};

// One event: "Track Pan Opened.afx" counts "Track Pan Opened" in "AFX"
// (".fct" Functions, ".trackeffectplugins" Plugins, ".crh" CRASH_MODUL,
// ".bs" BURN_SPEED, ".rec" RECORD_FORMAT); a file name "song.mp3" counts
// ".MP3" in "IMPORT_TYPES", a bare ".wav" counts ".WAV" in "EXPORT_TYPES".
// A name without an extension counts nothing.
void RecordUsageEvent(const std::string& name);
void CountUsage(UsageCounter counter);
// Adds `n` (above 0) to a counter at once: a total of items received.
void AddUsageCount(UsageCounter counter, int64_t n);
// The largest object count of an arrangement seen in this run.
void NoteObjectsInArrangement(int64_t count);
// This run's megabytes exported, for "ExportedFileSize".
void AddExportedMegabytes(int64_t megabytes);

// The start of a run: the stored statistics get this start (its counts,
// version and system).
void UnpackUsageStatistics();
// Packs "crm.ini" into a new "crm.dat" (only when "crm.ini" is there);
// deleteIni removes "crm.ini" once it is packed.
void PackUsageStatistics(bool deleteIni);
// The exit of a run: this run's events and counters merged into the
// stored ones (left in "crm.ini" for PackUsageStatistics).
void WriteUsageStatistics();
// Command 39822: counts itself and leaves fresh statistics, packed and
// unpacked, for the update library. This system ships no update library,
// so the run ends with its report; nothing is handed on or sent anywhere.
// User-interface thread.
void RunAutoUpdate();

// The program's version text for "ProductVersion" ("0.1.0"); empty for
// other keys.
[[nodiscard]] std::string GetProductVersionString(const std::string& key);

// Tests: forget this run's events and counters and take `now` as the time
// the run started and the time the steps stamp (0: the clock); then move
// that clock.
void ResetUsageStatisticsRun(int64_t now = 0);
void SetUsageStatisticsClock(int64_t now);

}  // namespace rx
