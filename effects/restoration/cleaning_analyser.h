#pragma once
// The automatic cleaning's noise-profile and hum analysis as analysis
// engines run it: kinds 1 and 2 of an engine's sample analysis. The program
// installs it at its start. A run's findings go to the result of the
// NoiseProfileRunScope open on the running thread; a run outside one
// analyses nothing.
//
// Threads: a worker or the user-interface thread, never the audio thread.
#include <functional>
#include <memory>

#include "effects/restoration/cleaning_records.h"
#include "effects/restoration/noise_profile_analysis.h"

// Makes the engines' sample analysis of kinds 1 and 2 run this analysis.
void InstallCleaningAnalyser();

// Names where an analysis engine run on this thread writes its findings,
// for as long as it lives. `running` is the user's stop (null: to the end),
// `display` the wizard's figures and progress (may be null).
class NoiseProfileRunScope {
 public:
  explicit NoiseProfileRunScope(NoiseAnalysisResult* result, std::function<bool()> running = nullptr,
                                CleaningDisplay display = nullptr);
  ~NoiseProfileRunScope();
  NoiseProfileRunScope(const NoiseProfileRunScope&) = delete;
  NoiseProfileRunScope& operator=(const NoiseProfileRunScope&) = delete;

  // The analysis the passes ran (its hum profile is formed after each
  // noise-profile pass from the channels seen so far).
  NoiseProfileAnalysis& Analysis() { return *analysis_; }
  NoiseAnalysisResult* Result() const { return result_; }
  const std::function<bool()>& Running() const { return running_; }
  const CleaningDisplay& Display() const { return display_; }
  // A first pass of two starts the findings afresh.
  void StartAfresh();
  // A pass's answer; Answered: at least one pass ran and every one
  // answered 1 (an engine that found nothing to read ran none).
  void NoteAnswer(int answer);
  [[nodiscard]] bool Answered() const { return passes_ > 0 && !failed_; }

 private:
  NoiseAnalysisResult* result_;
  std::function<bool()> running_;
  CleaningDisplay display_;
  std::unique_ptr<NoiseProfileAnalysis> analysis_;
  NoiseProfileRunScope* outer_;
  int passes_ = 0;
  bool failed_ = false;
};
