// The engine's message boards and system overlays, and the shadow maker.
#include "engine/objects/GameObject.h"

// Bodies pending.
void GameObject::ShowNoteBoard(const char*, const MsgRecord*, const MsgRecord*, int) {}
void GameObject::ShowSystemDetails() {}
void GameObject::ShowSystemNote(BOOL) {}
void GameObject::ShowSystemBoard(const char*, int) {}
void GameObject::HideSystemBoard() {}
BaseObject* GameObject::GetSystemBoard() {
    return FindObjectByName(kSystemBoardName);
}
TextObject* GameObject::CreateShadow(BaseObject*) {
    return nullptr;
}
