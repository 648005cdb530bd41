/*
 * Holds the mixer layouts and colours as static objects and turns visual group names into numbers.
 * The getters hand out references to these objects, so a reset shows through references taken
 * earlier. Before the first ResetMixerLayout they hold just the values of their member
 * initialisers.
 */
#include "io/sctrl/mixer_layout.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "io/sctrl/sctrl_gdi.h"

namespace rx {
namespace {

MixerLayout g_layout, g_second;
MixerColours g_colours;

// Starts from a zeroed record, so a group missing from the tables below keeps 0 there. The second
// layout differs in its track width alone.
void Defaults(MixerLayout* l, bool second) {
  *l = MixerLayout{};
  l->section_height[1] = 95;
  l->section_height[2] = 230;
  const struct {
    int group;
    uint32_t bit;
  } hide[] = {{1, 0x2},      {2, 0x4},       {6, 0x2000},     {7, 0x4000},   {8, 0x8000},  {9, 0x10000},
              {18, 0x1000000}, {19, 0x100000}, {20, 0x200000}, {21, 0x400000}, {24, 0x800000}};
  for (const auto& h : hide) l->hide_bit[h.group] = int32_t(h.bit);
  for (int g : {1, 2, 6, 7, 8, 9, 14, 18, 19, 20, 21, 22, 23, 24}) l->companion[g] = g;
  const struct {
    int group, id;
  } buttons[] = {{1, 421}, {2, 422}, {6, 429}, {7, 434}, {8, 438}, {9, 439}, {19, 442}, {24, 443}};
  for (const auto& b : buttons) l->hide_button[b.group] = b.id;
  // The count 13 stands in the loop and in strip_order_count too; all three change together.
  const int order[] = {14, 7, 15, 1, 8, 16, 2, 9, 17, 6, 4, 5, 3};
  for (int i = 0; i < 13; ++i) l->strip_order[i] = order[i];
  l->strip_order_count = 13;
  l->track_height = 557;
  l->head_width = 40;
  l->track_width = second ? 0 : 120;
  l->master_width = 120;
  l->tail_width = 85;
  l->left_width = 40;
  l->right_width = 205;
  l->window_width = 981;
  l->mixer_height = 580;
  l->visible_auxes = 1;
  l->visible_master_slots = 8;
  l->visible_snapshots = 8;
  l->fader_min_db = -70.0f;
}

}  // namespace

MixerLayout& GetMixerLayout() { return g_layout; }
MixerLayout& GetSecondMixerLayout() { return g_second; }
MixerColours& GetMixerColours() { return g_colours; }

void ResetMixerLayout() {
  Defaults(&g_layout, false);
  Defaults(&g_second, true);
  g_colours = MixerColours{};
  for (auto& pair : g_colours.section_bg) {
    pair[0] = 0xC8C8C8;
    pair[1] = 0xAAAAAA;
  }
  g_colours.value = 0xF0F0F0;
  g_colours.grayed_peak = 0xC8C8C8;
  g_colours.active_snapshot_text = 0x0000F0;
  g_colours.knob_mark = 0xDCDCDC;
  g_colours.knob_mark_default = 0x505050;
  // Pens 11 and 12 are set from the two mark colours, so this follows their assignment.
  SctrlSetKnobMarkPen(11, g_colours.knob_mark);
  SctrlSetKnobMarkPen(12, g_colours.knob_mark_default);
  g_colours.zoomed_fader_scale = 60;
  g_colours.paint_selections = 5;
}

int ParseVisualGroup(const char* value) {
  if (!value) return 0;
  while (*value == ' ' || *value == '\t') ++value;
  // Digits are read up to the first other character, so "12 x" gives 12; the number is returned
  // without a range check.
  if (std::isdigit(static_cast<unsigned char>(*value)) || *value == '-') return int(std::strtol(value, nullptr, 10));
  static const struct {
    const char* name;
    int group;
  } names[] = {{"input0", 14}, {"input2", 21}, {"input", 7}, {"midi0", 18}, {"midi2", 20}, {"midi", 19},
               {"aux0", 15},   {"aux2", 8},    {"aux", 1},   {"fx0", 16},   {"fx2", 9},    {"fx", 2},
               {"eq0", 17},    {"eq2", 22},    {"eq", 6},    {"info0", 23}, {"info", 24},  {"pan", 4},
               {"surpan", 5},  {"main", 3}};
  // A name matches as a prefix and case counts, so "aux2 left" gives 8. With "aux" ahead of "aux2"
  // in the table it would give 1.
  for (const auto& n : names)
    if (std::strncmp(value, n.name, std::strlen(n.name)) == 0) return n.group;
  return 0;
}

}  // namespace rx
