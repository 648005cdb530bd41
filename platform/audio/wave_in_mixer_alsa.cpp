// The capture side of ALSA's simple mixer of the default card. Its lines are
// the items of the card's capture source selector when it has one, else the
// elements that can be switched into the capture; a line's volume is the
// capture volume of the element of that name, scaled to 0..65535.
#include "platform/audio/wave_in_mixer.h"

#if defined(RX_HAVE_ALSA)
#include <alsa/asoundlib.h>

#include <cmath>
#endif

namespace rx::audio {

#if defined(RX_HAVE_ALSA)
namespace {

constexpr int kScale = 65535;

// Element pointers belong to the open mixer and die with it, so none are stored: each call looks
// its elements up again. mixer_ is null whenever the mixer is closed, and lookups made then find
// nothing.
class AlsaMixerBackend final : public MixerBackend {
 public:
  ~AlsaMixerBackend() override { Close(); }

  bool Open() override {
    // Opening again first frees the earlier handle.
    Close();
    if (snd_mixer_open(&mixer_, 0) < 0) {
      mixer_ = nullptr;
      return false;
    }
    // The order is fixed: attach the card, register the simple element class, then load the
    // elements. The first failure skips the rest, and Close frees the half-built handle.
    if (snd_mixer_attach(mixer_, "default") < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0) {
      Close();
      return false;
    }
    // A mixer without any capture element has no capture destination.
    if (!Selector() && CaptureSwitches().empty() && !AnyCaptureVolume()) {
      Close();
      return false;
    }
    return true;
  }

  // May be called repeatedly, as Open and the destructor rely on.
  void Close() override {
    if (mixer_) snd_mixer_close(mixer_);
    mixer_ = nullptr;
  }

  std::vector<std::string> SourceLines() override {
    std::vector<std::string> names;
    if (snd_mixer_elem_t* sel = Selector()) {
      const int n = snd_mixer_selem_get_enum_items(sel);
      for (int i = 0; i < n; ++i) {
        char text[64] = {};
        // An item whose name cannot be read is left out, so a position in the list need not be the
        // item's number; SelectLine therefore searches by name.
        if (snd_mixer_selem_get_enum_item_name(sel, static_cast<unsigned>(i), sizeof text, text) >= 0) {
          names.emplace_back(text);
        }
      }
      return names;
    }
    for (snd_mixer_elem_t* e : CaptureSwitches()) names.emplace_back(snd_mixer_selem_get_name(e));
    return names;
  }

  bool SelectedLine(std::string* name) override {
    if (snd_mixer_elem_t* sel = Selector()) {
      unsigned item = 0;
      char text[64] = {};
      // The front left channel speaks for the whole control.
      if (snd_mixer_selem_get_enum_item(sel, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0 ||
          snd_mixer_selem_get_enum_item_name(sel, item, sizeof text, text) < 0) {
        return false;
      }
      *name = text;
      return true;
    }
    // Several switches may be on at once; the first in mixer order is reported.
    for (snd_mixer_elem_t* e : CaptureSwitches()) {
      int on = 0;
      if (snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on) >= 0 && on) {
        *name = snd_mixer_selem_get_name(e);
        return true;
      }
    }
    return false;
  }

  bool SelectLine(const std::string& name) override {
    if (snd_mixer_elem_t* sel = Selector()) {
      const int n = snd_mixer_selem_get_enum_items(sel);
      for (int i = 0; i < n; ++i) {
        char text[64] = {};
        // The buffer has the same size as in SourceLines, so a long name is cut alike and still
        // matches.
        if (snd_mixer_selem_get_enum_item_name(sel, static_cast<unsigned>(i), sizeof text, text) >= 0 &&
            name == text) {
          return snd_mixer_selem_set_enum_item(sel, SND_MIXER_SCHN_MONO, static_cast<unsigned>(i)) >= 0;
        }
      }
      return false;
    }
    // Switches: the named element on, every other one off.
    bool found = false;
    // Looks for the name before changing anything; otherwise an unknown name would switch every
    // line off. Elements sharing the name are all switched on below.
    for (snd_mixer_elem_t* e : CaptureSwitches()) found = found || name == snd_mixer_selem_get_name(e);
    if (!found) return false;
    for (snd_mixer_elem_t* e : CaptureSwitches()) {
      snd_mixer_selem_set_capture_switch_all(e, name == snd_mixer_selem_get_name(e) ? 1 : 0);
    }
    return true;
  }

