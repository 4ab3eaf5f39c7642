// Dialog windows and the common open and save dialogs, headless. A file
// dialog shows nothing: it runs the hook it is given as the system would
// (WM_INITDIALOG, CDN_INITDONE, selection changes, clicks) and answers from
// the scripted replies of the ZKT_REPLY_FILE_DIALOG channel (Replies.h),
// taken one step at a time:
//   ZKT_FILE_DIALOG_SELECT  text: the selection typed (sends CDN_SELCHANGE)
//   ZKT_FILE_DIALOG_CLICK   text: a control ID, clicked (WM_COMMAND to the hook)
//   ZKT_FILE_DIALOG_OK      text: the selection, confirmed ("folder|name|name"
//                           for several files of a multiple-selection dialog;
//                           a single name without a folder is answered in the
//                           starting folder, as typed into the dialog)
//   ZKT_FILE_DIALOG_CANCEL  the user cancels; so does an empty channel.
// The dialog accepts whatever the script chose, whether a file or its folder
// exists or not, with one exception: a save dialog with OFN_OVERWRITEPROMPT
// whose confirmed name is a file that exists asks first, as the system
// does (unless a yes could not replace it: see zkt_settings_replace): a
// Yes/No question (Alerts.h, answered from the message-box
// channel) with the caption "Confirm Save As" and the text "PATH already
// exists. Do you want to replace it?". Yes takes the name; no, any other
// answer or none cancels the dialog (CommDlgExtendedError 0) and leaves
// the file as it is (zkt_take_kept_file tells which).
//
// Modeless dialogs (CreateDialogParamA) are made from a dialog template: an
// RT_DIALOG resource holding a list of items, each a 16-bit little-endian
// control ID followed by the item's zero-terminated text (an empty resource
// has no items). Their procedure is called with WM_INITDIALOG, with the
// messages handed to it (Messages.h) and with WM_DESTROY. The user's clicks
// come from the ZKT_REPLY_DIALOG_COMMAND channel: when the messages of a
// modeless dialog are pumped and its queue is empty, the oldest reply's
// value reaches the newest modeless dialog as a WM_COMMAND click of that
// control ID.
//
// Modal dialogs (DialogBoxParamA) come from the same templates. Their
// procedure gets WM_INITDIALOG, then one WM_COMMAND click per reply of the
// ZKT_REPLY_DIALOG channel (the reply's value is the control ID; the text
// ZKT_DIALOG_TOGGLE makes it a click on an automatic check box, which
// flips the box before the procedure hears of it) until the procedure
// calls EndDialog. With no reply left the click is on IDCANCEL; when that
// does not end the dialog either, it ends with IDCANCEL.
#pragma once

#include "zktport/Alerts.h" // IDCANCEL
#include "zktport/WinTypes.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZKT_REPLY_FILE_DIALOG "file-dialog"
#define ZKT_REPLY_DIALOG_COMMAND "dialog-command"
#define ZKT_REPLY_DIALOG "dialog"
#define ZKT_DIALOG_TOGGLE "toggle"
enum {
    ZKT_FILE_DIALOG_CANCEL = 0,
    ZKT_FILE_DIALOG_OK = 1,
    ZKT_FILE_DIALOG_SELECT = 2,
    ZKT_FILE_DIALOG_CLICK = 3
};

enum {
    WM_DESTROY = 0x0002,
    WM_NOTIFY = 0x004E,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_USER = 0x0400
};
enum { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };
enum { BN_CLICKED = 0 };
enum { BST_UNCHECKED = 0, BST_CHECKED = 1 };
enum { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1 };

#define MAKEWPARAM(low, high)                                                                      \
    ((WPARAM)(((uint32_t)(uint16_t)(low)) | ((uint32_t)(uint16_t)(high) << 16)))
#define LOWORD(w) ((uint16_t)((uintptr_t)(w)&0xFFFF))
#define HIWORD(w) ((uint16_t)(((uintptr_t)(w) >> 16) & 0xFFFF))

typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
typedef uintptr_t (*LPOFNHOOKPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

typedef struct tagNMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
} NMHDR;

#define CDN_FIRST (0u - 601u)
#define CDN_INITDONE (CDN_FIRST - 0u)
#define CDN_SELCHANGE (CDN_FIRST - 1u)
enum { CDM_FIRST = WM_USER + 100, CDM_GETSPEC = CDM_FIRST };

enum {
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_ENABLEHOOK = 0x00000020,
    OFN_ENABLETEMPLATE = 0x00000040,
    OFN_ALLOWMULTISELECT = 0x00000200,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_EXPLORER = 0x00080000
};

// The fields of the 4.0 form; lStructSize must be sizeof(OPENFILENAMEA).
typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    char* lpstrFile;
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;
} OPENFILENAMEA;

typedef struct _OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN;
    char* pszFile;
} OFNOTIFYA;

// TRUE when the user confirmed a choice, which is then in lpstrFile (for
// several files: the folder, each name, each ending in a zero byte, and one
// more zero). FALSE when cancelled (CommDlgExtendedError 0) or failed.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);

