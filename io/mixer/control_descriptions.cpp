/*
 * Builds the text shown for a mixer control from its table row, its value and its routing. One
 * DescribeMixerControl overload reads a live control and its project into a plain
 * DescribedControl, and the other turns that into text, so the wording depends on no control
 * object. Texts with places for values go through FormatChecked, which parses the conversions and
 * calls printf one conversion at a time, and only when count and classes match. The string source
 * is one shared static that SetDescriptionStrings replaces; later lookups use the new one.
 * ProjectControlRouting makes the routing a caller passes in.
 */
#include "io/mixer/control_descriptions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "engine/playback/track_meters.h"
#include "engine/recording/record_state.h"
#include "engine/services/strings.h"
#include "io/mixer/aux_sends.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/skin_sections.h"

namespace rx {

namespace {

DescriptionStrings& Strings() {
  static DescriptionStrings s;
  return s;
}

// An installed source answers alone: the program's string table is not asked after it, even when
// it returns an empty text.
std::string Text(int id, const char* fallback) {
  if (Strings()) return Strings()(id, fallback);
  return ResString(id, fallback);
}

// The class of a conversion letter: 'd' numbers, 'f' reals, 's' texts, 0
// anything else (%n, %p, a letter of no conversion).
char ConversionClass(char c) {
  if (std::strchr("diuxXoc", c)) return 'd';
  if (std::strchr("eEfgGaA", c)) return 'f';
  if (c == 's') return 's';
  return 0;
}

// For "Track %d" the conversion is {6, 8, 'd'}: end is one past the letter, so end - start is its
// length.
struct Conversion {
  size_t start, end;  // the conversion's characters [start, end)
  char cls;
};

// The conversions of a format; false when one is not a plain conversion.
bool ParseConversions(const std::string& f, std::vector<Conversion>* out) {
  // Flags, width, precision and length modifiers are skipped in printf's order, and the next
  // character must be a known letter. A '*' width or a "%1$d" position therefore fails, because
  // either would make printf read arguments differently from the one value passed. On failure, out
  // keeps the conversions found so far.
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0", f[j])) ++j;
    // Width and precision of at most two digits: printf pads a huge width
    // character by character, and a huge precision of a real is built in
    // memory before the text is cut to its limit.
    auto digits = [&] {
      const size_t from = j;
      while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
      return j - from <= 2;
    };
    if (!digits()) return false;
    if (j < f.size() && f[j] == '.') {
      ++j;
      if (!digits()) return false;
    }
    while (j < f.size() && (f[j] == 'l' || f[j] == 'h')) ++j;
    // The text ended inside a conversion, as in "50%".
    if (j >= f.size()) return false;
    const char cls = ConversionClass(f[j]);
    if (cls == 0) return false;
    out->push_back({i, j + 1, cls});
    // The loop's own ++i then steps past the conversion letter.
    i = j;
  }
  return true;
}

char ValueClass(const FormatValue& v) { return v.kind == FormatValue::kInt ? 'd' : v.kind == FormatValue::kReal ? 'f' : 's'; }

std::string ValueText(const FormatValue& v) {
  char text[64];
  switch (v.kind) {
    case FormatValue::kInt: std::snprintf(text, sizeof text, "%ld", v.i); return text;
    case FormatValue::kReal: std::snprintf(text, sizeof text, "%.3f", v.d); return text;
    default: return v.s;
  }
}

// One conversion filled with its value, its text rebuilt with the length
// modifier the value's type needs.
std::string FillOne(const std::string& conversion, const FormatValue& v) {
  // The values are held as long and double, so the text's own modifier cannot be kept: "%hd"
  // becomes "%ld" and "%.2lf" becomes "%.2f". Flags, width and precision stay as the text gave
  // them.
  std::string core = conversion;
  const char letter = core.back();
  core.pop_back();
  while (!core.empty() && (core.back() == 'l' || core.back() == 'h')) core.pop_back();
  std::vector<char> out(kDescriptionLimit + 1);
  switch (v.kind) {
    case FormatValue::kInt: {
      // 'c' takes an int and gets no 'l', since "%lc" would expect a wide character.
      const std::string f = core + (letter == 'c' ? "c" : std::string("l") + letter);
      if (letter == 'c')
        std::snprintf(out.data(), out.size(), f.c_str(), static_cast<int>(v.i));
      else
        std::snprintf(out.data(), out.size(), f.c_str(), v.i);
      break;
    }
    case FormatValue::kReal: std::snprintf(out.data(), out.size(), (core + letter).c_str(), v.d); break;
    default: std::snprintf(out.data(), out.size(), (core + "s").c_str(), v.s.c_str()); break;
  }
  return out.data();
}

std::string Limit(std::string s) {
  if (s.size() > kDescriptionLimit) {
    // s[n] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut moves
    // back, so no character is split: one that fills bytes 2046 to 2048 goes whole and 2046 bytes
    // remain.
    size_t n = kDescriptionLimit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
  }
  return s;
}

// Does for literal parts what printf would have done: "100%%" becomes "100%". A single percent
// sign stays.
std::string Unpercent(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

bool IsSlider(int kind) {
  return kind == SCTRL_FADER || kind == SCTRL_HFADER || kind == SCTRL_KNOB || kind == SCTRL_SCROLLBAR;
}

// The names are the last resort for a control without a table row. Null marks a kind that is
// normally not described at all.
const char* KindName(int kind) {
  switch (kind) {
    case SCTRL_BUTTON: return "Button";
    case SCTRL_FADER: return "Fader";
    case SCTRL_HFADER: return "HFader";
    case SCTRL_KNOB: return "Knob";
    case SCTRL_SCROLLBAR: return "Scrollbar";
    case SCTRL_SURROUND_PAN_DISPLAY: return "Surround Pan Display";
    case SCTRL_MASTER_EQUALIZER: return "Master Equalizer";
    default: return nullptr;
  }
}

std::string RowDescription(const SkinSectionEntry& row) {
  return row.descriptionId != 0 ? Text(row.descriptionId, row.description) : std::string(row.description);
}

std::string RowUnit(const SkinSectionEntry& row) {
  return row.unitId != 0 ? Text(row.unitId, row.unit) : std::string(row.unit);
}

bool HasTrack(int track) { return track >= 0 && track != 0xffff; }

// The description with its value part: filled into "%s" or appended.
std::string WithValue(const std::string& description, const std::string& value) {
  // With the value ": -6.000 dB", "Gain%s" and "Gain" both give "Gain: -6.000 dB". A text with
  // another conversion, such as "Gain %d", is left unfilled and gets the value after a space.
  std::vector<Conversion> conv;
  if (ParseConversions(description, &conv) && conv.size() == 1 && conv[0].cls == 's')
    return FormatChecked(description, {value});
  // An empty conv can also mean that the first conversion was refused, so the parse is repeated to
  // tell that from a text without conversions.
  if (conv.empty() && ParseConversions(description, &conv)) return Unpercent(description) + value;
  return FormatChecked(description, {value});
}

// Indexed by the control's column, so the order matters: column 2 is High and column 3 is MidHigh.
constexpr const char* kBands[4] = {"Low", "MidLow", "High", "MidHigh"};
constexpr const char* kSurroundChannels[8] = {"FL", "C", "FR", "RL", "RR", "LFE", "", ""};
constexpr const char* kSurroundBands[3] = {"Low", "MidLow", "High"};
constexpr const char* kDirectOuts[4] = {" front left+right", " rear left+right", " LFE", " front center"};

}  // namespace

std::string FormatChecked(const std::string& format, std::initializer_list<FormatValue> values) {
  std::vector<Conversion> conv;
  bool ok = ParseConversions(format, &conv) && conv.size() == values.size();
  if (ok) {
    size_t k = 0;
    // The sizes are equal whenever this loop runs, so k stays within conv; after a mismatch the
    // short circuit stops reading it.
    for (const FormatValue& v : values) ok = ok && conv[k++].cls == ValueClass(v);
  }
  if (!ok) {
    // The text is not used as a format here, so its "%%" stays doubled.
    std::string text = format;
    for (const FormatValue& v : values) text += " " + ValueText(v);
    return Limit(std::move(text));
  }
  // Literal text and filled conversions alternate: "Track %d" with 3 gives "Track " from [0, 6),
  // then "3" from [6, 8), and at ends at 8.
  std::string out;
  size_t at = 0, k = 0;
  for (const FormatValue& v : values) {
    out += Unpercent(format.substr(at, conv[k].start - at));
    out += FillOne(format.substr(conv[k].start, conv[k].end - conv[k].start), v);
    at = conv[k].end;
    ++k;
    // Once past the limit the remaining values need no formatting. The rest of the format added
    // below may still hold raw conversions, but Limit cuts it off.
    if (out.size() > kDescriptionLimit) break;
  }
  if (at < format.size()) out += Unpercent(format.substr(at));
  return Limit(std::move(out));
}

void SetDescriptionStrings(DescriptionStrings strings) { Strings() = std::move(strings); }

std::string DescribeMixerControl(const DescribedControl& c) {
  const char* kind = KindName(c.kind);
  // Controls 223 and 456 are described by their row even when their kind has no name.
  if (!kind && c.id != 223 && c.id != 456) return {};
  const SkinSectionEntry* row = nullptr;
  bool stripRow = false;
  if (HasTrack(c.track)) {
    // Row 0 counts as not found, here and in the other lookups.
    if (int r = FindSectionEntryById(StripSectionTable, c.id); r > 0) {
      row = &StripSectionTable[r];
      stripRow = true;
    }
  }
  // A track control missing from the strip table may still have a window row; it then gets no
  // "Track" prefix.
  if (!row) {
    if (int r = FindSectionEntryById(WindowSectionTable, c.id); r > 0) row = &WindowSectionTable[r];
  }
  if (!row) return kind ? std::string(kind) : std::string();

  std::string text;
  // Indexes count from 0 and the shown numbers from 1, so track 0 reads "Track 1 ".
  if (stripRow) text = FormatChecked(Text(747, "Track %d"), {c.track + 1}) + " ";
  std::string value;
  if (IsSlider(c.kind)) {
    char v[64];
    // A unity fader's conversion rounds to a tiny negative: no "-0.000".
    const double shown = std::fabs(c.displayValue) < 0.0005 ? 0.0 : c.displayValue;
    std::snprintf(v, sizeof v, ": %.3lf ", shown);
    // The value brings its own colon and leading space, so it can follow a description directly,
    // as in ": -6.000 dB".
    value = v + RowUnit(*row);
  }
  const int n = c.track + 1;
  const std::string hint = Text(902, "Right click: choose the target bus.");
  switch (c.id) {
    case 202:
    case 272: {
      std::string target;
      bool pre = false;
      // An unset auxTarget function is treated like a send without a target; calling it empty
      // would throw.
      if (!c.routing.auxTarget || !c.routing.auxTarget(c.column, &target, &pre)) {
        text += " No AUX";
      } else {
        // The row's description is left out: a knob reads ": -6.000 dB -> Bus (Pre)", while a
        // button has no value and starts at the arrow.
        text += value + " -> " + target;
        if (pre) text += " (Pre)";
      }
      text += "\n\n" + hint;
      break;
    }
    case 270: text += " -> " + c.routing.outputName + "\n\n" + RowDescription(*row); break;
    case 277:
    case 304: {
      const std::string d = RowDescription(*row);
      // The name is passed as a value and never as a format, so a percent sign in it is shown as
      // typed.
      text += d.find("%s") != std::string::npos ? FormatChecked(d, {c.trackName}) : d + c.trackName;
      break;
    }
    case 279:
    case 280: {
      std::string s = Text(641, "Recording track %d recording-Device: %s");
      // Only the first line of the text is used; without a line break, find gives npos and the
      // whole text stays.
      s = s.substr(0, s.find('\n'));
      // The number must come before the device: a text with "%s" ahead of "%d" fails the class
      // check and is shown raw with both values appended.
      text += FormatChecked(s, {n, c.routing.inputDevice});
      break;
    }
    case 301: {
      const std::string s = Text(640, "Mute track %d");
      // The text may name the output or not, and the values passed must match its conversions
      // exactly, so the presence of "%s" decides between two values and one.
      text += s.find("%s") != std::string::npos ? FormatChecked(s, {n, c.routing.outputName}) : FormatChecked(s, {n});
      break;
    }
    case 302: text += FormatChecked(Text(636, "Solo switch of track %d"), {n}); break;
    case 329:
    case 336: text += FormatChecked(RowDescription(*row) + " (%s)", {std::to_string(c.column + 1)}); break;
    case 415: {
      const std::string d = RowDescription(*row);
      text += d.find("%s") != std::string::npos ? FormatChecked(d, {c.routing.mixToFileName}) : d;
      break;
    }
    case 440: text += Text(41679, "Record state of the track"); break;
    case 441:
      // Columns 1 to 3 map to texts 41622 to 41624; another column adds nothing.
      if (c.column >= 1 && c.column <= 3)
        text += Text(41621 + c.column, c.column == 1 ? "Input monitoring off"
                                       : c.column == 2 ? "Input monitoring while recording"
                                                       : "Input monitoring always");
      break;
    default: text += WithValue(RowDescription(*row), value); break;
  }
  // Rows with several columns need the column named. The ids excluded here have already worked it
  // into their text above.
  if (row->columns > 1 && c.id != 202 && c.id != 272 && c.id != 440 && c.id != 441 && c.id != 329 && c.id != 336) {
    char suffix[64];
    if (c.id == 203 || c.id == 212 || c.id == 217) {
      std::snprintf(suffix, sizeof suffix, " (%s)", kBands[c.column & 3]);
      text += suffix;
    } else if (c.id == 352) {
      // The column counts channels first, then bands: column 10 is channel 2 and band 1, " (FR
      // MidLow)".
      std::snprintf(suffix, sizeof suffix, " (%s %s)", kSurroundChannels[c.column % 8], kSurroundBands[(c.column / 8) % 3]);
      text += suffix;
    } else if (c.id == 364) {
      if (c.column >= 0 && c.column < 4) text += kDirectOuts[c.column];
      text += "\n\n" + hint;
    } else {
      std::snprintf(suffix, sizeof suffix, " (%d)", c.column + 1);
      text += suffix;
    }
  }
  // The parts were limited one by one, but joined they can exceed the limit again.
  return Limit(std::move(text));
}

std::string DescribeMixerControl(SctrlControl* control, ProjektInfo* project, const ControlRouting& routing) {
  if (!control) return {};
  DescribedControl c;
  c.kind = control->sc_kind;
  c.id = control->sc_id;
  c.column = control->sc_column;
  c.track = control->sc_track;
  if (control->sc_kind == SCTRL_FADER || control->sc_kind == SCTRL_HFADER || control->sc_kind == SCTRL_KNOB) {
    auto* slider = static_cast<SctrlSlider*>(control);
    // Without a conversion routine the raw slider value is shown.
    c.displayValue = slider->sc_to_display ? slider->sc_to_display(control, project, control->sc_track,
                                                                   control->sc_column,
                                                                   static_cast<float>(slider->sc_value))
                                           : slider->sc_value;
  }
  c.routing = routing;
  if (project && HasTrack(c.track)) {
    int i = 0;
    // A track's index is its position in the list; past the end the name stays empty.
    for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
      if (i == c.track) {
        c.trackName = t->si_TrackName;
        break;
      }
    }
  }
  return DescribeMixerControl(c);
}