  bool ReadVolume(const std::string& name, int* minimum, int* maximum, int* first, int* last) override {
    snd_mixer_elem_t* e = VolumeElement(name);
    long lo = 0, hi = 0;
    // An empty range is refused here because ToScale divides by hi - lo.
    if (!e || snd_mixer_selem_get_capture_volume_range(e, &lo, &hi) < 0 || hi <= lo) return false;
    long a = 0, b = 0;
    snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &a);
    // A mono control thus reports the same value for both channels.
    b = a;
    if (!snd_mixer_selem_is_capture_mono(e)) snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &b);
    *minimum = 0;
    *maximum = kScale;
    *first = ToScale(a, lo, hi);
    *last = ToScale(b, lo, hi);
    return true;
  }

  bool WriteVolume(const std::string& name, int value) override {
    snd_mixer_elem_t* e = VolumeElement(name);
    long lo = 0, hi = 0;
    if (!e || snd_mixer_selem_get_capture_volume_range(e, &lo, &hi) < 0 || hi <= lo) return false;
    // The inverse of ToScale, rounded to the card's steps. With a range of 0..63, 32768 becomes
    // step 32, which reads back as 33288. The value must lie within 0..65535, as the bounds from
    // ReadVolume make GetSetSourceVolume ensure.
    const long raw = lo + std::lround(static_cast<double>(value) * static_cast<double>(hi - lo) / kScale);
    return snd_mixer_selem_set_capture_volume_all(e, raw) >= 0;
  }

 private:
  static int ToScale(long v, long lo, long hi) {
    // With a range of 10..30, a raw 20 gives 10 * 65535 / 20 = 32767.5, rounded to 32768. Working
    // in double keeps the product from overflowing a 32-bit long.
    return static_cast<int>(std::lround(static_cast<double>(v - lo) * kScale / static_cast<double>(hi - lo)));
  }

  // The capture source selector ("Capture Source", "Input Source" ...).
  snd_mixer_elem_t* Selector() const {
    if (!mixer_) return nullptr;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
      // If a card has several selectors, the first active one is used throughout.
      if (snd_mixer_selem_is_active(e) && snd_mixer_selem_is_enum_capture(e)) return e;
    }
    return nullptr;
  }
  // Keeps the mixer's element order, which becomes the order of the lines when there is no
  // selector.
  std::vector<snd_mixer_elem_t*> CaptureSwitches() const {
    std::vector<snd_mixer_elem_t*> out;
    if (!mixer_) return out;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
      if (snd_mixer_selem_is_active(e) && snd_mixer_selem_has_capture_switch(e)) out.push_back(e);
    }
    return out;
  }
  // Needs an open mixer; Open calls it only after loading has succeeded.
  bool AnyCaptureVolume() const {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
      if (snd_mixer_selem_has_capture_volume(e)) return true;
    }
    return false;
  }
  // Links a line to its volume by name alone, without regard to case: the selector item "Mic" uses
  // the element "Mic" if that has a capture volume. Without such an element the line has no volume
  // and the result is null.
  snd_mixer_elem_t* VolumeElement(const std::string& name) const {
    if (!mixer_) return nullptr;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
      if (snd_mixer_selem_has_capture_volume(e) && SameLineName(name, snd_mixer_selem_get_name(e))) return e;
    }
    return nullptr;
  }

  snd_mixer_t* mixer_ = nullptr;
};

}  // namespace

// Creating the back end does not touch the sound card; that waits for Open.
std::unique_ptr<MixerBackend> MakeSystemMixerBackend() { return std::make_unique<AlsaMixerBackend>(); }

#else

// Without ALSA the mixer still works as an object, but finds no lines and reports volume 0.
std::unique_ptr<MixerBackend> MakeSystemMixerBackend() { return MakeNullMixerBackend(); }

#endif

}  // namespace rx::audio
