/*
 * Keeps a table of loaded cursors under integer keys, and one current handle that it sets through
 * the window host. The Add methods load into the table without changing what is shown. The Use
 * methods pick a handle and pass it to SetCursorHandle, which records it and applies it at once.
 * System and resource cursors can also be used directly, without entering the table.
 */
#include "engine/objects/CursorObject.h"

#include <cstring>

#include "engine/core/InputModule.h"
#include "platform/win/Cursor.h"
#include "platform/win/WindowHost.h"

namespace {
// Any non-null instance names the executable's own resources.
HINSTANCE AppInstance() {
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
}
LPCSTR ResourceName(UINT id) {
    // Only the low 16 bits of the id count: 65637 names the same resource as 101.
    return MAKEINTRESOURCE(static_cast<WORD>(id));
}
}  // namespace

CursorObject::CursorObject() : m_hCurrent(nullptr) {
    SetName(kCursorObjectName);
}

// The handles stay loaded: cursors from files and resources live as long as the process.
CursorObject::~CursorObject() = default;

HCURSOR CursorObject::Add(int key, HCURSOR hCursor) {
    // A failed load is not stored, so its key stays free for another try and the table never holds
    // a null handle.
    if (hCursor) m_cursors[key] = hCursor;
    return hCursor;
}

HCURSOR CursorObject::AddFileCursor(const char* pszPath, int key) {
    if (m_cursors.count(key) || !pszPath || std::strlen(pszPath) > kEnginePathMax) return nullptr;
    return Add(key, GetWindowHost()->LoadCursorFromFile(pszPath));
}

HCURSOR CursorObject::AddResourceCursor(UINT id, int key) {
    if (m_cursors.count(key)) return nullptr;
    return Add(key, GetWindowHost()->LoadCursor(AppInstance(), ResourceName(id)));
}

HCURSOR CursorObject::AddSystemCursor(LPCSTR name, int key) {
    if (m_cursors.count(key)) return nullptr;
    return Add(key, GetWindowHost()->LoadCursor(nullptr, name));
}

HCURSOR CursorObject::FindCursor(int key) {
    auto it = m_cursors.find(key);
    return it == m_cursors.end() ? nullptr : it->second;
}

void CursorObject::ApplyCursor() {
    if (m_hCurrent) GetWindowHost()->SetCursor(m_hCurrent);
}

void CursorObject::SetCursorHandle(HCURSOR hCursor) {
    if (!hCursor) return;
    m_hCurrent = hCursor;
    ApplyCursor();
}

void CursorObject::UseCursor(int key) {
    SetCursorHandle(FindCursor(key));
}

void CursorObject::UseSystemCursor(LPCSTR name) {
    SetCursorHandle(GetWindowHost()->LoadCursor(nullptr, name));
}

void CursorObject::UseResourceCursor(UINT id) {
    SetCursorHandle(GetWindowHost()->LoadCursor(AppInstance(), ResourceName(id)));
}

DWORD CursorObject::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 0;
    switch (pRecord->message) {
        case EM_CURSOR_HAND:
            // A cursor registered under the key replaces the system one, so the messages work even
            // with an empty table.
            if (m_cursors.count(1)) {
                UseCursor(1);
            } else {
                UseSystemCursor(IDC_HAND);
            }
            return 1;
        case EM_CURSOR_NORMAL:
            if (m_cursors.count(0)) {
                UseCursor(0);
            } else {
                UseSystemCursor(IDC_ARROW);
            }
            return 1;
        case EM_CURSOR_UPDATE:
            ApplyCursor();
            return 1;
        default:
            return 0;
    }
}
