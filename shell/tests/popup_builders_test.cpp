// The program's own popup menus of the project window, item by item in
// their order: ids, texts, separators and submenus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "shell/view/popup_builders.h"

namespace rx {
namespace {

// "id text" per command, "-" per separator, "[title" ... "]" around a submenu.
void Flatten(const ui::dlg::MenuResource& items, std::vector<std::string>* out) {
  // Entries are taken in their stored order, and the popup test comes first, so a submenu adds its
  // title and contents but not its own id or flags.
  for (const ui::dlg::MenuResourceItem& item : items) {
    if (item.popup) {
      out->push_back("[" + item.text);
      // The submenu's entries go into the same list, and the brackets alone keep the nesting
      // visible. In POPUP_TRACKTYPE, for example, "33352 Track Information..." follows a "]" and
      // so belongs to the outer menu; without that mark it would look like one more entry of
      // "[Track Effects".
      Flatten(item.entries, out);
      out->push_back("]");
    } else if ((item.flags & MF_SEPARATOR) != 0) {
      out->push_back("-");
    } else {
      // The text is taken as stored, with its ampersand for the access key and the tab before the
      // shortcut, so a change to either shows up as a difference.
      out->push_back(std::to_string(item.id) + " " + item.text);
    }
  }
}

// AddViewPopupMenus has to run first, as it puts the menus where FindMenu on the program module
// looks them up by name. Each menu is then flattened to a list of strings and compared with the
// list expected for it.
TEST(ViewPopupMenus, TheProgramsOwnMenusHoldTheirItemsInOrder) {
  AddViewPopupMenus();
  struct Case {
    const char* menu;
    std::vector<std::string> items;  // of its first submenu
  };
  // The lists are exact down to upper and lower case: Undo has "Ctrl+z" in POPUP_PROJECT but
  // "Ctrl+Z" in POPUP_OBJECT. Separators at the end of a menu count too, as in POPUP_TRACKRECORD.
  // An empty list, as for POPUP_TRACKMUTE, still asks for a menu with a first submenu, but one
  // without entries. A new or moved command needs its line changed here as well.
  const Case cases[] = {
      {"POPUP_PROJECT", {"32968 &Undo\tCtrl+z", "32969 &Redo\tCtrl+a", "-", "33159 Set auto pause length..."}},
      {"POPUP_TRACK",
       {"32968 &Undo\tCtrl+z", "32969 &Redo\tCtrl+a", "-", "32814 I&nsert", "-",
        "39693 Set track marker automatically\tCtrl+M", "33156 Set track marker to object edges",
        "33755 Split objects at marker positions\tCtrl+T"}},
      {"POPUP_OBJECT",
       {"32968 &Undo\tCtrl+Z", "32969 &Redo\tCtrl+A", "-", "32942 Split\tT", "32811 C&ut", "32810 C&opy",
        "32814 I&nsert", "32819 &Delete\tDel", "33538 Split stereo channels", "-",
        "33266 Normalize &object volume\tN", "33197 Remove DC &offset", "-", "33277 Acoustics &simulator...",
        "33368 DirectX plug-Ins...",
        // The object's pan dialog: this program's own item.
        "34461 &Pan settings...", "32918 &Resampling/Timestretching...", "42024 Spectral Cleaning...",
        "33195 Edit in &melodrom", "-", "33172 Apply all real-time effects"}},
      {"POPUP_CROSSFADE",
       {"39778 Linear crossfade", "39779 Exp. (fade out slowly first, and then fast)",
        "39780 Log. (fade out fast first, and then slowly)", "-", "[Surround transitions", "42027 None",
        "42040 None (reset crossfade)", "42044 Apply to all other", "-", "]"}},
      {"POPUP_LOCATOR",
       {"33150 &Set track marker", "33160 Set &pause marker", "-", "39693 Set track marker automatically\tCtrl+M",
        "33156 Set track marker to object edges", "-", "33155 Remove &marker\tDel",
        "33585 &Remove all markers\tCtrl+Del", "-", "33382 CD track list...", "-", "[Units of measurement",
        "32884 &Samples", "32885 &Milliseconds", "33673 Hours/Min/Sec", "33152 &CD frames", "]"}},
      {"POPUP_HORIZONTAL_VIRTUAL",
       {"32978 Track marker left", "32979 Track marker right", "-", "32976 Object edge left",
        "32977 Object edge right", "-", "32775 Zoom whole object", "-", "33145 Zoom field 1s",
        "33146 Zoom field 10 s", "33147 Zoom field 60 s", "33948 Zoom field 4 min", "33148 Zoom field 10 min", "-",
        "33181 Zoom in wave shape", "33182 Zoom out wave shape"}},
      {"POPUPMENUV",
       {"33009 Right mouse key", "-", "33011 Object mode", "33010 Field mode", "33012 Volume mode",
        "33013 Object/Volume", "33137 Draw Volume", "33139 Draw Panorama"}},
      // The menus a language module may hold: the program's own stand-ins,
      // with the ids of the commands they name.
      {"POPUP_TRACKRECORD", {"39696 &Input switch", "42245 &Reset input", "-"}},
      {"POPUP_TRACKRECORD2", {"33370 Stereo", "33369 Mono", "33371 Left", "33372 Right"}},
      {"POPUP_TRACKTYPE",
       {"34405 &Fold track", "33748 Minimize Track", "33750 Maximize Track", "33751 Minimize none", "-",
        "34407 &Hide in the mixer", "34408 Re&build the mixer strip", "[Track Properties", "33819 Mute", "33820 Solo",
        "33827 Solo-exklusiv", "33821 Record", "33818 Lock", "-", "33823 Volume Curve active",
        "33822 Panorama Curve active", "-", "33830 Submix Bus", "33831 AUX Bus", "]", "[Insert/Delete Tracks",
        "33283 Insert empty Track(s)", "33832 New Submix Bus", "33833 New AUX Bus", "-", "33284 &Delete Track(s)", "]",
        "[Track Effects", "33882 Copy Track Effect Settings", "33883 Paste Track Effect Settings",
        "33887 Reset Track Effect Settings", "-", "33934 Track Dynamics...", "33936 Track Delay/Reverb...",
        "33932 Track EQ...", "33881 Track Sound FX...", "33437 Track Plugins...", "]", "33352 Track Information...",
        "-", "39748 Track Freeze", "39749 Track Unfreeze"}},
      {"POPUP_TRACKOUTPUT", {}},
      {"POPUP_TRACKMUTE", {}},
      {"POPUP_TRACKSOLO", {}},
      {"POPUP_HORIZONTAL_PHYSICAL",
       {"32775 Whole project", "32773 Range as section", "-", "32978 Marker left", "32979 Marker right", "-",
        "33145 Zoom field 1s", "33146 Zoom field 10 s", "33147 Zoom field 60 s", "33948 Zoom field 4 min",
        "33148 Zoom field 10 min"}},
      {"POPUP_VERTICAL",
       {"32794 Zoom in vertically", "32797 All values", "32795 Range as section", "33866 Zoom to 0 dB", "-",
        "32790 To the top", "32792 Half up", "32798 Half down", "32800 To the bottom"}},
      {"POPUP_GRID",
       {"33048 &Snap on/off", "-", "33978 Snap to &object edges", "33979 &Grid from the range",
        "33980 Snap to &beats", "33981 Snap to CD &frames", "-", "33927 Grid and raster &settings..."}},
      {"POPUP_PHYSICAL",
       {"32968 &Undo\tCtrl+z", "32969 &Redo\tCtrl+a", "-", "32811 C&ut", "32810 C&opy", "32814 I&nsert",
        "32819 &Delete\tDel"}},
      {"POPUP_VIDEO",
       {"33897 Original video size", "33900 Double video size", "33898 Half video size",
        "33899 Quarter video size", "-", "32972 Media link...", "[Video height", "33219 &25 Pixel",
        "33220 &50 Pixel", "33221 &100 Pixel", "33222 2&00 Pixel", "]"}},
      {"POPUP_SNAPSHOT_VIP",
       {"39710 &Load Snapshot", "39711 &Save Snapshot", "39712 &Delete Snapshot", "-",
        "39733 Restore &mute and solo", "39735 Restore &record arm", "39736 Restore loc&k", "-",
        "39738 Section &width", "39737 Section &position", "39740 &Number of visible tracks",
        "39739 Visible &track range", "42328 &Value range"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const ui::dlg::MenuResource* menu = ui::dlg::ProgramModule().FindMenu(c.menu);
    // These three checks protect the use of front() and its entries below: a null pointer or an
    // empty menu would otherwise be read. A failure ends the whole test, so the menus after it in
    // the table are not compared.
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->empty());
    // The named menu is a shell around the real one: its first item is a popup, and the commands
    // are the entries of that popup.
    ASSERT_TRUE(menu->front().popup);
    std::vector<std::string> items;
    // Flattening starts below the outer popup, so its title is not part of the expected lists. The
    // list is new for each menu because Flatten appends and does not clear.
    Flatten(menu->front().entries, &items);
    // Comparing whole vectors checks the number of items, their order and their texts in one step,
    // and a failure prints both lists under the menu's name from the trace.
    EXPECT_EQ(items, c.items);
  }
}

}  // namespace
}  // namespace rx
