/*
 * Turns each designer notification into one walk over the listeners, giving Broadcast the
 * notification's mask bit and a lambda that calls the matching handler. A lambda that returns true
 * ends the walk, and Broadcast reports whether that happened. Plain notifications return false so
 * that the walk carries on, while QueryControlType and DialogMessage use the early stop to form an
 * answer. Pointer arguments pass through unchanged, so what one listener writes through them is
 * there for the next one and for the caller.
 */
#include "guikit/framework/designer_listener.h"

namespace rx {

using Listener = CQV_BeautyDialogDesignerListener;

// The lambda captures by reference, so the arguments are read in place while the walk runs. The
// handler's own parentheses keep its commas from splitting the macro argument.
#define RX_DESIGNER_BROADCAST(bit, call) \
  Broadcast<Listener>(bit, [&](Listener* l) { l->call; return false; })

void CQV_BeautyDialogDesignerListenerAccu::DialogSize(CQV_Sender* s, UINT type, int cx, int cy) {
  RX_DESIGNER_BROADCAST(kQVDD_DialogSize, OnDialogSize(s, type, cx, cy));
}
void CQV_BeautyDialogDesignerListenerAccu::DesignerContext(CQV_Sender* s, int value) {
  RX_DESIGNER_BROADCAST(kQVDD_Context, OnDesignerContext(s, value));
}
void CQV_BeautyDialogDesignerListenerAccu::DialogSectionRead(CQV_Sender* s, std::string* dialogName,
                                                             CQVIniFileReader* reader) {
  // dialogName is the caller's string, so a listener that rewrites it changes the name that later
  // listeners see.
  RX_DESIGNER_BROADCAST(kQVDD_DialogSectionRead, OnDialogSectionRead(s, dialogName, reader));
}
void CQV_BeautyDialogDesignerListenerAccu::TemplateSetsOpened(CQV_Sender* s, CQVIniFileReader* reader,
                                                              CQVControlTemplateCacheEntry* controls,
                                                              CQVControlTemplateCacheEntry* dialogs) {
  RX_DESIGNER_BROADCAST(kQVDD_TemplateSetsOpened, OnTemplateSetsOpened(s, reader, controls, dialogs));
}
void CQV_BeautyDialogDesignerListenerAccu::CreateUnknownControl(CQV_Sender* s, const std::string& name,
                                                                RECT position, bool create, CWnd** window) {
  // The same window pointer goes to each listener in turn, so a later one can overwrite an earlier
  // one's window. The default handler writes nothing, so *window must hold its starting value
  // before the call.
  RX_DESIGNER_BROADCAST(kQVDD_CreateUnknownControl, OnCreateUnknownControl(s, name, position, create, window));
}
void CQV_BeautyDialogDesignerListenerAccu::InitUnknownControl(CQV_Sender* s, const std::string& name,
                                                              const std::string& templateName, RECT position,
                                                              bool create, void* reserved, int* id,
                                                              CQVControlTemplateCacheEntry* set) {
  RX_DESIGNER_BROADCAST(kQVDD_InitUnknownControl,
                        OnInitUnknownControl(s, name, templateName, position, create, reserved, id, set));
}
void CQV_BeautyDialogDesignerListenerAccu::ReleaseUnknownControl(CQV_Sender* s, const std::string& name,
                                                                 RECT position, bool create) {
  RX_DESIGNER_BROADCAST(kQVDD_ReleaseUnknownControl, OnReleaseUnknownControl(s, name, position, create));
}
// Each answer is inverted to fit the stop rule. With answers yes, no, yes the lambda gives false,
// then true, the third listener is not asked, and the final negation yields false. A listener that
// takes this bit without overriding the handler answers false and so refuses each type.
bool CQV_BeautyDialogDesignerListenerAccu::QueryControlType(CQV_Sender* s, const std::string& type) {
  // The walk stops at the first "no", which is then the answer.
  return !Broadcast<Listener>(kQVDD_QueryControlType, [&](Listener* l) { return !l->OnQueryControlType(s, type); });
}
void CQV_BeautyDialogDesignerListenerAccu::ControlSectionRead(CQV_Sender* s, DesignerControlRecord* record,
                                                              CQVIniFileReader* reader) {
  RX_DESIGNER_BROADCAST(kQVDD_ControlSectionRead, OnControlSectionRead(s, record, reader));
}
void CQV_BeautyDialogDesignerListenerAccu::InitUniButton(CQV_Sender* s, QVButtonInitData* data, int* id,
                                                         std::string* name) {
  RX_DESIGNER_BROADCAST(kQVDD_InitUniButton, OnInitUniButton(s, data, id, name));
}
void CQV_BeautyDialogDesignerListenerAccu::InitStatic(CQV_Sender* s, QVStaticInitData* data, int* id,
                                                      std::string* name) {
  RX_DESIGNER_BROADCAST(kQVDD_InitStatic, OnInitStatic(s, data, id, name));
}
void CQV_BeautyDialogDesignerListenerAccu::InitEdit(CQV_Sender* s, QVEditInitData* data, int* id,
                                                    std::string* name) {
  RX_DESIGNER_BROADCAST(kQVDD_InitEdit, OnInitEdit(s, data, id, name));
}
void CQV_BeautyDialogDesignerListenerAccu::InitFader(CQV_Sender* s, QVFaderInitData* data, int* id,
                                                     std::string* name) {
  RX_DESIGNER_BROADCAST(kQVDD_InitFader, OnInitFader(s, data, id, name));
}
void CQV_BeautyDialogDesignerListenerAccu::LayoutLoaded(CQV_Sender* s, CQVIniFileReader* reader) {
  RX_DESIGNER_BROADCAST(kQVDD_LayoutLoaded, OnLayoutLoaded(s, reader));
}
void CQV_BeautyDialogDesignerListenerAccu::DialogTextChanged(CQV_Sender* s, CWnd* dialog) {
  RX_DESIGNER_BROADCAST(kQVDD_DialogTextChanged, OnDialogTextChanged(s, dialog));
}
void CQV_BeautyDialogDesignerListenerAccu::DialogActivate(CQV_Sender* s, CWnd* dialog, UINT state, CWnd* other,
                                                          BOOL minimised) {
  RX_DESIGNER_BROADCAST(kQVDD_DialogActivate, OnDialogActivate(s, dialog, state, other, minimised));
}
bool CQV_BeautyDialogDesignerListenerAccu::DialogMessage(CQV_Sender* s, LRESULT* result, UINT message,
                                                         WPARAM wParam, LPARAM lParam) {
  // The handler's answer is passed on as it is, so the first true ends the walk and later
  // listeners do not see the message.
  return Broadcast<Listener>(kQVDD_DialogMessage,
                             [&](Listener* l) { return l->OnDialogMessage(s, result, message, wParam, lParam); });
}

#undef RX_DESIGNER_BROADCAST

}  // namespace rx
