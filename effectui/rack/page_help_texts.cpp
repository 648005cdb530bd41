/*
 * Turns a control id into tooltip text, and a help-panel section number into an action to run.
 * Tooltip text starts from a table of id ranges, which yields a help string and up to two
 * commands; the hooks then supply the texts that are joined. The control last noted under the
 * mouse is kept in one shared state, so the mouse functions must have run before
 * GetAudioFXPageTooltipText has something to show. Help sections go through a fixed lookup first,
 * then through the checks that the action asks for, and only then to the hook of its kind.
 */
#include "effectui/rack/page_help_texts.h"

#include <cstdio>

#include "platform/base/strings.h"

namespace rx {

namespace {

struct HelpRow {
  // Both ends are inclusive, so a single control repeats its id; {40622, 40626, 225, 0, 0} gives
  // five neighbouring controls help string 225.
  int first, last;  // control ids
  int helpString;
  UINT shortcut;
  UINT menuPath;
};

// Control ids to their help strings and the commands whose shortcut and
// menu path the tooltip adds.
constexpr HelpRow kRows[] = {
    {40600, 40600, 40608, 33938, 0},   {40608, 40608, 40608, 33938, 0},   {40601, 40601, 40609, 33939, 0},
    {40609, 40609, 40609, 33939, 0},   {40602, 40602, 40610, 33940, 0},   {40610, 40610, 40610, 33940, 0},
    {40604, 40604, 33759, 33759, 0},   {40635, 40635, 33759, 33759, 0},   {40605, 40605, 33760, 33760, 0},
    {40636, 40636, 33760, 33760, 0},   {40606, 40606, 33761, 33761, 0},   {40607, 40607, 33762, 33762, 0},
    {40612, 40612, 33204, 33204, 0},   {40614, 40614, 40614, 0, 0},       {40615, 40615, 735, 0, 0},
    {40637, 40637, 735, 0, 0},         {40616, 40616, 741, 0, 0},         {40617, 40617, 736, 0, 0},
    {40618, 40618, 739, 32782, 0},     {40619, 40619, 738, 33067, 0},     {40620, 40620, 737, 33068, 0},
    {40621, 40621, 732, 0, 0},         {40622, 40626, 225, 0, 0},         {40627, 40627, 40627, 0, 0},
    {40639, 40639, 40627, 0, 0},       {40628, 40628, 40628, 0, 0},       {40629, 40629, 40629, 0, 0},
    {40631, 40631, 33924, 0, 0},       {40633, 40633, 126, 32903, 0},     {40701, 40701, 126, 32903, 0},
    {40646, 40646, 32796, 32796, 0},   {40647, 40647, 32947, 32947, 0},   {40648, 40648, 33796, 33796, 0},
    {40649, 40649, 33823, 33823, 0},   {40656, 40656, 42024, 42024, 42024}, {40657, 40657, 33013, 0, 0},
    {40658, 40658, 33578, 0, 0},       {40659, 40659, 33302, 0, 0},       {40660, 40660, 33758, 0, 0},
    {40661, 40661, 33740, 0, 0},       {40662, 40662, 33137, 0, 0},       {40663, 40666, 1875, 0, 0},
    {40667, 40670, 224, 0, 0},         {40671, 40674, 1873, 0, 0},        {40675, 40678, 1874, 0, 0},
    {40679, 40683, 144, 0, 0},         {40750, 40754, 144, 0, 0},         {40687, 40687, 129, 39825, 0},
    {40692, 40692, 1386, 0, 0},        {40695, 40695, 42342, 42342, 42342}, {40696, 40696, 42237, 42237, 42237},
    {40698, 40698, 40698, 0, 0},       {40700, 40700, 125, 32983, 0},     {40702, 40702, 127, 33236, 0},
    {40703, 40703, 128, 33003, 0},     {40704, 40704, 129, 33183, 0},     {40705, 40705, 130, 0, 0},
    {40706, 40706, 131, 0, 0},         {40707, 40707, 132, 0, 0},         {40708, 40708, 133, 0, 0},
    {40709, 40709, 134, 0, 0},         {40758, 40758, 134, 0, 0},         {40710, 40710, 135, 0, 0},
    {40759, 40759, 135, 0, 0},         {40713, 40715, 147, 0, 0},         {40717, 40720, 137, 0, 0},
    {40721, 40724, 138, 0, 0},         {40725, 40729, 139, 0, 0},         {40730, 40734, 140, 0, 0},
    {40735, 40739, 141, 0, 0},         {40740, 40744, 142, 0, 0},         {40745, 40749, 143, 0, 0},
    {40757, 40757, 146, 0, 0},
};

// Has no row in kRows, so its lookup gives 0 and PageTooltipTextOf reaches the branch that asks
// for the object's description.
constexpr int kDescriptionButton = 40755;

// Fills only the text hook. Until the others are set, a tooltip is the bare help string without
// shortcut or menu path.
PageHelpTextHooks DefaultTextHooks() {
  PageHelpTextHooks h;
  h.text = [](int id) { return platform::StringTableText(id); };
  return h;
}

}  // namespace

int HelpTextIdOfControl(int controlId, bool objectPage, UINT* shortcutCommand, UINT* menuPathCommand) {
  // Cleared before the early return for the volume controls, so neither they nor an id without a
  // row leave old values with the caller.
  if (shortcutCommand) *shortcutCommand = 0;
  if (menuPathCommand) *menuPathCommand = 0;
  // The volume fader and its text name the scope the page shows.
  if (controlId == 40711 || controlId == 40712 || controlId == 40716) return objectPage ? 227 : 136;
  // The first row containing the id wins. Id 40624 lies in 40622..40626 and gives 225, with both
  // commands 0.
  for (const HelpRow& r : kRows) {
    if (controlId < r.first || controlId > r.last) continue;
    if (shortcutCommand) *shortcutCommand = r.shortcut;
    if (menuPathCommand) *menuPathCommand = r.menuPath;
    return r.helpString;
  }
  return 0;
}

PageHelpTextHooks& GetPageHelpTextHooks() {
  static PageHelpTextHooks hooks = DefaultTextHooks();
  return hooks;
}

PageHelpState& GetPageHelpState() {
  static PageHelpState state;
  return state;
}

void NoteControlUnderMouse(int controlId, bool objectPage) {
  // With 40700 current, a first report of 40701 sets the id to 0 and a second one makes 40701
  // current. Repeated reports of the same control change nothing.
  PageHelpState& s = GetPageHelpState();
  // Moving straight from one control onto another first clears the tip,
  // so the next rest shows the new control's text afresh.
  if (s.controlId == 0) s.controlId = controlId;
  else if (s.controlId != controlId) s.controlId = 0;
  s.objectPage = objectPage;
}

void ClearControlUnderMouse() { GetPageHelpState().controlId = 0; }

std::string PageTooltipTextOf(int controlId, bool objectPage) {
  const PageHelpTextHooks& h = GetPageHelpTextHooks();
  UINT shortcutCommand = 0, menuCommand = 0;
  const int id = HelpTextIdOfControl(controlId, objectPage, &shortcutCommand, &menuCommand);
  if (id == 0) {
    // The description is offered on the object page only; on the project page, or with the hook
    // unset, the tooltip stays empty.
    if (controlId == kDescriptionButton && objectPage && h.objectDescription) return h.objectDescription();
    return {};
  }
  std::string help = h.text ? h.text(id) : std::string();
  const std::string shortcut = shortcutCommand && h.shortcut ? h.shortcut(shortcutCommand) : std::string();
  std::string path;
  // With a menu path the text is the path, the shortcut in brackets, a blank line and then the
  // help string. A false result falls through to the form without a path.
  if (menuCommand && h.menuPath && h.menuPath(menuCommand, &path)) {
    std::string text = path;
    if (!shortcut.empty()) text += " [" + shortcut + "]";
    return text + "\n\n" + help;
  }
  // Without a path the shortcut joins the end of the help's first line: "Save\nWrites the file"
  // with "Ctrl+S" becomes "Save [Ctrl+S]\nWrites the file".
  if (!shortcut.empty()) {
    const size_t line = help.find('\n');
    help.insert(line == std::string::npos ? help.size() : line, " [" + shortcut + "]");
  }
  return help;
}

std::string GetAudioFXPageTooltipText() {
  const PageHelpState& s = GetPageHelpState();
  return s.controlId ? PageTooltipTextOf(s.controlId, s.objectPage) : std::string();
}

// ---- help assistant -----------------------------------------------------------------------

HelpAssistantAction BuiltInHelpAction(int section) {
  // Starts as kNone with its checks off. The effect helper leaves the checks that way, so effect
  // actions run without a selection, content or confirmation.
  HelpAssistantAction a;
  auto effect = [&a](int id, int preset, bool hasPreset) {
    a.kind = HelpAssistantAction::kEffect;
    a.effectId = id;
    a.preset = preset;
    a.hasPreset = hasPreset;
  };
  auto command = [&a](UINT id, bool objects, bool content, bool confirm) {
    a.kind = HelpAssistantAction::kCommand;
    a.command = id;
    a.needsObjects = objects;
    a.needsContent = content;
    a.confirm = confirm;
  };
  switch (section) {
    case 1: effect(237, 13, true); break;
    case 2: effect(238, 12, true); break;
    case 3: command(33538, true, false, true); break;
    case 4: command(33195, true, false, true); break;
    case 5:
    case 11: command(32973, true, false, false); break;
    case 6: effect(235, 17, true); break;
    case 7: command(33260, true, false, false); break;
    case 8: effect(350, -2, true); break;
    case 9: effect(238, 13, true); break;
    case 10: effect(362, -2, true); break;
    // Without a preset the 0 is ignored: the editor opens and no demonstration is armed.
    case 12: effect(221, 0, false); break;
    case 13: effect(350, 0, false); break;
    case 14: effect(193, 0, false); break;
    case 21: command(32873, true, false, false); break;
    case 22: effect(238, 2, true); break;
    case 23: effect(237, 5, true); break;
    case 24: effect(239, 1, true); break;
    case 25: effect(101, 1, true); break;
    case 26: effect(235, 1, true); break;
    case 27: effect(362, 0, false); break;
    case 28: effect(237, 12, true); break;
    case 29: a.kind = HelpAssistantAction::kSurround; break;
    case 30: command(33172, false, true, false); break;
    case 301:
    case 302:
    case 303: {
      // Indexed by section - 301, so the order must follow the case labels: 302 gives index 1,
      // "chorus". The names are literals, so the pointer in the returned action stays valid.
      static const char* const kNames[] = {"tape_simulation", "chorus", "de-esser"};
      a.kind = HelpAssistantAction::kPlugin;
      a.plugin = kNames[section - 301];
      break;
    }
    default: break;
  }
  return a;
}

HelpAssistantHooks& GetHelpAssistantHooks() {
  static HelpAssistantHooks hooks;
  return hooks;
}

bool RunHelpAssistantSection(ProjektInfo* project, const HelpAssistantSection& section) {
  const HelpAssistantHooks& h = GetHelpAssistantHooks();
  // A null project or a running modal dialog ends the call before the click is counted; a section
  // without an action is still counted.
  if (!project || (h.modalRunning && h.modalRunning())) return false;
  if (h.countClick) h.countClick();
  if (h.usageEvent) h.usageEvent("Help Assistent Clicked.fct");
  const HelpAssistantAction a = BuiltInHelpAction(section.number);
  if (a.kind == HelpAssistantAction::kNone) return false;
  const bool empty = h.projectEmpty && h.projectEmpty(project);
  if (a.needsObjects) {
    // An unset selection hook counts as no selection. The message depends on whether the project
    // is empty or merely has nothing selected.
    if (!(h.hasSelectedObject && h.hasSelectedObject(project))) {
      if (h.showMessage) h.showMessage(empty ? 39166 : 21250);
      return false;
    }
  }
  if (a.needsContent && empty) {
    if (h.showMessage) h.showMessage(39166);
    return false;
  }
  if (a.confirm) {
    const std::string text = section.title + "\n\n" + section.message;
    // An unset confirm hook counts as Cancel, so an action that needs confirmation cannot run
    // unasked.
    if (!(h.confirm && h.confirm(text))) return false;
  }
  switch (a.kind) {
    case HelpAssistantAction::kCommand:
      if (h.postCommand) h.postCommand(a.command);
      break;
    case HelpAssistantAction::kEffect:
      if (a.hasPreset && h.presetDemo) h.presetDemo(a.effectId, a.preset);
      if (h.openEffectEditor) h.openEffectEditor(a.effectId);
      break;
    case HelpAssistantAction::kSurround:
      if (h.surroundOn) h.surroundOn(project);
      break;
    case HelpAssistantAction::kPlugin:
      if (h.insertPlugin) h.insertPlugin(a.plugin);
      break;
    default:
      break;
  }
  // Means that the checks passed and the action was handed on; it is also returned when the hook
  // for that kind is unset.
  return true;
}

}  // namespace rx
