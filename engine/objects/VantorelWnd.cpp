/*
 * Hosts the engine core in a window. Create makes the window with this object as the creation
 * parameter, and messages arrive in WindowProc, already during creation; InitEngine then starts
 * the core, loads the modules, registers the scene and starts the timer whose ticks run the core's
 * steps. The size kept from WM_SIZE is shared by InitEngine and OnEngineResize. WM_DESTROY unloads
 * the modules and drops the scene, and WM_NCDESTROY clears the handle last, so code between the
 * two can still use m_hWnd.
 */
#include "engine/objects/VantorelWnd.h"

#include <atomic>

#include "engine/core/InputModule.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/objects/Scene.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

constexpr const char* kEngineClass = "VantorelWnd";

// One counter for the whole process: every engine started takes the next id.
std::atomic<UINT_PTR> g_nextTimerId{kFirstEngineTimerId};

bool RegisterEngineClass() {
    // Registration is tried once per process and the answer kept, so a failure lasts too. A class
    // that already exists counts as success.
    static const bool ok = [] {
        WNDCLASS wc{};
        wc.lpszClassName = kEngineClass;
        return RegisterClass(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return ok;
}

}  // namespace

// Members are initialised in declaration order, so m_sounds gets the address of a core not yet
// constructed; its constructor may keep the pointer but must not call through it.
CVantorelWnd::CVantorelWnd()
    : m_hWnd(nullptr),
      m_pScene(nullptr),
      m_nTimerId(0),
      m_nWidth(0),
      m_nHeight(0),
      m_nLoadResults{},
      m_sounds(&m_core) {}

// DestroyWindow brings WM_DESTROY and WM_NCDESTROY back into WindowProc, which clears m_hWnd, so
// the second test is normally false. Virtual calls made on the way reach this class's versions,
// because a derived part is already gone.
CVantorelWnd::~CVantorelWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    if (m_hWnd) SetWindowHandler(m_hWnd, nullptr);
    m_hWnd = nullptr;
}

BOOL CVantorelWnd::Create(LPCSTR pszName, DWORD dwStyle, DWORD dwExStyle, const RECT& rect, HWND hParent) {
    if (!RegisterEngineClass()) return FALSE;
    return CreateWithClass(kEngineClass, pszName, dwStyle, dwExStyle, rect, hParent);
}

BOOL CVantorelWnd::CreateWithClass(LPCSTR pszClass, LPCSTR pszName, DWORD dwStyle, DWORD dwExStyle,
                                   const RECT& rect, HWND hParent) {
    if (m_hWnd) return FALSE;
    HWND hWnd = CreateWindowEx(dwExStyle, pszClass, pszName, dwStyle, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, hParent, this);
    if (!hWnd) return FALSE;
    m_hWnd = hWnd;
    return TRUE;
}

int CVantorelWnd::GetLoadResult(int nIndex) const {
    return nIndex >= 0 && nIndex < kEngineModuleCount ? m_nLoadResults[nIndex] : 0;
}

InputModule* CVantorelWnd::GetInput() {
    return dynamic_cast<InputModule*>(m_core.GetModule(MID_INPUT));
}

void CVantorelWnd::InitEngine(Scene* pScene, ResourceModule* pResources) {
    if (!pResources) pResources = new ResourceModule();
    // The order has to agree with kEngineModuleOrder and with the flags in guarded, since one
    // index serves the modules, the flags and m_nLoadResults.
    BaseModule* modules[kEngineModuleCount] = {pResources, new GdiObjectModule(), new GdiPaintModule(),
                                               new MusicModule(&m_sounds), new InputModule()};
    const BOOL guarded[kEngineModuleCount] = {TRUE, FALSE, TRUE, FALSE, TRUE};
    m_core.Start(m_hWnd);
    for (int i = 0; i < kEngineModuleCount; ++i)
        m_nLoadResults[i] = m_core.LoadModule(modules[i], TRUE, guarded[i]);

    auto* paint = dynamic_cast<PaintModule*>(m_core.GetModule(MID_PAINT));
    auto* objects = dynamic_cast<ObjectModule*>(m_core.GetModule(MID_OBJECT));
    // Without either module the scene is not registered and GetScene stays null, yet the timer
    // below is still started.
    if (paint && objects) {
        paint->Resize(m_nWidth, m_nHeight);
        objects->SetViewCenter(m_nWidth / 2, m_nHeight / 2);
        objects->SetViewSize(m_nWidth, m_nHeight);
        m_pScene = pScene;
        if (pScene) {
            // Added before the layout, so that the scene already belongs to the engine when
            // OnLayout runs.
            objects->AddObject(pScene, nullptr);
            pScene->OnLayout();
        }
        objects->RedrawAll();
    }
    // fetch_add returns the old value: the first engine gets 19840323, the next 19840324.
    m_nTimerId = g_nextTimerId.fetch_add(1);
    if (m_hWnd) SetTimer(m_hWnd, m_nTimerId, kEngineTimerMs, &CVantorelWnd::TimerProc);
}

void CVantorelWnd::OnEngineResize() {
    if (auto* paint = dynamic_cast<PaintModule*>(m_core.GetModule(MID_PAINT)))
        paint->Resize(m_nWidth, m_nHeight);
    auto* objects = dynamic_cast<ObjectModule*>(m_core.GetModule(MID_OBJECT));
    if (!objects) return;
    objects->SetViewCenter(m_nWidth / 2, m_nHeight / 2);
    objects->SetViewSize(m_nWidth, m_nHeight);
    if (m_pScene) m_pScene->OnLayout();
    objects->RedrawAll();
}

