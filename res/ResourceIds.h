#pragma once

// Resource, command and message ids, with the values the product has always used. Controls that
// stand for an id of their own carry its name as their object name.

// Dialog results
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;

// Templates and resources
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDB_LOGIN_PRESSED = 144; // also the focused image
inline constexpr int IDB_LOGIN_NORMAL = 145;
inline constexpr int IDB_QUIT_PRESSED = 149; // also the focused image
inline constexpr int IDB_QUIT_NORMAL = 150;

// Messages
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_LOGIN_SUCCEEDED = WM_USER + 100; // 1124

// Browser view commands
inline constexpr int ID_NAV_BACK = 32771;
inline constexpr int ID_NAV_FORWARD = 32772;
inline constexpr int ID_NAV_REFRESH = 32773;
inline constexpr int ID_NAV_STOP = 32774;
inline constexpr int ID_NAV_ADDRESS = 32775;

// Standard commands
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Status bar panes and the frame's first pane
inline constexpr int ID_SEPARATOR = 0;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int AFX_IDW_PANE_FIRST = 59648;