enum {
    CDERR_STRUCTSIZE = 0x0001,
    CDERR_INITIALIZATION = 0x0002,
    CDERR_FINDRESFAILURE = 0x0006,
    FNERR_BUFFERTOOSMALL = 0x3003
};
DWORD CommDlgExtendedError(void);

// What the last file dialog of the process was asked to show, for tests:
// the filter list with its zero bytes shown as '|', the proposed name, the
// starting folder, the default extension and the template name (texts cut
// to fit), its flags, filter index and owner, and whether the owner was
// enabled while it ran.
#define ZKT_FILE_DIALOG_TEXT_MAX 1024
typedef struct ZktFileDialogSeen {
    int save;
    DWORD flags;
    DWORD filterIndex;
    HWND owner;
    BOOL ownerEnabled;
    char filter[ZKT_FILE_DIALOG_TEXT_MAX];
    char fileName[ZKT_FILE_DIALOG_TEXT_MAX];
    char initialDir[ZKT_FILE_DIALOG_TEXT_MAX];
    char defaultExtension[ZKT_FILE_DIALOG_TEXT_MAX];
    char templateName[ZKT_FILE_DIALOG_TEXT_MAX];
} ZktFileDialogSeen;
// 1, or 0 before the first file dialog.
int zkt_last_file_dialog(ZktFileDialogSeen* out);

// The file a save dialog left as it was for want of a yes to its question,
// cut to fit size bytes (where no UTF-8 sequence splits) and terminated,
// and whether the question had an answer (a no) or none: 1 once for the
// last such dialog, 0 when there was none since the last take.
int zkt_take_kept_file(char* out, size_t size, int* answered);

// Writes the file the last save dialog chose, whole (SettingsFile.h): the
// file its yes was for (told by its bytes) is replaced, and no other; any
// other name is made new (zkt_settings_create), and where a file of that
// name came after the dialog (another process's save of the same name, a
// file moved onto it, also while the new one is written) the dialog's
// question is asked then, as of a file that was there: that file is
// replaced on a yes only, and kept whole otherwise (zkt_take_kept_file
// tells). 1 when written and
// read back; 0 with errno: EEXIST for a file kept so, EIO where the name
// does not read back what was written (the bytes kept beside it where
// they can be), else the writer's (zkt_take_settings_failure gives the
// words).
int zkt_write_chosen_file(const char* path, const void* data, size_t size);

// Messages to a dialog window. CDM_GETSPEC to a file dialog answers the
// length of the typed selection (without a terminator) and copies it,
// terminated, into lParam when wParam bytes hold it. Other messages
// answer 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetParent(HWND window);

// Check boxes of a dialog window; FALSE / BST_UNCHECKED for no dialog.
BOOL CheckDlgButton(HWND dialog, int id, UINT state);
UINT IsDlgButtonChecked(HWND dialog, int id);

// A modeless dialog from template templateName (a name or
// MAKEINTRESOURCEA(id)) of module instance; null with the last error of the
// resource lookup when there is no such template, ERROR_INVALID_DATA when
// it is damaged. The procedure may be null.
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);

// A modal dialog (see above): answers the result given to EndDialog, or
// -1 with the last error when there is no procedure (ERROR_INVALID_PARAMETER)
// or no usable template.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);

// For a host whose queued clicks are all meant for the one modal dialog it
// opens: while on, a modal dialog that opens with a click queued on
// ZKT_REPLY_DIALOG naming none of its items nor one of the system's
// command IDs (IDOK to IDHELP, 1 to 9, which reach any dialog: Escape sends
// IDCANCEL) takes none of them: it drops them, answers -1 with
// ERROR_CONTROL_ID_NOT_FOUND without running its procedure, and
// zkt_take_refused_click tells which ID it refused among which items.
void zkt_check_dialog_clicks(int on);

#define ZKT_DIALOG_ITEMS_MAX 64
typedef struct ZktRefusedClick {
    int32_t id; // the ID no item has
    int count;  // the dialog's items, in ID order (cut to ZKT_DIALOG_ITEMS_MAX)
    int32_t ids[ZKT_DIALOG_ITEMS_MAX];
    char texts[ZKT_DIALOG_ITEMS_MAX][128]; // terminated, cut where no UTF-8 sequence splits
} ZktRefusedClick;
// 1 with the refusal since the last take; 0 when there was none.
int zkt_take_refused_click(ZktRefusedClick* out);
// BM_GETCHECK answers the check state of the item, BM_SETCHECK (wParam the
// state) sets it; any other message answers 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Item texts of a dialog. GetDlgItemTextA copies at most size - 1 bytes
// (cut where no UTF-8 sequence splits), terminates them and answers their
// number; an unknown item answers 0 with ERROR_CONTROL_ID_NOT_FOUND.
UINT GetDlgItemTextA(HWND dialog, int id, char* out, int size);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);

// Windows made by zkt_create_window (DeviceContext.h) and dialogs.
BOOL IsWindow(HWND window);
// Dialogs receive WM_DESTROY first; then the window is gone.
BOOL DestroyWindow(HWND window);
// Whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL UpdateWindow(HWND window);
// Whether the window was disabled before; windows start enabled.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

#ifdef __cplusplus
}
#endif
