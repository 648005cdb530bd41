/*
 * Builds the program's menu bar in code, once for the project windows and once for the main frame,
 * and stores both as menu resources of the program module. Each top-level menu has its own builder
 * that returns one popup tree, and ProjectMenu strings these trees together. FrameMenu builds the
 * same bar again and lets KeepFrameCommands take out the commands FrameAnswers turns down, so an
 * item is written once for both bars. No state is kept between calls: the menus are plain values,
 * built afresh and handed over by AddMainMenuResources.
 */
#include "shell/menus/main_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/app/vel4_app.h"
#include "shell/document/doc_command_table.h"
#include "shell/frame/frame_commands.h"
#include "shell/frame/skin_choice_command.h"
#include "shell/menus/menu_commands.h"

namespace rx {
namespace {

using ui::dlg::MenuResource;
using ui::dlg::MenuResourceItem;

// The shortcut and menu editor.
constexpr unsigned kCmdShortcutEditorItem = 33311;
// How the project views and the time display look.
constexpr unsigned kCmdViewFont = 32950, kCmdTimeDisplayFont = 33141, kCmdDefaultColours = 33588;

// The labels carry no keys: the menus show the keys of the shortcut table
// in force after a tab when they open.
MenuResourceItem C(UINT id, std::string text) { return ui::dlg::MenuCommand(id, std::move(text)); }
// Takes both arguments by value and moves them on, so this layer adds no copy of the subtree. A
// list written in braces is still copied once into the vector, since an initializer list gives
// only const elements. An empty list is accepted and makes a popup without entries;
// KeepFrameCommands takes such a popup out of the frame's bar, while nothing here filters the
// project bar.
MenuResourceItem P(std::string text, std::vector<MenuResourceItem> entries) {
  return ui::dlg::MenuPopup(std::move(text), std::move(entries));
}
// A separator sends no command. KeepFrameCommands passes over entries that are no popup and have
// id 0, so no real command may ever be given 0: it would stay in the frame's bar whether or not
// the frame answers it.
MenuResourceItem S() { return ui::dlg::MenuSeparator(); }

// Numbered items "first" .. "first + count - 1" labelled "<label> n".
std::vector<MenuResourceItem> Numbered(UINT first, int count, const std::string& label, int from = 1) {
  std::vector<MenuResourceItem> items;
  // Ids and label numbers run side by side but start apart. With first 32821, count 9 and from 2,
  // the loop makes 32821 with the ending 2 up to 32829 with the ending 10. A count of zero gives
  // an empty list. The whole run of ids must be free, as nothing here notices when another item
  // already has one of them.
  for (int i = 0; i < count; ++i) items.push_back(C(first + static_cast<UINT>(i), label + std::to_string(from + i)));
  return items;
}

// ---- File ------------------------------------------------------------------------------------

MenuResourceItem FileMenu() {
  // The tree is one expression: nested braces make the submenus, and the order written is the
  // order shown. New, Open, the recent file and Exit stay in the main frame's bar by the list in
  // FrameAnswers; the rest, Save among them, stays only if IsFrameCommand accepts its id. Most ids
  // are bare numbers, so the compiler cannot notice a mistyped one: the item would show its label
  // and send another command. Some labels hold letters outside ASCII in plain char strings, so
  // saving the source in another encoding can change their bytes.
  return P("&File",
           {C(ID_FILE_NEW, "Ne&w..."), C(32907, "&New project..."), C(ID_FILE_OPEN, "&Open..."),
            C(32899, "Load project..."), C(32983, "Load a&udio file..."),
            P("&Import",
              {C(32897, "RAM wave project..."), C(32898, "Hard disk wave project..."), C(32803, "Import sample..."),
               C(32805, "Import sample into the project..."), C(33374, "Load objects..."),
               C(33504, "Arrangement from an EDL clip list..."), C(42298, "Convert an EDL..."),
               C(33535, "CD layout (TOC) file..."), C(42025, "Import DVD Audio...")}),
            S(), C(ID_FILE_SAVE, "&Save"), C(ID_FILE_SAVE_AS, "Save &As..."), C(42239, "Save a cop&y as..."),
            C(33203, "Save arrangement comp&lete to..."), C(33817, "Save the wave view as an arrangement"),
            C(33638, "Save as &template for new arrangements"), C(33373, "Save selected o&bjects..."),
            C(33206, "&Close project"), S(),
            P("&Export",
              {C(33003, "&Wave file..."), C(33511, "Wave file &24 bit..."), C(33510, "Wave file 20 bit..."),
               C(33509, "Wave file 16 bit..."), C(33555, "&MP3 file..."), C(39688, "&Ogg Vorbis file..."),
               C(33554, "Windows Me&dia file..."), C(42240, "AAC..."), C(33726, "Real Audio file..."),
               C(33518, "Compressed WAV file..."), C(33558, "QuickTime file..."), C(33559, "AIFF 16 bit..."),
               C(33560, "AIFF 24 bit..."), C(33561, "AIFF 32 bit float..."), C(33004, "Raw PCM dump..."),
               C(33902, "Sampler export..."), S(), C(32984, "Save as other &format (mono, stereo...)..."),
               C(32960, "&Bounce the arrangement..."), C(42329, "Export podcast..."),
               C(57612, "Send as &e-mail..."), S(), C(33503, "Save as EDL clip list..."),
               C(42299, "EDL conversion 1"), C(42300, "EDL conversion 2"), C(42301, "EDL conversion 3")}),
            P("&Project",
              {C(33019, "Project &information..."), C(33000, "Project &text..."), C(33928, "Projekt Status..."),
               C(32972, "Media link..."), C(32908, "R&ename Project..."), C(39720, "Lin&k projects..."),
               C(33058, "&Append to another project"), S(), C(32912, "LR Wave -> 1 &Mono"),
               C(32913, "1 Mono -> &LR Wave"), C(32915, "Make it one track"), C(32916, "Make it two tracks"), S(),
               C(33017, "&Unbenutzte Samples löschen"), C(39789, "Copy the waves of other folders..."),
               C(32934, "&Grafik Neuberechnen"), C(33046, "Delete the undo steps"),
               C(33375, "Open the HD project folder"), C(33376, "Open the RAM project folder")}),
            P("&Desktop", {C(32985, "Load desktop..."), C(32986, "Save desktop...")}),
            C(33782, "Delete project..."), S(), C(ID_FILE_MRU_FIRST, "Recent File"), S(), C(ID_APP_EXIT, "E&xit")});
}

// ---- Edit ------------------------------------------------------------------------------------

MenuResourceItem MouseModeMenu() {
  // The ids jump, 33011, 33013, 33302 and so on, so this list cannot come from Numbered. The entry
  // 33351 lies directly behind the grip modes that EditMenu numbers from 33346 to 33350:
  // lengthening that run by one would give this id to two items with different labels.
  return P("&Mouse mode",
           {C(33011, "&Object mode"), C(33013, "Object/&Volume"), C(33302, "&Zoom mode"), C(33578, "&Cut mode"),
            C(33758, "&Erase mode"), C(33740, "&Resample mode"), C(33137, "&Draw Volume"), S(),
            C(33010, "Field mode"), C(33012, "Volume mode"), C(33351, "Universalmodus"), C(33198, "Scrubbing Modus"),
            C(33307, "Mark objects"), C(33139, "Draw Panorama"), C(33080, "Kurven mit Objekten verknüpfen"), S(),
            C(33138, "Wave: Field"), C(33135, "Wave: Draw Wave shape"), C(33136, "Wave: Draw Volume"), S(),
            C(33009, "Right mouse key"), C(33353, "Two-button scheme of the older version")});
}

// The zero crossing items do not stand in id order. The start uses 32877 for next and 32879 for
// previous, the end 32878 and 32880. The step items further down do run in order, 33176 to 33179.
// Numbering the first group like the second would swap the start's previous crossing with the
// end's next one. In the beat items the length doubles from 1 to 16 while the id rises by one,
// 33072 to 33076.
MenuResourceItem RangeMenu() {
  return P("R&ange",
           {C(32781, "Range over &all"), C(32874, "Range to the start"), C(32875, "Range to the end"),
            C(32779, "Range to the &left"), C(32780, "Range to the &right"),
            S(), C(32877, "Start to the next zero crossing"), C(32879, "Start to the previous zero crossing"),
            C(32878, "End to the next zero crossing"), C(32880, "End to the previous zero crossing"),
            C(33078, "Both edges to zero crossings"), S(), C(33176, "Start a step left"),
            C(33177, "Start a step right"), C(33178, "End a step left"), C(33179, "End a step right"), S(),
            C(33072, "1 beat long"), C(33073, "2 beats long"), C(33074, "4 beats long"), C(33075, "8 beats long"),
            C(33076, "16 beats long"), S(), C(32881, "Mark only horizontally"), C(33834, "Nur linken Kanal bearbeiten"),
            C(33835, "Nur rechten Kanal bearbeiten"), S(), C(32890, "Bereich splitten"),
            C(33223, "Bereich splitten für &Video"), C(33795, "Range over the selected objects")});
}

MenuResourceItem StoredRangesMenu() {
  // F1 is written out and the run behind it starts at F2, so the two must fit together: 32820
  // here, then 32821 to 32829 for F2 to F10. The next id, 32830, belongs to the item added right
  // after the run, so the run cannot be made longer by raising its count alone.
  std::vector<MenuResourceItem> items = {C(32820, "Store range as F1")};
  // The loop keeps the temporary vector alive until it ends, so the items can be moved out of it
  // and not copied. The loop variable has to be a non-const reference for that; nothing reads the
  // emptied items afterwards.
  for (MenuResourceItem& i : Numbered(32821, 9, "Store range as F", 2)) items.push_back(std::move(i));
  items.push_back(C(32830, "&Anderen..."));
  items.push_back(S());
  items.push_back(C(32831, "Go to range F1"));
  // Split like the storing items: 32831 is F1, and the run gives 32832 to 32840 for F2 to F10.
  // Storing and going to the same range therefore lie 11 ids apart, for example 32824 and 32835
  // for F5. Changing the start of one run breaks that distance, while the labels would still look
  // right.
  for (MenuResourceItem& i : Numbered(32832, 9, "Go to range F", 2)) items.push_back(std::move(i));
  items.push_back(S());
  items.push_back(C(32924, "&Bereichs-Manager..."));
  items.push_back(C(32937, "Bereichs-E&ditor..."));
  // Moving the list leaves the local vector spent, so further entries have to be added above this
  // point.
  return P("Stored ran&ges", std::move(items));
}

MenuResourceItem MarkersMenu() {
  // The first item has no number in its label and an id of its own, 33562, far from the two
  // numbered runs below, so it cannot be drawn into either. The blank that ends its label is part
  // of the text the menu gets.
  std::vector<MenuResourceItem> items = {C(33562, "Set marker "), C(32842, "&Anderen..."), S()};
  // Without a last argument the labels count from 1: 32843 is marker 1 and 32852 is marker 10. The
  // run begins right behind 32842, the item above the separator, so it has no room to grow
  // downwards.
  for (MenuResourceItem& i : Numbered(32843, 10, "Set marker ")) items.push_back(std::move(i));
  items.push_back(S());
  // A second run over the same ten marker numbers, with ids 33026 to 33035. Each of these numbers
  // is thus offered under two ids, marker 3 for instance under 32845 above and 33028 here. Both
  // counts should change together if the menu is to offer the same markers in both ways.
  for (MenuResourceItem& i : Numbered(33026, 10, "Set marker at the cursor ")) items.push_back(std::move(i));
  items.push_back(S());
  items.push_back(C(33063, "Marker an Bereichs&kanten"));
  items.push_back(C(33070, "Markers at low level..."));
  items.push_back(C(33634, "Markers from the objects"));
  items.push_back(C(33435, "Marker at the next free number"));
  items.push_back(C(33966, "Set new markers during record at record position"));
  items.push_back(S());
  items.push_back(C(33573, "Lösche Marker"));
  items.push_back(C(39771, "Delete the markers in the range"));
  items.push_back(C(33585, "Delete all markers"));
  items.push_back(S());
  items.push_back(C(32923, "&Marker / CD Track-Manager..."));
  items.push_back(C(39741, "Copy the object's markers into the project"));
  items.push_back(C(39742, "Copy the object's markers as CD markers"));
  return P("Mar&kers", std::move(items));
}

MenuResourceItem ObjectsMenu() {
  // Colour 1 to Colour 20 take the ids 33110 to 33129. The first item after the separator has
  // 33131, not 33130, which is why it is added by itself and not by a longer run. The list is
  // complete before it moves into its submenu further down.
  std::vector<MenuResourceItem> colours = Numbered(33110, 20, "Colour ");
  colours.push_back(S());
  colours.push_back(C(33131, "Colours for the foreground"));
  colours.push_back(C(32910, "Objekthinter&grundfarbe..."));
  colours.push_back(C(32933, "Objektvorde&rgrundfarbe..."));
  // Each step operation twice: by the step the user chose, and by the
  // table's second step (for keys of their own).
  std::vector<MenuResourceItem> move, fine;
  // Starts at zero so that the loop has a defined bound even if the call below were to leave it
  // untouched.
  int steps = 0;
  // The step operations are read from a table kept elsewhere, so a row added there turns up in
  // both submenus without a change here. The count comes back through the argument and belongs to
  // the returned pointer; the rows are only read, and this function does not free them.
  const ObjectStepCommand* step = ObjectStepCommands(&steps);
  for (int i = 0; i < steps; ++i) {
    // One row of the table gives two items with the same text at the same place in their lists,
    // variant0 here and variant1 below. Only the title of the submenu shows the user which of the
    // two is meant, so exchanging the ids would go unnoticed on screen.
    move.push_back(C(step[i].variant0, step[i].text));
    fine.push_back(C(step[i].variant1, step[i].text));
  }
  // The three prepared lists are moved in where their submenus belong, each used once. If the step
  // table had no rows, both step submenus would still be made, empty, and only the main frame's
  // bar would lose them. The move calls need their std:: prefix because a local vector is itself
  // named move. Labels are no safe way to find a command: Lock is 32815 for objects here and 33818
  // for tracks in TracksMenu.
  return P("O&bjects",
           {C(32942, "Split at the cursor"), C(33640, "Trenne Objekte an Marker Position"),
            C(33755, "Split objects at marker positions"), C(33941, "Join the selected objects"),
            C(33235, "Objekte tr&immen"), C(32864, "Keep only the selected objects"), S(), C(32810, "C&opy"),
            C(32811, "C&ut"), C(32814, "I&nsert"), C(32819, "De&lete"), C(32939, "Du&plicate"),
            C(39834, "Duplicate behind"), C(33023, "Copy several times..."), C(32809, "Ne&w object"),
            C(33366, "&Destruktives Bearbeiten..."), C(33964, "Give the object a file of its own"), S(),
            C(32973, "Object editor..."), C(32981, "Object list..."), C(32911, "Rename..."),
            C(33144, "Move to a position..."), C(33687, "Objekt zur Play Cursor Position"),
            C(33953, "Arrange evenly..."), C(33410, "Move step..."), C(42327, "Move into the range"), S(),
            P("&Select",
              {C(32940, "Objekte &selektieren"), C(33951, "Select the objects in the range on all tracks"),
               C(32941, "Selektion &umschalten"), C(33926, "Select none"), C(33954, "Select the next object"),
               C(33955, "Select the previous object"), C(33041, "Objekt-&Lasso")}),
            P("&Group and lock",
              {C(32812, "Gruppe &bilden"), C(32813, "Ungroup"), C(32815, "Lock"), C(32817, "Unlock"),
               C(32818, "&Hotspot"), C(42054, "Hotspot at the cursor"), C(32994, "Loop the object"),
               C(33676, "Objekte stummschalten"), C(39920, "Bypass the object effects"), S(),
               C(34456, "Both channels"), C(34457, "Left channel only"), C(34458, "Right channel only"),
               C(34461, "Pan settings...")}),
            P("Move by step", std::move(move)), P("Move by the second step", std::move(fine)),
            P("Colour", std::move(colours)),
            P("&Takes",
              {C(33394, "Takes..."), C(33395, "To the original recording position"),
               C(33397, "Set as the original recording position"), C(42072, "Takes replace on all tracks")}),
            P("Curves and &crossfades",
              {C(32993, "Delete the selected volume points"), C(33273, "Delete the selected panorama points"),
               C(33565, "Delete the selected points of both curves"), S(), C(32921, "Crossfade editor..."),
               C(33597, "Asymmetric crossfade"), C(33642, "Crossfade active"),
               C(39779, "Exp. (fade out slowly first, and then fast)"),
               C(39780, "Log. (fade out fast first, and then slowly)"), C(39747, "Crossfade editor option")})});
}

MenuResourceItem TracksMenu() {
  // Several items are near twins that only the id and a word in the label keep apart. Cutting is
  // 33288 for tracks, 33298 for their range and 33799 in the group marked (tracks); inserting has
  // 33286, 33300, 33301 and 33797. Check which handler an id reaches before moving a label to
  // another one. Lock, Mute, Solo and Record have the ids 33818 to 33821, but related items with
  // distant ids stand between them, as the order follows the subject and not the number.
  return P("Track&s",
           {C(33321, "Add a stereo track"), C(33633, "Add tracks..."), C(33283, "Insert empty tracks"),
            C(33320, "Insert an empty track at the range"), C(33833, "New AUX Bus"), C(33962, "New master track"), S(),
            C(33285, "C&opy Track(s)"), C(33288, "&Cut Track(s)"), C(33284, "&Delete Track(s)"),
            C(33286, "&Insert Track(s)"), S(), C(33299, "Copy the range of the tracks"),
            C(33298, "Cut the range of the tracks"), C(33295, "Delete the range of the tracks"),
            C(33300, "Insert the clip"), C(33301, "Insert the clip, moving what follows"),
            C(33797, "Insert the clip (tracks)"), C(33799, "Cut (tracks)"), C(33798, "Delete (tracks)"), S(),
            C(33828, "Activate next track"), C(33829, "Activate previous track"), C(33818, "Lock"),
            C(39731, "Lock all"), C(33819, "Mute"), C(33901, "Mute the group"), C(33820, "Solo"),
            C(33827, "Solo-exklusiv"), C(33821, "Record"), S(),
            C(34405, "&Fold track"), C(33748, "Minimize Track"), C(33750, "Maximize Track"), C(33751, "Minimize none"),
            C(34407, "Hide in the mixer"), C(42325, "Fold and hide in the mixer"), C(42326, "Show in the mixer"),
            C(33895, "Track view option 1"), C(33896, "Track view option 2"), C(33874, "Show the buses"),
            C(33352, "Spur Information...")});
}

MenuResourceItem EditMenu() {
  // The larger submenus come from their own builders, called in place. They share no data, so the
  // order of the calls decides only where the submenus appear. Grip is the numbered run that
  // counts from 0: 33346 is Grip mode 0 and 33350 is Grip mode 4. The numbers in the Move mode
  // labels, 8, 16 and 32, are mere text here; the items are told apart by their ids 33361, 33670
  // and 33672. Cut, Copy and Paste stand as the numbers 57635, 57634 and 57637, so a search for a
  // constant's name will not find them here.
  return P("&Edit",
           {C(32968, "&Undo"), C(32969, "&Redo"), C(33383, "Undo &history..."), S(), C(57635, "Cu&t"),
            C(57634, "&Copy"), C(57637, "&Paste"), C(32804, "&Delete"), S(), C(32806, "E&xtract"),
            C(33077, "Copy to a &new project"), C(33297, "K&opieren und Löschen"), C(33296, "Stille"),
            C(32807, "Insert si&lence"), C(32922, "M&ix the clip in"), C(32929, "O&verwrite with the clip"),
            C(33238, "Differentiate"), C(33890, "Destruktiver Wave Bearbeitungsmodus"), S(), RangeMenu(),
            StoredRangesMenu(), MarkersMenu(), ObjectsMenu(),
            TracksMenu(), S(), MouseModeMenu(),
            P("Snap", {C(33048, "Mouse sn&ap active"), C(33047, "Snap on"), C(32944, "Snap off"),
                       C(33978, "Snap to &object edges"), C(33979, "&Grid from the range"),
                       C(33980, "Snap to &beats"), C(33981, "Snap to CD &frames"), C(32945, "Snap to the frame"), S(),
                       C(33050, "Auto crossfade on/off"), C(33049, "Auto crossfade on"),
                       C(33051, "Auto crossfade off")}),
            P("Object move mode",
              {C(33358, "Normal"), C(33359, "Objekte verbinden 1 Spur"), C(33360, "Move all later objects"),
               C(33361, "Move mode 8"), C(33670, "Move mode 16"), C(33672, "Move mode 32")}),
            P("Grip", Numbered(33346, 5, "Grip mode ", 0))});
}

// ---- View ------------------------------------------------------------------------------------

MenuResourceItem ViewMenu() {
  // The order is by meaning even where the ids disagree: the 4 minute zoom has 33948 but stands
  // between 60 seconds, 33147, and 10 minutes, 33148. The row units are written out because their
  // ids have gaps, 33788 being followed by 33794 and 33967, so a numbered run would hit other
  // commands. The analyser submenu holds submenus of its own, which KeepFrameCommands reaches by
  // recursion. The access letters directly in this menu are all different; a new entry should take
  // a free one, since Windows does not run an item at once when two share a letter.
  return P("&View",
           {C(32772, "Zoom &In"), C(32774, "Zoom &Out"), C(32775, "Zoom &whole object"), C(32773, "&Range as section"),
            C(32771, "One pixel, one sample"), C(33655, "Ausschnitt zum Play Cursor/Letzte Stop Position"),
            P("&Zoom level",
              {C(33145, "Zoom field 1s"), C(33146, "Zoom field 10 s"), C(33147, "Zoom field 60 s"),
               C(33948, "Zoom field 4 min"), C(33148, "Zoom field 10 min"), S(), C(33651, "User zoom level 1"),
               C(33652, "User zoom level 2"), C(33653, "User zoom level 3"), C(33654, "User zoom level 4")}),
            P("&Section",
              {C(32768, "To the start"), C(32769, "A section left"), C(32770, "Half a section left"),
               C(32776, "Half a section right"), C(32777, "A section right"), C(32778, "To the end"), S(),
               C(32784, "Links-Bewegung im Scroll-Modus"), C(32785, "Rechts-Bewegung im Scroll-Modus"),
               C(33067, "Links-Bewegung im Seitenmodus"), C(33068, "Rechts-Bewegung im Seitenmodus"), S(),
               C(33872, "Ausschnitt zum Bereichsanfang"), C(33873, "Ausschnitt zum Bereichsende"),
               C(32978, "Track marker left"), C(32979, "Track marker right"), C(32976, "Object edge left"),
               C(32977, "Object edge right"), C(33807, "Range to the marker left"),
               C(33808, "Range to the marker right"), C(33805, "Range to the object edge left"),
               C(33806, "Range to the object edge right")}),
            P("&Vertical",
              {C(32794, "Zoom in vertically"), C(32797, "All values"), C(32795, "Range as vertical section"),
               C(32793, "One pixel, one value"), C(33866, "Zoom to 0dB"), S(), C(32790, "To the top"),
               C(32791, "A section up"), C(32792, "Half up"), C(32798, "Half down"), C(32799, "A section down"),
               C(32800, "To the bottom"), S(), C(33181, "Zoom in wave shape"), C(33182, "Zoom out wave shape")}),
            S(),
            P("&Display",
              {C(32787, "&1 section"), C(32788, "&2 sections"), C(32789, "&3 sections"),
               C(33752, "Aktiviere nächsten Ausschnitt"),
               C(33753, "Aktiviere vorherigen Ausschnitt"), C(34491, "Activate the first pane"), S(),
               C(32796, "2 tracks"), C(32947, "Stereo display"), C(33823, "Activate volume curve"),
               C(33822, "Pan-Curve active"), C(39829, "Comparisonics waveform display"), S(),
               C(32948, "Darstellungs-Optionen..."), C(33927, "Ra&ster- und Gitter-Einstellungen...")}),
            C(kCmdArrangementSkin, "Pro&ject window skin..."),
            P("Time &units",
              {C(32884, "&Samples"), C(32885, "&Milliseconds"), C(33673, "Hour/Min/Sek"), C(33152, "CD frames"),
               C(32886, "SMPTE"), C(32887, "25 frames per second"), C(32888, "30 frames per second"),
               C(32889, "Bars (4/4)"), C(33505, "SMPTE and milliseconds"), C(33586, "Feet and frames (40)"),
               C(33587, "Feet and frames (16)")}),
            P("Sna&pshots",
              {C(33611, "Store track state 1"), C(33612, "Store track state 2"), C(33613, "Store track state 3"),
               C(33614, "Store track state 4"), C(33619, "Track state 1"), C(33620, "Track state 2"),
               C(33621, "Track state 3"), C(33622, "Track state 4"), S(), C(33615, "Store view 1"),
               C(33616, "Store view 2"), C(33617, "Store view 3"), C(33618, "Store view 4"), C(33623, "View 1"),
               C(33624, "View 2"), C(33625, "View 3"), C(33626, "View 4")}),
            S(),
            P("&Analyzer",
              {C(33275, "&Analyzer window"), C(33708, "Oscillograph"), C(33709, "Phase correlation"),
               C(33710, "Peak meter"), C(33711, "Spectroscope"), C(33719, "Spectrogramme"), C(33969, "Analyser 6"),
               C(33970, "Bitmeter"), C(33837, "Another analyser window"), C(33838, "One more like the last"),
               C(39713, "Playback analysers"), C(33868, "Master as the source"), S(),
               P("&Display",
                 {C(33713, "Grid"), C(33712, "Analyser option 4"), C(33731, "Analyser option 8"),
                  C(33735, "Analyser option 16"), C(33836, "Show peak meter values"), C(33839, "Show peak hold"),
                  C(33855, "RMS"), C(33930, "Non-linear dB scale"), C(33968, "No palette")}),
               P("&Range",
                 {C(33931, "-6 dB Max"), C(33718, "0 dB Max"), C(33714, "6 dB Max"), C(33884, "-10 dB Min "),
                  C(33715, "-30 dB Min"), C(33716, "-60 dB Min"), C(33717, "-90 dB Min"),
                  C(39765, "Reference peak...")}),
               P("&Peak hold and decay",
                 {C(33840, "Short peak hold time"), C(33841, "Long peak hold time"),
                  C(33848, "Permanent peak hold"), C(33843, "User defined hold..."), S(),
                  C(33850, "Quick peak decay"), C(33851, "Medium peak decay"), C(33854, "Slow peak decay"),
                  C(33853, "User defined decay..."), S(), C(33732, "Fast"), C(33733, "Average"),
                  C(33734, "Slow"), C(33862, "User defined speed...")}),
               P("&Bands and scales",
                 {C(33727, "Bands: each"), C(33728, "Bands: maximum"), C(33729, "Bands: average"),
                  C(33863, "Frequency bands..."), S(), C(33736, "Scale 1"), C(33737, "Scale 2"),
                  C(33738, "Scale 3"), C(33739, "Scale 4")}),
               S(), C(33958, "FFT parameters..."), C(33859, "Load the analyser setup..."),
               C(33860, "Save the analyser setup...")}),
            P("&Time display",
              {C(33140, "Big time display"), S(), C(33354, "1 row"), C(33355, "2 rows"), C(33356, "3 rows"),
               C(33357, "4 rows"), C(33793, "5 rows"), S(), C(33785, "Row unit 1"), C(33786, "Row unit 2"),
               C(33787, "Row unit 3"), C(33788, "Row unit 4"), C(33794, "Row unit 5"), C(33967, "Row unit 6"),
               C(33983, "Row unit 7"), C(33986, "Row unit 8"), C(33987, "Row unit 9"), C(33988, "Row unit 10"),
               C(33990, "Row unit 11"), S(), C(33800, "Line 1"), C(33801, "Line 2"), C(33802, "Line 3"),
               C(33803, "Line 4"), C(33804, "Line 5")}),
            P("Vid&eo",
              {C(42237, "Video window"), C(33897, "Original video size"), C(33900, "Double video size"),
               C(33898, "Half video size"), C(33899, "Quarter video size"), S(), C(33219, "&25 Pixel"),
               C(33220, "&50 Pixel"), C(33221, "&100 Pixel"), C(33222, "2&00 Pixel")}),
            P("&CD meter",
              {C(42030, "Audio CD 74 min."), C(42028, "Audio CD 80 min."), C(42029, "Audio CD 90 min."),
               C(42031, "DVD Video stereo (16 Bit)"), C(42032, "DVD Video stereo (24 Bit)"),
               C(42033, "DVD Audio 4 channel (16 Bit)"), C(42034, "DVD Audio 4 channel (24 Bit)"),
               C(42035, "MP3 CD 80 min. (128 kbit)"), C(42036, "MP3 CD 80 min. (192 kbit)"),
               C(42345, "MP3 DVD  (128kbit)"), C(42346, "MP3 DVD  (192kbit)"), S(), C(42037, "Display in bytes"),
               C(42038, "Display in minutes")})});
}

// ---- Process ---------------------------------------------------------------------------------

MenuResourceItem ProcessMenu() {
  // The ids reach from 1559 to 39871 and are mixed with those of other menus, so no range test can
  // tell whether a command belongs here; its place in this list is all there is. The stereo
  // submenu has a single entry, 33538. If the frame does not answer that command, the submenu is
  // left empty and KeepFrameCommands removes it with its title. Changing the sample rate, 1559,
  // and doing so into a new project, 1563, are separate commands and not one command with a
  // choice.
  return P("&Process",
           {C(32873, "&Normalize..."), C(33266, "Normalize object &volume"), C(39691, "Loudness adaption"),
            C(32872, "&Fade in/out..."), C(33197, "Remove DC &offset..."), C(32936, "F&ilter..."), S(),
            C(32869, "Double the &amplitude"), C(32868, "&Halve the amplitude"), C(32867, "&Silence"),
            C(32870, "Invert the &phase"), C(33264, "Invert the left channel"), C(33265, "Invert the right channel"),
            C(32871, "Reverse"), C(33257, "S&witch Channels"), C(32967, "Create &loop"),
            C(33196, "Abort the running process"), S(),
            C(32918, "&Resampling / Timestretching..."), C(1559, "Change the sample rate..."),
            C(33310, "New project with another sample rate..."), C(1563, "Sample rate into a new project..."),
            C(39871, "Tempo wizard..."), S(),
            P("&Effects",
              {C(32998, "&Equalizer..."), C(1562, "Comb filter &bank..."), C(33053, "Dynami&cs..."),
               C(33365, "Bandora..."), C(32919, "Ech&o / Delay"),
               C(33277, "Acoustics &simulator..."), C(33276, "Con&volution..."), C(33867, "Amp simulation..."),
               C(33323, "Stereo Enhancer..."), C(32920, "Hall"), C(33368, "DirectX plug-Ins..."),
               C(33172, "Apply all real-time effects")}),
            P("&Bits and samples",
              {C(32951, "Double the sample count"), C(32952, "Halve the sample count"),
               C(32914, "Convert the bit resolution..."), C(33262, "To 16 bit"), C(33263, "To 32 bit float"),
               C(33893, "Recalculate the samples")}),
            P("S&tereo", {C(33538, "Split stereo channels")}),
            P("&Generate", {C(33279, "Wellenform Generator..."), C(33636, "SMPTE sync signal...")}), S(),
            C(33367, "Process objects"), C(33195, "Edit in &melodrom"), C(33975, "Batch processing...")});
}

// ---- Restoration ------------------------------------------------------------------------------

MenuResourceItem RestorationMenu() {
  // The three steps of the effect section use named constants from an included header, so a new
  // value there carries over here. The bare numbers beside them do not follow anything and must be
  // kept in step by hand. The settings items come in pairs, load before save: 33773 and 33774 for
  // cleaning, 33946 and 33947 for mastering. The equalizer's 226 is far below the other ids, but
  // it is compared like any other command, as only 0 is treated differently.
  return P("&Restoration",
           {C(33234, "Take a &noise print"), C(33309, "Deno&iser..."), C(33241, "Noise &Reduction..."),
            C(33322, "Dehissing..."), C(226, "&FFT Equalizer..."), C(42024, "Spectral Cleaning..."),
            C(33260, "D&eclipping..."), C(42343, "Remove &applause..."), S(), C(33209, "Remove &silence..."),
            C(39743, "Strip the silence of the objects..."),
            S(),
            P("Effect sec&tion",
              {C(39689, "Open cleaning effects rack..."), C(39690, "Open mastering effects rack..."), S(),
               C(kCmdStepImport, "&Import"), C(kCmdStepCleaning, "&Cleaning"), C(kCmdStepExport, "&Export"), S(),
               C(33773, "Load Cleaning FX Settings"), C(33774, "Save Cleaning FX Settings"),
               C(33946, "Load Mastering FX Settings"), C(33947, "Save Mastering FX Settings"),
               C(33949, "Reset Cleaning and Mastering FX"), C(33943, "Master effect chain")}),
            P("Anal&ysis",
              {C(33942, "Analyse aller Objekte"), C(33944, "Analyse erstes selektiertes Objekt"),
               C(33945, "Analyse aller selektierten Objekte")}),
            P("&Wizards",
              {C(33759, "Cleaning Wizard..."), C(33760, "Mastering Wizard..."), C(33761, "Track Wizard"),
               C(33762, "CD Wizard")}),
            C(39729, "Options of the destructive effects...")});
}

// ---- Record ----------------------------------------------------------------------------------

MenuResourceItem RecordMenu() {
  // No single rule leads from the number in a label to its id. Play modes 0 to 2 are 33200 to
  // 33202, output modes 1 to 3 are 33550 to 33552, and punch markers 4 and 8 are 39707 and 39708.
  // In the track input submenu Stereo, 33370, comes before Mono, 33369, so the place in the list
  // is no guide either. Handlers have to go by the id alone, and entries may be rearranged freely
  // as long as each label keeps its own id.
  return P("Re&cord",
           {C(kCmdRecord, "&Record..."), C(33217, "Record &now"), C(33989, "Record &pause"), S(),
            P("P&lay",
              {C(33014, "Play / stop"), C(33671, "Play / stop (no preload)"), C(33924, "Object Play State"),
               C(33965, "Stop"), C(33590, "Stop und Sprung zur aktuellen Position"), C(33037, "&Abspielen neustarten"),
               C(33022, "Forward/Backward"), S(), C(33212, "Plays over the cut"), C(33213, "Play to the range start"),
               C(33214, "Play from the range start"), C(33215, "Play from the range end"),
               C(33216, "Play to the range end"), C(39800, "Preview"), S(),
               C(33200, "Play mode 0"), C(33201, "Play mode 1"), C(33202, "Play mode 2"),
               C(33506, "Stop after every object")}),
            P("Play c&ursor",
              {C(33024, "Cursor to the range start"), C(33025, "Cursor to the range end"), C(32782, "zum &Anfang"),
               C(32783, "zum &Ende")}),
            P("Play &settings",
              {C(32954, "&Playback parameters..."), C(5157, "Play dialog..."), C(33228, "Pre-roll..."),
               C(33261, "Dither..."), C(33258, "Play in 16 bit"), C(33259, "Play in 32-bit float"),
               C(33550, "Output mode 1"), C(33551, "Output mode 2"), C(33552, "Output mode 3"),
               C(33001, "Play through several soundcards"), C(33290, "Project mode 1"), C(33291, "Project mode 2"),
               C(33205, "Closes all Audio Devices"), C(290, "Output device capabilities...")}),
            S(), C(33324, "Punch In - mode"), C(33396, "Punch In - recording"), C(33326, "Punch In - Start marker"),
            C(33327, "Punch In - End marker"), C(39707, "Punch marker 4"), C(39708, "Punch marker 8"),
            C(33328, "Deletes Punch-Marker"), C(39709, "Delete the other punch markers"), S(),
            C(33398, "Live Input mode"), C(39695, "Playback while recording"), C(39718, "Record without Playback"),
            C(33289, "Input M&onitoring"), C(39697, "Monitoring of armed tracks"), C(39717, "Input levels only"),
            C(39824, "Monitor mode"), S(),
            P("Track &input",
              {C(33370, "Stereo"), C(33369, "Mono"), C(33371, "Left"), C(33372, "Right")}),
            C(42342, "VoiceOver..."), C(33158, "&Transport console"), C(33007, "Synchronisation..."),
            C(33060, "Synchronisation settings..."), C(39703, "Synchronisation aktiv"),
            C(33598, "Disk cache..."), C(39721, "Track bouncing quality...")});
}

// ---- CD --------------------------------------------------------------------------------------

MenuResourceItem CdMenu() {
  // Index range 1 is an item of this menu, while ranges 2 to 10 sit in the submenu next to it:
  // 33161 for the first, then 33162 to 33170 from the run. The id after that, 33171, already
  // belongs to the item for the TOC, so a count of 10 would offer an eleventh range that sends
  // that command. The audio, MP3 and data burning items are separate commands with unrelated ids,
  // so none of them can be derived from another.
  return P("C&D",
           {C(33150, "&Set track marker"), C(33151, "Set a subindex marker"), C(33160, "Set &pause marker"),
            C(39693, "Set track marker automatically"), C(33537, "Track markers at low level"),
            C(33156, "Set track marker to object edges"), C(33781, "Track marker recognition..."), S(),
            C(33155, "Remove &marker"), C(33157, "Remove all track markers"), S(), C(33382, "CD track list..."),
            C(39772, "CD Text / MP3 ID Editor..."), C(33154, "Show the TOC"), C(33583, "Objects as CD tracks"),
            C(33174, "Offset of the first track..."), C(33159, "Set auto pause length..."),
            C(33161, "Select index range 1"), P("Index ranges", Numbered(33162, 9, "Select index range ", 2)), S(),
            C(33183, "Burn project onto CD"), C(42041, "Audio-CD brennen..."), C(39825, "MP3-CD/DVD brennen..."),
            C(39814, "Burn data CD/DVD..."), C(33871, "Back the project up on a CD or DVD..."),
            C(33153, "CD image and TOC..."), C(33171, "TOC only..."), C(33173, "Volume into the files"),
            C(33267, "Bounce into one track (24 bit)"), S(), C(33236, "&Load audio CD..."),
            C(34477, "Create Audio DVD..."), C(34490, "Create Audio DVD (2)..."), C(33204, "Print the cover..."), S(),
            P("Disc &information",
              {C(33377, "Disc in the drive..."), C(33378, "Drive..."), C(33381, "Disc options..."),
               C(33763, "Hole Länge des Rohlings..."), C(33764, "Hole Länge des VIPs"),
               C(33765, "Hole Anzahl der Tracks")}),
            P("&Track tools",
              {C(33766, "Teste auf mehrere Objekte im Track"), C(33767, "Teste auf Material pausen im Object"),
               C(33768, "Setze TrackPausen auf 2 Sekunden"), C(33769, "Lösche alle Nicht TrackMarker"),
               C(33770, "Lösche überflüssige TempSubindizes"), C(33771, "Setze ObjectPausen auf 2 Sekunden"),
               C(33772, "PhysischeMaterialPausen verbessern"), C(33775, "Suche gute Startmarker fuer ein Objekt"),
               C(33776, "Suche gute Startmarker für alle Objekte"), C(33777, "Marker anhören"),
               C(33778, "Marker nach rechts"), C(33779, "Marker nach links")}),
            P("&Online",
              {C(42223, "Identify the tracks..."), C(39806, "Identify the album by its markers..."),
               C(42222, "Search the album..."), C(39811, "Submit the CD..."), C(39809, "CDDB Display Disc"),
               C(39810, "Delete the stored lookups"), C(39807, "FreeDB Proxy Options..."),
               C(39812, "FreeDB User Data..."), C(33747, "Connect to the Internet")})});
}

// ---- Options ---------------------------------------------------------------------------------

MenuResourceItem OptionsMenu() {
  // The first item opens the shortcut editor. Its id, 33311, is also declared as
  // kCmdShortcutEditor in the editor's header, where it marks the one command that is never
  // hidden. The two constants are not tied to each other, so a change has to be made in both;
  // otherwise the exception would protect a number that no longer opens the editor. The same care
  // applies to the other constants defined at the top of this source, while those from included
  // headers follow their header.
  return P("&Options",
           {C(kCmdShortcutEditorItem, "&Keyboard shortcuts and menus..."),
            P("Shortcut &lists",
              {C(42171, "Text list"), C(42172, "Text list with dots"), C(42173, "Text list with lines"),
               C(42174, "All shortcuts (CSV)"), C(42175, "Menu with shortcuts (CSV)"), C(42176, "List..."),
               C(33312, "Refresh the shortcut texts")}),
            C(kCmdRestoreOriginalSettings, "Restore original program settings"), S(),
            C(kCmdViewFont, "&Font Selection..."), C(kCmdTimeDisplayFont, "Font for &Time Display..."),
            C(kCmdDefaultColours, "Default &colours"), C(33815, "Farbeinstellungen..."),
            P("Colou&rs",
              {C(32930, "Samples"), C(32931, "Sample background"), C(32965, "Grid"), C(32992, "Volume curve"),
               C(33233, "Panorama curve"), C(33002, "Window background"), C(33707, "Set Sample Envelope Colour"),
               C(33894, "Set color for RMS View"), C(33591, "Object background 1"), C(33720, "Object background 2"),
               C(33594, "Arrangement kind"), C(33595, "View colour 1"), C(33721, "View colour 2"),
               C(33722, "View colour 3"), C(33723, "View colour 4"), C(33741, "View colour 5"),
               C(33742, "View colour 6"), S(), C(32995, "Oscillograph grid"), C(32996, "Oscillograph background"),
               C(32997, "Oscillograph signal"), C(33142, "Time display"), C(33143, "Time display background"),
               C(33856, "Peak upper color"), C(33857, "Peak middle color"), C(33858, "Peak lower color")}),
            P("&Grid lines",
              {C(32892, "Solid"), C(32893, "Dashed"), C(32894, "Dotted"), C(32895, "Dash dot dot"),
               C(32896, "Dash dot"), C(33363, "<keine>")}),
            P("Tool&bars",
              {C(33512, "Werkzeugleiste..."), C(33513, "Positionsleiste..."), C(33515, "Maus-Modus-Leiste..."),
               C(33516, "Bereichsleiste..."), S(), C(33522, "Werkzeugleiste"), C(33523, "Positionsleiste"),
               C(33525, "Maus-Modus-Leiste"), C(33526, "Bereichsleiste"), C(33520, "Zurücksetzen aller Toolbars"),
               C(33517, "Toolbar Style ändern"), S(), C(33553, "Show tips")}),
            S(), C(33274, "DSP load in the status line"), C(33635, "Track marker edge setting..."),
            C(42043, "VST Plugin Pfad einstellen..."),
            // Switches of the program's flag words that name no feature of
            // their own.
            P("Further s&witches",
              {C(33956, "Flags 0x1"), C(33957, "Flags 0x2"), C(33589, "Flags2 0x2000"),
               C(33637, "Flags2 0x20000000"), C(33704, "Flags3 0x1000"), C(33706, "Flags3 0x4000"),
               C(33272, "Program switch"), C(33878, "Mixer strip option"), C(39757, "Bus closed"),
               C(39888, "Mix option")}),
            S(), C(32987, "Default language"), C(32988, "Other language"),
            C(33239, "English locale"), C(33240, "German locale")});
}

// ---- Window and Help -------------------------------------------------------------------------

MenuResourceItem WindowMenu() {
  // Cascade, the two tilings and Arrange are named in FrameAnswers, so this menu cannot become
  // empty in the main frame's bar, whatever IsFrameCommand says of the rest. The object effects
  // are written out because their ids have gaps: effect 7 is 34449, effect 8 is 34451, and effects
  // 11 to 13 lie in other ranges altogether. A run of 13 from 34443 would already be wrong at
  // effect 8.
  return P("&Window",
           {C(ID_WINDOW_CASCADE, "&Cascade"), C(ID_WINDOW_TILE_HORZ, "Tile &Horizontally"),
            C(ID_WINDOW_TILE_VERT, "Tile &Vertically"), C(ID_WINDOW_ARRANGE, "&Arrange icons"),
            C(33021, "&Restore the positions"), S(), C(33040, "&Minimise the wave projects"),
            C(33237, "Hi&de the wave projects"), C(33680, "Activate the project window"), S(), C(33271, "Mi&xer"),
            C(33870, "Mixer Setup..."),
            P("Mixer settings",
              {C(39792, "Save the mixer set-up..."), C(39793, "Save the mixer set-up (2)..."),
               C(39795, "Load the mixer set-up..."), C(39798, "Save the track set-up..."),
               C(39799, "Load the track set-up..."), C(33882, "Copy Track Effect Settings"),
               C(33883, "Paste Track Effect Settings"), C(33887, "Reset Track Effect Settings"),
               C(33885, "Reset AUX Sends"), C(42063, "Mixer control on"), C(42064, "Mixer control off"),
               C(39701, "Master mute"), C(39702, "Master solo")}),
            P("Track effects",
              {C(33932, "Track EQ..."), C(33934, "Track Dynamics..."), C(33936, "Track Delay/Reverb..."),
               C(33935, "Track effect 5..."), C(39635, "Track effect 6..."), C(39636, "Track effect 7..."),
               C(39637, "Track effect 8..."), C(39639, "Track effect 9..."), C(33437, "Plug-in editor...")}),
            P("Object effects",
              {C(34443, "Object effect 1..."), C(34444, "Object effect 2..."), C(34445, "Object effect 3..."),
               C(34446, "Object effect 4..."), C(34447, "Object effect 5..."), C(34448, "Object effect 6..."),
               C(34449, "Object effect 7..."), C(34451, "Object effect 8..."), C(34452, "Object effect 9..."),
               C(34453, "Object effect 10..."), C(39919, "Object effect 11..."), C(42333, "Object effect 12..."),
               C(42334, "Object effect 13...")}),
            P("Surround",
              {C(33536, "Surround Editor"), C(33796, "Surround mode"), C(42332, "Track surround"),
               C(42039, "Create surround transitions"), C(42027, "None"), C(42040, "None (reset crossfade)"),
               C(42044, "Apply to all other"), C(33876, "5.1 Surround Master"), C(33877, "LFE only"),
               C(33831, "AUX Bus")}),
            S(), C(40706, "&Tools window")});
}

MenuResourceItem HelpMenu() {
  // None of these items is in the fixed list of FrameAnswers, not even the library's help and
  // About commands. Help therefore appears in the main frame's bar only as far as IsFrameCommand
  // accepts its ids, and would vanish altogether if it accepted none. Tutorial videos 1 to 5 have
  // the consecutive ids 34400 to 34404, so their numbers and ids must be moved together when one
  // is added or taken out.
  return P("&Help",
           {C(kCmdTasks, "&Tasks"), C(ID_HELP, "&Help"), C(ID_HELP_INDEX, "Help &index"),
            C(ID_HELP_FINDER, "Help t&opics"), C(ID_CONTEXT_HELP, "&What is this?"), C(ID_DEFAULT_HELP, "Default help"),
            C(33572, "Help &file"), C(39694, "Open manual"), C(33232, "Tip of the &day..."), S(),
            C(33057, "&System information..."), C(39822, "Check for &updates..."), C(34271, "Online services..."),
            C(42335, "Community"), C(42336, "Blog"), C(39805, "Synthesizer set-ups"), S(),
            P("Tutorial &videos",
              {C(33783, "Show Tutorial Video for device connection"), C(33784, "Show Tutorial Video"),
               C(39828, "Tutorial video of melodrom"), S(), C(34400, "Tutorial video 1"),
               C(34401, "Tutorial video 2"), C(34402, "Tutorial video 3"), C(34403, "Tutorial video 4"),
               C(34404, "Tutorial video 5")}),
            S(),
            C(ID_APP_ABOUT, "&About restorix...")});
}

// A project window's menu: every command of the document, the view and
// the main frame; the main frame's own (no project open) only what works
// without one.
MenuResource ProjectMenu() {
  // The order of the calls is the order on the bar, with File at position 0 and Help at 9. The
  // access letters differ across the bar: Restoration has R, so Record answers to C and CD to D.
  // Code that finds a menu by position depends on this order, and inserting a builder shifts the
  // position of each one after it. Every call builds a new tree that the caller may change freely.
  return {FileMenu(), EditMenu(),  ViewMenu(),   ProcessMenu(),     RestorationMenu(),
          RecordMenu(),   CdMenu(),    OptionsMenu(), WindowMenu(), HelpMenu()};
}

// The main frame answers its own commands and the class library's file,
// window and exit commands without a project window.
bool FrameAnswers(UINT id) {
  // The commands listed here pass without IsFrameCommand being asked. They are why File and Window
  // always keep at least some entries in the main frame's bar.
  switch (id) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_MRU_FIRST: case ID_APP_EXIT: case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ: case ID_WINDOW_TILE_VERT: case ID_WINDOW_ARRANGE:
      return true;
    default:
      // Any other id, Save and the help commands among them, stands or falls by this answer. A new
      // command that should work without a project must be accepted there, or its item silently
      // drops out of the main frame's bar while the project bar still shows it.
      return IsFrameCommand(id);
  }
}

// Filters the given menu in place, depth first, calling itself for each submenu. A submenu holding
// two commands the frame does not answer first loses both, is then found empty by the caller and
// goes as well, title included. Entries that stay keep their order. Because the menu passed in is
// changed, the caller must own a copy it can spare.
void KeepFrameCommands(MenuResource& menu) {
  // The head has no step: the index moves on only when an entry stays. The size is read anew on
  // each pass because entries are erased on the way.
  for (size_t i = 0; i < menu.size();) {
    MenuResourceItem& item = menu[i];
    // The submenu has to be filtered before the test below, which asks whether anything is left in
    // it. In the opposite order a submenu that loses all its commands would stay as an empty
    // title.
    if (item.popup) KeepFrameCommands(item.entries);
    // A popup is judged by its entries alone and its own id is not looked at; anything else is
    // judged by its id, and id 0 stays. A submenu counts as empty only without any entry, so one
    // left with nothing but separators depends on what the inner call's tidying has made of them.
    const bool drop = item.popup ? item.entries.empty() : item.id != 0 && !FrameAnswers(item.id);
    if (drop) {
      // Erasing shifts the later entries down and leaves the reference taken above pointing at a
      // different entry or past the end, so it must not be used from here on.
      menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i));
      // Skips the step, as the next entry now has the current index. If B goes from A, B, C at
      // index 1, C moves to index 1 and is looked at next; stepping on would let C through
      // untested.
      continue;
    }
    ++i;
  }
  // Comes after the loop because taking out commands can leave separators at the edges or next to
  // each other. Each level of the menu gets its own call, since every submenu passes through this
  // function too.
  TidyMenuSeparators(menu);
}

// The main frame's own menu: the project windows' as far as it works
// without a project, in the same places.
MenuResource FrameMenu() {
  // Builds a tree of its own and does not take the one meant for the project windows, so the
  // filter below cannot touch that one.
  MenuResource menu = ProjectMenu();
  // Entries are only removed, not moved, so the order of the menus holds. Their positions may not:
  // if Process were dropped as a whole, Restoration would stand at 3 and not at 4. Code that
  // serves both bars should not look for a menu by its index.
  KeepFrameCommands(menu);
  return menu;
}

}  // namespace

// Registers the two bars under separate resource ids. Both have to come from the same builders, or
// an item could differ between the main frame and a project window. The builders run twice in all,
// once directly and once through FrameMenu, and neither call relies on the other having gone
// first.
void AddMainMenuResources() {
  ui::dlg::ProgramModule().AddMenu(kMainMenuResource, ProjectMenu());
  // What the main frame keeps is settled here, when the bar is built. A later change in what
  // IsFrameCommand answers does not reach this resource unless the menu is built and added again.
  ui::dlg::ProgramModule().AddMenu(kMainFrameResource, FrameMenu());
}

}  // namespace rx
