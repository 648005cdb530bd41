#pragma once
// The pictures of an effect rack module: each part of the module's face is
// cut out of the two skin state pictures (normal and second state) by its
// rectangle in the skin description and appended below the parts cut
// before, so the module keeps one picture strip per state. User-interface
// thread only.
#include "platform/ui/wintypes.h"
#include "shell/view/dib/dib.h"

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

}  // namespace rx
