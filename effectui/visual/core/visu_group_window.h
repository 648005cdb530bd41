#pragma once
// What a window group needs of one analyser window. The window layer
// derives its windows from this and installs a factory in the group
// (SetWindowFactory); the group numbers, finds, ticks, resets, stores and
// closes its windows through it, without a screen.
//
// User-interface thread.
#include <cstdint>

#include "effectui/visual/core/visu_settings.h"

namespace rx {

class VisuWindowList;

class VisuGroupWindow {
 public:
  explicit VisuGroupWindow(VisuWindowList& group, const VisuSettings& settings) : group_(group), settings_(settings) {}
  virtual ~VisuGroupWindow() = default;
  VisuGroupWindow(const VisuGroupWindow&) = delete;
  VisuGroupWindow& operator=(const VisuGroupWindow&) = delete;

  // Makes, configures and registers the analyser of the settings' kind
  // that reads `frames` frames of `channels` channels in `mode`
  // (kVisuReadSnapshot or kVisuReadStreaming); false when it could not.
  // The id it got goes into SetRegistration.
  virtual bool CreateAnalyzer(uint32_t mode, int32_t frames, int32_t channels) = 0;
  // Makes its dialog (shown with `show`).
  virtual void ShowDialog(bool /*show*/) {}
  virtual void RebuildCaption() {}
  // The tick: analyse what arrived and paint.
  virtual void Update() {}
  virtual void ResetDisplay(bool /*clear*/, bool /*resetHold*/) {}
  virtual void Redraw() {}
  // Asks its dialog to close (the window unregisters and removes itself
  // from the group while it closes).
  virtual void RequestClose() = 0;
  // Takes its present rectangle and zoom ranges into its settings.
  virtual void TakePlacement() {}
  // The channels its display was laid out for, and laying it out again.
  [[nodiscard]] virtual int32_t DisplayChannels() const { return 0; }
  virtual void Relayout() {}

  [[nodiscard]] VisuWindowList& Group() const { return group_; }
  [[nodiscard]] VisuSettings& Settings() { return settings_; }
  [[nodiscard]] const VisuSettings& Settings() const { return settings_; }
  [[nodiscard]] int32_t Kind() const { return settings_.type; }
  [[nodiscard]] uint32_t Registration() const { return registration_; }
  void SetRegistration(uint32_t id) { registration_ = id; }
  // 0 until the window is first activated.
  [[nodiscard]] uint64_t Stamp() const { return stamp_; }
  void SetStamp(uint64_t stamp) { stamp_ = stamp; }
  // 1-based place in the group; 0 outside it.
  [[nodiscard]] int32_t Number() const { return number_; }
  void SetNumber(int32_t number) { number_ = number; }
  // Set when the group closes it: the window then stores no slots.
  [[nodiscard]] bool Closing() const { return closing_; }
  void SetClosing(bool closing) { closing_ = closing; }
  // The effect or record dialog that embeds it; null for a free window.
  [[nodiscard]] const void* Owner() const { return owner_; }
  void SetOwner(const void* owner) { owner_ = owner; }

 private:
  VisuWindowList& group_;
  VisuSettings settings_;
  uint32_t registration_ = 0;
  uint64_t stamp_ = 0;
  int32_t number_ = 0;
  bool closing_ = false;
  const void* owner_ = nullptr;
};

}  // namespace rx
