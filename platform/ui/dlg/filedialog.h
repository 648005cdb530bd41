#pragma once
// The file open / save dialog: a dialog window of the layer that hosts Qt's
// non-native file widget, with a caller's template appended below it. The
// CFileDialog object is the appended part (a child dialog), as callers that
// extend the dialog expect: it gets OnInitDialog, the folder, selection and
// type change notifications (WM_NOTIFY with CDN_ codes) and may rename the
// OK button. With a dialog answerer set no window opens at all. No Qt here.
#include <string>
#include <vector>

#include "platform/ui/dlg/cdialog.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Notification codes of the appended dialog (WM_NOTIFY, an OFNOTIFY).
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

// Messages of the dialog window (the appended dialog's parent).
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 0x0001;    // lParam char*, wParam size
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 0x0002;  // lParam char*, wParam size
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 0x0004; // wParam id (IDOK), lParam text
// The layer's own: move to a folder, put a name in the name field, press OK
// or Cancel (what a person does with the hosted widget).
constexpr UINT CDM_RX_SETFOLDER = CDM_FIRST + 0x0010;   // lParam const char*
constexpr UINT CDM_RX_SETFILENAME = CDM_FIRST + 0x0011; // lParam const char*
constexpr UINT CDM_RX_PRESS = CDM_FIRST + 0x0012;       // wParam IDOK / IDCANCEL

struct OPENFILENAME {
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  std::string filter;  // "Name|*.ext||"
  DWORD nFilterIndex = 1;
  std::string initialDir;
  std::string title;
  std::string defExt;
  std::string fileName;  // initial name
  DWORD Flags = 0;
  // The appended template: from memory, or by id from `hInstance` (null:
  // the module stack), with OFN_ENABLETEMPLATE.
  const rx::ui::dlg::DialogTemplate* lpTemplate = nullptr;
  UINT lpTemplateName = 0;
};

struct OFNOTIFY {
  NMHDR hdr;
  OPENFILENAME* lpOFN = nullptr;
  const char* pszFile = nullptr;
};

class CFileDialog : public CDialog {
 public:
  CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  ~CFileDialog() override;

  OPENFILENAME m_ofn;
  BOOL m_bOpenFileDialog;

  INT_PTR DoModal() override;

  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;  // while the dialog runs: the folder shown
  const std::vector<std::string>& GetPathNames() const { return m_paths; }
  // IDOK renames the OK button; other ids set the text of the appended
  // dialog's controls.
  void SetControlText(int id, const char* text);

 protected:
  virtual void OnInitDone() {}
  virtual void OnFolderChange() {}
  virtual void OnFileNameChange() {}
  virtual void OnTypeChange() {}
  // TRUE refuses the chosen name (the dialog stays open).
  virtual BOOL OnFileNameOK() { return FALSE; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  struct Host;
  friend struct Host;
  std::vector<std::string> m_paths;
  Host* m_host = nullptr;
};
