#pragma once
// The pictures of an effect rack module: each part of the module's face is
// cut out of the two skin state pictures (normal and second state) by its
// rectangle in the skin description and appended below the parts cut
// before, so the module keeps one picture strip per state. User-interface
// thread only.
#include <memory>
#include <vector>

#include "platform/ui/wintypes.h"
#include "guikit/dib/dib.h"

namespace rx {

// Cuts the part `key` of `section` out of both state pictures. The strips
// start without a bitmap (CDIB::Free). When the strips hold parts already, a rectangle of another width is widened to
// the strips' full width (left 0), the parts are appended below and offset
// is (0, strip height - rectangle top); otherwise the strips become the
// two parts and offset is (0, -rectangle top). part receives the first
// state's cut. The result (also written to out) is the part inside the
// strip: left 0, its top, right = its width, bottom = top + its height;
// all zeros, with nothing changed, when the key is missing or the
// rectangle does not lie inside the state pictures.
RECT* LoadRackSkinPart(RECT* out, const char* section, const char* key, const CDIB& firstState,
                       const CDIB& secondState, CDIB* firstStrip, CDIB* secondStrip, CDIB* part, POINT* offset);

// The three full-size pictures of an effect section ("<prefix>_off",
// "<prefix>_on", "<prefix>_hi"; "FXSection_up" and "FXSection_dn" for the
// prefix "FXSection") from the skin folder. True when the off and the on
// picture loaded; a missing picture stays null.
bool LoadSectionPictures(const char* prefix, std::unique_ptr<CDIB>* off, std::unique_ptr<CDIB>* on,
                         std::unique_ptr<CDIB>* highlight);

// The look of a section's popup menus.
struct AudioFXMenuLook {
  int textHeight = 11;
  COLORREF background = RGB(43, 137, 255);
  COLORREF text = RGB(255, 232, 23);
  int textHeightSelected = 12;
  COLORREF backgroundSelected = RGB(255, 232, 23);
  COLORREF textSelected = RGB(43, 137, 255);
};
// Reads "MenuTxtHeight", "MenuBG", "MenuFG", "MenuTxtHeightSel",
// "MenuBGSel" and "MenuFGSel" of a section into the look: a colour only
// when the key exists and each component lies in 0..255, a height only in
// 6..100; everything else keeps what the look held.
void ReadSectionMenuLook(const char* section, AudioFXMenuLook* look);

// The corners of a section's window region: "NumPoints" corners read from
// "Point_0", "Point_1", ... (x, y each). Empty unless there are more than
// three (and at most 256) corners.
std::vector<POINT> ReadSectionRegion(const char* section);

}  // namespace rx
