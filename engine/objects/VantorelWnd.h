// CVantorelWnd: the window that hosts the engine. It owns the GameCore, builds
// and loads the five modules (resources, objects, paint, music, input), runs
// the core's step from a 5 ms timer, and turns window messages into engine
// calls: painting and sizing to the paint and object modules, mouse and keys
// to the input module, WM_COPYDATA to the scene. The game's frame window
// derives from it and handles its own messages before passing the rest on.
// Everything runs on the user-interface thread.
#pragma once

#include "engine/core/GameCore.h"
#include "engine/core/ResourceSoundSource.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

class InputModule;
class ResourceModule;
class Scene;

// The engine timer of the first engine window; each InitEngine takes the next id.
constexpr UINT_PTR kFirstEngineTimerId = 19840323;
// Asked of the window layer, which, as Win32, runs no timer faster than every
// 10 ms: a step every 10 ms, the modules (10 ms intervals) at every second.
constexpr UINT kEngineTimerMs = 5;
// Order in which InitEngine loads the modules.
constexpr int kEngineModuleCount = 5;
inline constexpr DWORD kEngineModuleOrder[kEngineModuleCount] = {MID_RESOURCE, MID_OBJECT, MID_PAINT,
                                                                 MID_MUSIC, MID_INPUT};

class CVantorelWnd : public IWindowHandler {
public:
    CVantorelWnd();
    // Destroys the window when it is still there, then the engine.
    ~CVantorelWnd() override;
    CVantorelWnd(const CVantorelWnd&) = delete;
    CVantorelWnd& operator=(const CVantorelWnd&) = delete;

    // A window of the engine's class (no class cursor, brush or icon); the
    // rectangle is in the parent's client coordinates for a child.
    virtual BOOL Create(LPCSTR pszName, DWORD dwStyle, DWORD dwExStyle, const RECT& rect, HWND hParent);
    // Builds and loads the modules (a resource module of the caller's, or a
    // new one), sizes the view, registers the scene, lays it out, draws it
    // and starts the 5 ms timer.
    virtual void InitEngine(Scene* pScene, ResourceModule* pResources);
    // Passes the kept size to the paint and object modules and lays the scene out.
    virtual void OnEngineResize();
    // One engine step.
    virtual void OnEngineTimer();
    virtual int GetViewWidth() { return m_nWidth; }
    virtual int GetViewHeight() { return m_nHeight; }

    GameCore* GetGameCore() { return &m_core; }
    // Null before InitEngine and after WM_DESTROY.
    Scene* GetScene() const { return m_pScene; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    UINT_PTR GetTimerId() const { return m_nTimerId; }
    // What GameCore::LoadModule answered for each module, in load order
    // (0 before InitEngine); InitEngine itself goes on whatever they are.
    int GetLoadResult(int nIndex) const;

    // The message map.
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    // Creates the window with a class the caller registered (derived windows
    // register their own, with double clicks).
    BOOL CreateWithClass(LPCSTR pszClass, LPCSTR pszName, DWORD dwStyle, DWORD dwExStyle, const RECT& rect,
                         HWND hParent);
    virtual LRESULT Default(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnPaint();
    // The default handling, then the engine's size when cx and cy are not 0,
    // differ from the kept size and are not beyond the paint module's limits.
    virtual void OnSize(UINT nType, int cx, int cy);
    // Unloads every module, forgets the scene and stops the timer.
    virtual void OnDestroy();
    virtual void OnCopyData(const COPYDATASTRUCT* pData);
    // The input module, or null when none is loaded.
    InputModule* GetInput();

private:
    static void TimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

    HWND m_hWnd;
    Scene* m_pScene;
    UINT_PTR m_nTimerId;
    int m_nWidth;
    int m_nHeight;
    int m_nLoadResults[kEngineModuleCount];
    ResourceSoundSource m_sounds;  // the music module's; before the core, so the modules go first
    GameCore m_core;
};
