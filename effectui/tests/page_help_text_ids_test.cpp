// Which help text, shortcut command and menu-path command each control id
// of the effect section window names, for every id from below the first row
// to beyond the last, on both pages. The rows are written out from the list
// of the window's controls, not taken from the lookup's own table, so a row
// that names a neighbour's id, text or command, or a range one id too long
// or too short, shows at the id it moves.
#include <gtest/gtest.h>

#include <map>

#include "effectui/rack/page_help_texts.h"

namespace rx {
namespace {

struct Expected {
  int helpString;
  UINT shortcut, menuPath;
};

std::map<int, Expected> ExpectedHelpIds() {
  struct Row {
    int first, last;
    Expected e;
  };
  const Row rows[] = {
      {40600, 40600, {40608, 33938, 0}}, {40608, 40608, {40608, 33938, 0}},
      {40601, 40601, {40609, 33939, 0}}, {40609, 40609, {40609, 33939, 0}},
      {40602, 40602, {40610, 33940, 0}}, {40610, 40610, {40610, 33940, 0}},
      {40604, 40604, {33759, 33759, 0}}, {40635, 40635, {33759, 33759, 0}},
      {40605, 40605, {33760, 33760, 0}}, {40636, 40636, {33760, 33760, 0}},
      {40606, 40606, {33761, 33761, 0}}, {40607, 40607, {33762, 33762, 0}},
      {40612, 40612, {33204, 33204, 0}}, {40614, 40614, {40614, 0, 0}},
      {40615, 40615, {735, 0, 0}},       {40637, 40637, {735, 0, 0}},
      {40616, 40616, {741, 0, 0}},       {40617, 40617, {736, 0, 0}},
      {40618, 40618, {739, 32782, 0}},   {40619, 40619, {738, 33067, 0}},
      {40620, 40620, {737, 33068, 0}},   {40621, 40621, {732, 0, 0}},
      {40622, 40626, {225, 0, 0}},       {40627, 40627, {40627, 0, 0}},
      {40639, 40639, {40627, 0, 0}},     {40628, 40628, {40628, 0, 0}},
      {40629, 40629, {40629, 0, 0}},     {40631, 40631, {33924, 0, 0}},
      {40633, 40633, {126, 32903, 0}},   {40701, 40701, {126, 32903, 0}},
      {40646, 40646, {32796, 32796, 0}}, {40647, 40647, {32947, 32947, 0}},
      {40648, 40648, {33796, 33796, 0}}, {40649, 40649, {33823, 33823, 0}},
      {40656, 40656, {42024, 42024, 42024}},
      {40657, 40657, {33013, 0, 0}},     {40658, 40658, {33578, 0, 0}},
      {40659, 40659, {33302, 0, 0}},     {40660, 40660, {33758, 0, 0}},
      {40661, 40661, {33740, 0, 0}},     {40662, 40662, {33137, 0, 0}},
      {40663, 40666, {1875, 0, 0}},      {40667, 40670, {224, 0, 0}},
      {40671, 40674, {1873, 0, 0}},      {40675, 40678, {1874, 0, 0}},
      {40679, 40683, {144, 0, 0}},       {40750, 40754, {144, 0, 0}},
      {40687, 40687, {129, 39825, 0}},   {40692, 40692, {1386, 0, 0}},
      {40695, 40695, {42342, 42342, 42342}},
      {40696, 40696, {42237, 42237, 42237}},
      {40698, 40698, {40698, 0, 0}},     {40700, 40700, {125, 32983, 0}},
      {40702, 40702, {127, 33236, 0}},   {40703, 40703, {128, 33003, 0}},
      {40704, 40704, {129, 33183, 0}},   {40705, 40705, {130, 0, 0}},
      {40706, 40706, {131, 0, 0}},       {40707, 40707, {132, 0, 0}},
      {40708, 40708, {133, 0, 0}},       {40709, 40709, {134, 0, 0}},
      {40758, 40758, {134, 0, 0}},       {40710, 40710, {135, 0, 0}},
      {40759, 40759, {135, 0, 0}},       {40713, 40715, {147, 0, 0}},
      {40717, 40720, {137, 0, 0}},       {40721, 40724, {138, 0, 0}},
      {40725, 40729, {139, 0, 0}},       {40730, 40734, {140, 0, 0}},
      {40735, 40739, {141, 0, 0}},       {40740, 40744, {142, 0, 0}},
      {40745, 40749, {143, 0, 0}},       {40757, 40757, {146, 0, 0}},
  };
  std::map<int, Expected> ids;
  for (const Row& r : rows)
    for (int id = r.first; id <= r.last; ++id) ids[id] = r.e;
  return ids;
}

TEST(PageHelpTextIds, EveryControlIdNamesItsOwnTextAndCommandsAndTheRestNone) {
  const std::map<int, Expected> expected = ExpectedHelpIds();
  for (int id = 40590; id <= 40770; ++id) {
    for (bool objectPage : {false, true}) {
      SCOPED_TRACE(testing::Message() << id << (objectPage ? " on the object page" : ""));
      Expected want{0, 0, 0};
      if (id == 40711 || id == 40712 || id == 40716) {
        // The volume fader and its texts name the scope the page shows.
        want.helpString = objectPage ? 227 : 136;
      } else if (auto it = expected.find(id); it != expected.end()) {
        want = it->second;
      }
      // Set beforehand: a control without a row clears them.
      UINT shortcut = 7, menuPath = 7;
      EXPECT_EQ(HelpTextIdOfControl(id, objectPage, &shortcut, &menuPath), want.helpString);
      EXPECT_EQ(shortcut, want.shortcut);
      EXPECT_EQ(menuPath, want.menuPath);
    }
  }
  // Either command may be left unasked.
  EXPECT_EQ(HelpTextIdOfControl(40618, false, nullptr, nullptr), 739);
}

}  // namespace
}  // namespace rx
