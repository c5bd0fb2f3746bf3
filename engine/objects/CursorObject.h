// The object that owns the engine window's mouse cursor: a table of cursors
// under small keys (0 the normal cursor, 1 the hand by convention) and the
// current one. The input module finds it by its name whenever the window
// asks for its cursor and has it apply the current one; controls switch
// between the normal and the hand cursor by message. Cursor handles stay
// loaded until the process ends.
#pragma once

#include <map>

#include "engine/objects/GameObject.h"
#include "platform/win/WinDefs.h"

class CursorObject : public GameObject {
public:
    CursorObject();
    ~CursorObject() override;

    // EM_CURSOR_HAND, EM_CURSOR_NORMAL and EM_CURSOR_UPDATE answer 1, every
    // other message 0 (the object is never moved, shown or hidden by one).
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Each answers the new handle, or null when the key is taken (nothing is
    // loaded then) or the cursor cannot be loaded. A path longer than
    // kEnginePathMax is refused.
    virtual HCURSOR AddFileCursor(const char* pszPath, int key);
    // One of the executable's own cursors; the id is taken as 16 bits.
    virtual HCURSOR AddResourceCursor(UINT id, int key);
    // A system cursor such as IDC_HAND.
    virtual HCURSOR AddSystemCursor(LPCSTR name, int key);
    virtual HCURSOR FindCursor(int key);
    virtual void ApplyCursor();
    // Here the object's own current cursor (GameObject's forwards to the input
    // module); a null handle changes nothing.
    void SetCursorHandle(HCURSOR hCursor) override;
    // A key that is not in the table changes nothing.
    virtual void UseCursor(int key);
    virtual void UseSystemCursor(LPCSTR name);
    virtual void UseResourceCursor(UINT id);

    HCURSOR GetCurrentCursor() const { return m_hCurrent; }

private:
    HCURSOR Add(int key, HCURSOR hCursor);

    std::map<int, HCURSOR> m_cursors;
    HCURSOR m_hCurrent;
};
