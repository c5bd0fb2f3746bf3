// Scene: the root object of an engine window. The window calls its hooks when
// it is set up, resized or receives WM_COPYDATA, and the application when the
// game is ready; the framework's top-level panels derive from it. Code that
// enters the object tree from outside the engine's run step (the handling of
// server notifications) takes the core's object-tree lock through it.
#pragma once

#include "engine/objects/GameObject.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

class Scene : public GameObject {
public:
    Scene();
    ~Scene() override;

    // Hooks, empty here: lay out the children (at start, on every resize and
    // on SetSceneRect); the game is ready to start; the window got WM_COPYDATA.
    virtual void OnLayout() {}
    virtual void OnSceneReady() {}
    virtual void OnCopyData(const COPYDATASTRUCT*) {}
    // Copies the rectangle, then OnLayout (also when it did not change).
    virtual void SetSceneRect(const RECT* pRect);
    virtual RECT* GetSceneRect(RECT* pOut);

    // The core's re-entrant object-tree lock; nothing before registration.
    void Lock();
    void Unlock();

private:
    RECT m_rcScene;
};
