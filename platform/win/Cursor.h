// Cursors and icons: the system arrow, hand and wait cursors, cursors and
// icons from .cur/.ico files (read by CurFile.h) and from the executable's
// resources (files under the program folder's resources\cursors\<id>.cur and
// resources\icons\<id>.ico), SetCursor, the ShowCursor display counter and
// ClipCursor.
#pragma once

#include "platform/win/WinDefs.h"

inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCE(32649);

// hInstance null: a system cursor (shared, the same handle every time; null
// for another name). Otherwise the executable's cursor resource of that id
// (loaded once, then shared). Null with GetLastError set when it fails.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// A new cursor from a .cur file (GBK path); DestroyCursor frees it. On failure
// null, and the reason is logged and kept for GetLastCursorError.
HCURSOR LoadCursorFromFile(LPCSTR lpFileName);
BOOL DestroyCursor(HCURSOR hCursor);
// The executable's icon resource of that id (hInstance non-null).
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
// The reason the calling thread's last cursor or icon load failed.
const char* GetLastCursorError();

// Answers the previous cursor; null hides the cursor.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The display counter: the cursor shows while it is 0 or more. Answers the new
// count.
int ShowCursor(BOOL bShow);
// Confines the pointer to a screen rectangle (clamped to the screen) inside
// the foreground window, or the main window; null frees it.
BOOL ClipCursor(const RECT* lpRect);
// The confinement, or the whole screen when there is none.
BOOL GetClipCursor(LPRECT lpRect);
