/*
 * Keeps the scene's rectangle by value and forwards locking to the core; a null rectangle leaves
 * the old one but still runs OnLayout.
 */
#include "engine/objects/Scene.h"

#include "engine/core/GameCore.h"

Scene::Scene() : m_rcScene{0, 0, 0, 0} {}

Scene::~Scene() = default;

void Scene::SetSceneRect(const RECT* pRect) {
    if (pRect) m_rcScene = *pRect;
    OnLayout();
}

RECT* Scene::GetSceneRect(RECT* pOut) {
    if (pOut) *pOut = m_rcScene;
    return pOut;
}

void Scene::Lock() {
    if (GameCore* core = GetGameCore()) core->Lock();
}

void Scene::Unlock() {
    if (GameCore* core = GetGameCore()) core->Unlock();
}
