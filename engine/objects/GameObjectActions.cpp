// GameObject's timed actions.
#include "engine/core/ObjectModule.h"
#include "engine/objects/GameObject.h"

// Bodies pending.
uint64_t GameObject::PostAction(ActionRecord*) {
    return 0;
}
ActionGroup* GameObject::BeginActionGroup() {
    return nullptr;
}
ActionGroup* GameObject::NextActionGroup() {
    return nullptr;
}
void GameObject::EndActionGroup() {}
void GameObject::StopActionGroup(ActionGroup*) {}
void GameObject::StopActionsOf(DWORD) {}
void GameObject::StopAction(uint64_t) {}
uint64_t GameObject::PulseOpacity(BaseObject*, double, int, DWORD, double, double, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::RotateTo(BaseObject*, double, double, DWORD, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::FadeTo(BaseObject*, double, double, DWORD, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::ShowLater(BaseObject*, BOOL, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::MoveTo(BaseObject*, int, int, double, double, double, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::AddDelayedEvent(DWORD, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::AddTimedEvent(DWORD, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::RepeatEvent(DWORD, int, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::PlayFrames(BaseObject*, int, int, int, DWORD, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::PlaySoundLater(const char*, int, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::DestroyLater(BaseObject*, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::ResizeTo(BaseObject*, int, int, int, int, int, int, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::FlipTo(BaseObject*, int, int, const ImageInfo*, DWORD, const MsgRecord*) {
    return 0;
}
uint64_t GameObject::CallLater(CallLaterFn, const void*, size_t) {
    return 0;
}