ControlRouting ProjectControlRouting(ProjektInfo* project, int track) {
  ControlRouting r;
  const SampleInfo* t = HasTrack(track) ? GetTrackByIndex(project, track) : nullptr;
  if (!t) return r;
  // The function keeps the project pointer and looks the tracks up at each call, so the project
  // must outlive the returned routing, while later changes of the sends are seen.
  r.auxTarget = [project, track](int column, std::string* name, bool* pre) {
    bool fader = false;
    const int32_t target = GetAuxSendTarget(project, track, column, &fader);
    const SampleInfo* bus = target >= 0 ? GetTrackByIndex(project, target) : nullptr;
    // Returns before writing, so name and pre keep what the caller put there.
    if (!bus) return false;
    if (name) *name = bus->si_TrackName;
    if (pre) *pre = fader;
    return true;
  };
  // The submix target counts from 1, so 3 means track index 2, and 0 or less means the track plays
  // to a device. A bus number without a track leaves the output name empty.
  if (const int bus = GetTrackSubmixTarget(nullptr, t); bus > 0) {
    if (const SampleInfo* b = GetTrackByIndex(project, bus - 1)) r.outputName = b->si_TrackName;
  } else {
    char name[128] = "";
    // A negative pair is not looked up, and the name stays empty.
    if (GetTrackOutputPair(t) >= 0) (void)GetWaveOutDeviceName(GetTrackOutputPair(t), name, sizeof name, 0);
    r.outputName = name;
  }
  char input[128] = "";
  (void)GetWaveInDeviceName(t->si_InputDevice, input, sizeof input, 0);
  r.inputDevice = input;
  return r;
}

std::string DescribeSctrlControl(const SctrlControl* control, const SkinSectionEntry* table) {
  if (!control || !table || control->sc_kind == SCTRL_PEAKMETER || control->sc_kind == SCTRL_DRAG_BAR) return {};
  const int r = FindSectionEntryById(table, control->sc_id);
  if (r <= 0) return {};
  // The row's text is returned without being used as a format, so its percent signs stay as they
  // are.
  return Limit(RowDescription(table[r]));
}

}  // namespace rx