void CVantorelWnd::OnEngineTimer() {
    m_core.RunStep();
}

void CVantorelWnd::TimerProc(HWND hWnd, UINT, UINT_PTR, DWORD) {
    // A tick for a window whose handler is null or of another class is dropped.
    if (auto* wnd = dynamic_cast<CVantorelWnd*>(GetWindowHandler(hWnd))) wnd->OnEngineTimer();
}

LRESULT CVantorelWnd::Default(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(m_hWnd, uMsg, wParam, lParam);
}

void CVantorelWnd::OnPaint() {
    // The paint context is clipped to what the paint module invalidated, so
    // only the changed rectangles reach the window.
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(m_hWnd, &ps);
    m_core.SendMessage(MID_PAINT, MM_PAINT_WINDOW, reinterpret_cast<uintptr_t>(hDC), 0);
    EndPaint(m_hWnd, &ps);
}

void CVantorelWnd::OnSize(UINT nType, int cx, int cy) {
    Default(WM_SIZE, nType, MAKELPARAM(cx, cy));
    // Minimising reports 0 x 0, which leaves the kept size alone; restoring to the same 800 x 600
    // then equals it and costs no new layout.
    if (cx == 0 || cy == 0 || (cx == m_nWidth && cy == m_nHeight)) return;
    if (!IsViewSizeAllowed(cx, cy)) return;
    m_nWidth = cx;
    m_nHeight = cy;
    OnEngineResize();
}

void CVantorelWnd::OnDestroy() {
    // The modules go while the window still exists. The scene pointer is cleared next, so that a
    // late WM_COPYDATA or resize cannot reach it, and m_hWnd is still set for KillTimer.
    m_core.UnloadAll();
    m_pScene = nullptr;
    if (m_nTimerId) KillTimer(m_hWnd, m_nTimerId);
}

void CVantorelWnd::OnCopyData(const COPYDATASTRUCT* pData) {
    if (m_pScene) m_pScene->OnCopyData(pData);
}

LRESULT CVantorelWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) m_hWnd = hWnd;  // the messages of the creation come before CreateWindowEx returns
    // Signed, since a captured mouse can be left of or above the window: a low word of 0xFFFB is x
    // = -5.
    const LONG x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const UINT keys = static_cast<UINT>(wParam);
    const UINT repeat = static_cast<UINT>(lParam & 0xFFFF),
               flags = static_cast<UINT>((lParam >> 16) & 0xFFFF);
    switch (uMsg) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            // Nonzero tells Windows the background is dealt with, so nothing is erased before
            // WM_PAINT draws.
            return 1;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam), static_cast<int>(lParam & 0xFFFF),
                   static_cast<int>((lParam >> 16) & 0xFFFF));
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return Default(uMsg, wParam, lParam);
        case WM_NCDESTROY: {
            // Default passes m_hWnd on, so it has to run before the handle is cleared.
            const LRESULT r = Default(uMsg, wParam, lParam);
            m_hWnd = nullptr;
            return r;
        }
        case WM_SETCURSOR:
            if (InputModule* input = GetInput()) input->OnSetCursor();
            return 0;
        case WM_MOUSEMOVE:
            if (InputModule* input = GetInput()) input->OnMouseMove(x, y, keys);
            return 0;
        case WM_LBUTTONDOWN:
            if (InputModule* input = GetInput()) {
                SetFocus(m_hWnd);
                // Capture keeps the moves and the release coming here when the mouse leaves the
                // window during a drag.
                SetCapture(m_hWnd);
                input->OnLButtonDown(x, y, keys);
            }
            return 0;
        case WM_LBUTTONUP:
            if (InputModule* input = GetInput()) {
                ReleaseCapture();
                input->OnLButtonUp(x, y, keys);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (InputModule* input = GetInput()) input->OnLButtonDblClk(x, y, keys);
            return 0;
        case WM_RBUTTONDOWN:
            if (InputModule* input = GetInput()) {
                SetCapture(m_hWnd);
                input->OnRButtonDown(x, y, keys);
            }
            return 0;
        case WM_RBUTTONUP:
            if (InputModule* input = GetInput()) {
                ReleaseCapture();
                input->OnRButtonUp(x, y, keys);
            }
            return 0;
        case WM_MBUTTONDOWN:
            if (InputModule* input = GetInput()) input->OnMButtonDown(x, y, keys);
            return 0;
        case WM_MBUTTONUP:
            if (InputModule* input = GetInput()) input->OnMButtonUp(x, y, keys);
            return 0;
        case WM_MOUSEWHEEL:
            if (InputModule* input = GetInput())
                input->OnMouseWheel(x, y, GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam));
            return 0;
        case WM_KEYDOWN:
            if (InputModule* input = GetInput()) input->OnKeyDown(keys, repeat, flags);
            return 0;
        case WM_KEYUP:
            if (InputModule* input = GetInput()) input->OnKeyUp(keys, repeat, flags);
            return 0;
        case WM_CHAR:
            if (InputModule* input = GetInput()) input->OnChar(keys, repeat, flags);
            return 0;
        case WM_KILLFOCUS:
            if (InputModule* input = GetInput()) input->OnKillFocus();
            return Default(uMsg, wParam, lParam);
        case WM_COPYDATA:
            // The data is valid only while this message is handled, so a scene that needs it later
            // has to copy it.
            OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            return Default(uMsg, wParam, lParam);
        default:
            return Default(uMsg, wParam, lParam);
    }
}
