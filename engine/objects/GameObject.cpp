// GameObject: the module getters and the one-line forwarders. The boards and
// overlays are in GameObjectBoards.cpp, the timed actions in
// GameObjectActions.cpp.
//
// The operation table of the original places BindOnCaptureObject,
// UnbindOnCaptureObject and SetCaptureObject twice; here each is one virtual
// operation, which is what an override of either place meant.
#include "engine/objects/GameObject.h"

#include <cstring>
#include <memory>

#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PaintModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/graphics/TextObject.h"
#include "platform/win/WindowHost.h"

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

// ---------------------------------------------------------------- modules

namespace {
template <class T>
T* ModuleOf(GameCore* pCore, DWORD id) {
    // The cast turns both a module that is not loaded and one of another type into null, so
    // callers have a single case to test.
    return pCore ? dynamic_cast<T*>(pCore->GetModule(id)) : nullptr;
}
}  // namespace

ObjectModule* GameObject::GetObjectModule() {
    return ModuleOf<ObjectModule>(GetGameCore(), MID_OBJECT);
}
PaintModule* GameObject::GetPaintModule() {
    return ModuleOf<PaintModule>(GetGameCore(), MID_PAINT);
}
ResourceModule* GameObject::GetResourceModule() {
    return ModuleOf<ResourceModule>(GetGameCore(), MID_RESOURCE);
}
MusicModule* GameObject::GetMusicModule() {
    return ModuleOf<MusicModule>(GetGameCore(), MID_MUSIC);
}
InputModule* GameObject::GetInputModule() {
    return ModuleOf<InputModule>(GetGameCore(), MID_INPUT);
}

// ---------------------------------------------------------------- core

void GameObject::SendConfiguredMessage(uintptr_t p1, uintptr_t p2) {
    // Both properties are read before the core is checked. Without a core each reads as -2, not 0,
    // so the test for zero would let them through; the separate core test is what stops the
    // message then.
    const int target = GetIntProperty(PROP_CONFIG_MSG_TARGET);
    const int message = GetIntProperty(PROP_CONFIG_MSG_ID);
    if (target == 0 || message == 0 || !GetGameCore()) return;
    MsgRecord rec{static_cast<DWORD>(target), static_cast<DWORD>(message), p1, p2};
    SendEvent(&rec);
}

int GameObject::GetViewWidth() {
    // The size comes from the paint module, while GetViewRect asks the object module. With only
    // one of the two loaded, one answer can be filled while the other is zero.
    PaintModule* paint = GetPaintModule();
    return paint ? paint->GetViewWidth() : 0;
}

int GameObject::GetViewHeight() {
    PaintModule* paint = GetPaintModule();
    return paint ? paint->GetViewHeight() : 0;
}

RECT* GameObject::GetViewRect(RECT* pOut) {
    if (!pOut) return pOut;
    *pOut = RECT{0, 0, 0, 0};
    // The rectangle is cleared first, so without an object module the caller gets an empty one and
    // not its old contents.
    if (ObjectModule* om = GetObjectModule()) om->GetViewRect(pOut);
    return pOut;
}

DWORD GameObject::GetTime() {
    GameCore* core = GetGameCore();
    // Without a core the clock stands still at 0, so a positive delay measured with it never
    // passes.
    return core ? core->GetTime() : 0;
}

void GameObject::SetIntProperty(int key, int value) {
    if (GameCore* core = GetGameCore()) core->SetIntProperty(key, value);
}

int GameObject::GetIntProperty(int key) {
    GameCore* core = GetGameCore();
    return core ? core->GetIntProperty(key) : -2;
}

void GameObject::SetStringProperty(int key, const char* pszText) {
    GameCore* core = GetGameCore();
    // A null text is dropped here and leaves the property as it was.
    if (core && pszText) core->SetStringProperty(key, pszText);
}

const char* GameObject::GetStringProperty(int key) {
    GameCore* core = GetGameCore();
    return core ? core->GetStringProperty(key) : nullptr;
}

// ---------------------------------------------------------------- resources and images

DWORD GameObject::AddResourceFile(const char* pszPath, const char* pszAlias) {
    ResourceModule* res = GetResourceModule();
    if (!res || !pszPath) return 0;
    NameKey key;
    // The module hands the new key back through its first argument; only the first word of it
    // reaches the caller.
    res->AddFile(&key, pszPath, pszAlias);
    return key.rs;
}

void GameObject::AddResourceFolder(const char* pszFolder) {
    // Goes by message, not by a module pointer: the core routes it by the module id, and the
    // address of the folder name travels as an integer in the first parameter.
    if (GameCore* core = GetGameCore())
        core->SendMessage(MID_RESOURCE, MM_RES_ADD_FOLDER, reinterpret_cast<uintptr_t>(pszFolder), 0);
}

void GameObject::LoadResourcePack(const char* pszPath) {
    if (GameCore* core = GetGameCore())
        core->SendMessage(MID_RESOURCE, MM_RES_LOAD_PACK, reinterpret_cast<uintptr_t>(pszPath), 0);
}

void GameObject::LoadResourcePackMemory(const BYTE* pBlock, size_t nLength) {
    // The second parameter carries the length, since a block of bytes, unlike a path, has no
    // terminator to show its end.
    if (GameCore* core = GetGameCore())
        core->SendMessage(MID_RESOURCE, MM_RES_LOAD_PACK_MEMORY, reinterpret_cast<uintptr_t>(pBlock),
                          nLength);
}

ImageInfo* GameObject::GetImageInfo(ImageInfo* pOut, const char* pszName, int nFrame) {
    // The lookup fills a local record, so the check and the log line work even when pOut is null.
    // Without a paint module the record stays in its default state, so every name is then logged
    // as missing.
    ImageInfo info;
    if (PaintModule* paint = GetPaintModule()) paint->GetImageInfo(&info, pszName, nFrame);
    if (!info.pPicture) WriteRunLog("res \"%s\" does not exists!", pszName ? pszName : "");
    if (pOut) *pOut = info;
    return pOut;
}

void GameObject::UnloadImage(const char* pszName, BOOL bRelease) {
    PaintModule* paint = GetPaintModule();
    if (!paint) return;
    // The resource key is known only through the image's record, so it is fetched from frame 0
    // before the image is unloaded. Without a paint module the method has already returned, and
    // the resource stays even when bRelease is set.
    if (bRelease) {
        ImageInfo info;
        paint->GetImageInfo(&info, pszName, 0);
        if (ResourceModule* res = GetResourceModule()) res->Remove(info.key);
    }
    paint->UnloadImage(pszName);
}

BOOL GameObject::SaveImageAsPps(const char* pszName, const char* pszPath) {
    // The path went into a fixed area of MAX_PATH bytes: a longer one is
    // refused rather than cut, which would write some other file.
    if (!pszPath || std::strlen(pszPath) > kEnginePathMax) return 0;
    PaintModule* paint = GetPaintModule();
    if (!paint) return 0;
    ImageInfo info;
    paint->GetImageInfo(&info, pszName, 0);
    if (!info.pPicture) return 0;
    BYTE block[kPicBlockBytes] = {};
    DWORD size = 0;
    // The encoder returns an array that this method owns; the smart pointer frees it on every
    // return below. The length arrives through size and has to go to the writer with the image.
    std::unique_ptr<BYTE[]> image(EncodePps(*info.pPicture, block, 6, &size));
    if (!image) return 0;
    return WritePpsFile(image.get(), size, pszPath) ? 1 : 0;
}

const BYTE* GameObject::GetResourceData(const char* pszName) {
    ResourceModule* res = GetResourceModule();
    if (!res || !pszName) return nullptr;
    const NameKey key(pszName);
    // Asking first keeps a name without a resource from reaching GetData; the answer is then null
    // with no load attempted.
    if (!res->Contains(key)) return nullptr;
    return res->GetData(key);
}

void GameObject::DrawToBackground(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight,
                                  double dAngle) {
    PaintModule* paint = GetPaintModule();
    if (!paint || !pInfo) return;
    // Each side is replaced on its own, with no regard for the image's proportions: in a view 800
    // wide, a width of 0 and a height of 50 draw at 800 by 50.
    if (nWidth < 1) nWidth = GetViewWidth();
    if (nHeight < 1) nHeight = GetViewHeight();
    paint->DrawToBackground(*pInfo, x, y, nWidth, nHeight, dAngle);
}

void GameObject::DrawBackgroundList(const BackgroundDraw* pDraws, int nCount) {
    if (PaintModule* paint = GetPaintModule()) paint->DrawBackgroundList(pDraws, nCount);
}

void GameObject::FillBackground(COLORREF color) {
    if (PaintModule* paint = GetPaintModule()) paint->FillBackground(color);
}

void GameObject::RedrawAll() {
    if (ObjectModule* om = GetObjectModule()) om->RedrawAll();
}

// ---------------------------------------------------------------- input

void GameObject::BindOnCaptureObject(DWORD trigger, const MsgRecord* pRecord) {
    if (InputModule* input = GetInputModule()) input->BindOnCapture(trigger, pRecord);
}

void GameObject::UnbindOnCaptureObject(DWORD trigger) {
    if (InputModule* input = GetInputModule()) input->UnbindOnCapture(trigger);
}

DWORD GameObject::SetCaptureObject(DWORD id) {
    InputModule* input = GetInputModule();
    return input ? input->SetCaptureObject(id) : 0;
}

void GameObject::SetModalObject(DWORD id) {
    if (InputModule* input = GetInputModule()) input->SetModalObject(id);
}

void GameObject::RefreshHover() {
    if (InputModule* input = GetInputModule()) input->RefreshHover();
}

void GameObject::SetCursorHandle(HCURSOR hCursor) {
    if (InputModule* input = GetInputModule()) input->SetCursorHandle(hCursor);
}

void GameObject::LoadCursorFile(const char* pszPath) {
    // A path longer than the fixed area is refused, not cut: the arrow shows.
    HCURSOR h = nullptr;
    // A null path or one of 260 characters or more skips the load and leaves the handle null; 259
    // still passes. The handle is passed on either way through a virtual call, so a CursorObject
    // uses its own override, where null keeps the current cursor.
    if (pszPath && std::strlen(pszPath) <= kEnginePathMax) h = GetWindowHost()->LoadCursorFromFile(pszPath);
    SetCursorHandle(h);
}

void GameObject::SetCursorVisible(BOOL bOn) {
    // Any non-zero BOOL counts as on, so 2 shows the cursor just as 1 does.
    if (InputModule* input = GetInputModule()) input->SetCursorVisible(bOn != 0);
}

DWORD GameObject::SetKeyboardFocus(DWORD id) {
    InputModule* input = GetInputModule();
    return input ? input->SetFocusObject(id) : 0;
}

InputState* GameObject::GetInputState(InputState* pOut) {
    if (!pOut) return pOut;
    // Without an input module the record is reset, so a caller that reuses one does not read the
    // state of an earlier call.
    if (InputModule* input = GetInputModule()) {
        input->GetInputState(pOut);
    } else {
        *pOut = InputState{};
    }
    return pOut;
}

// ---------------------------------------------------------------- objects

BaseObject* GameObject::CreateObject() {
    ObjectModule* om = GetObjectModule();
    // Passing this object makes it the creator of the new one; the picture and text variants below
    // do the same.
    return om ? om->CreateObject(this) : nullptr;
}

BaseObject* GameObject::CreatePictureObject(const ImageInfo* pInfo) {
    ObjectModule* om = GetObjectModule();
    return om ? om->CreatePictureObject(pInfo, this) : nullptr;
}

TextObject* GameObject::CreateTextObject(int nWidth, int nHeight, COLORREF colorKey) {
    ObjectModule* om = GetObjectModule();
    // The cast narrows the module's answer to a text object and passes a null on as null, so a
    // failed creation needs no test of its own.
    return om ? dynamic_cast<TextObject*>(om->CreateTextObject(nWidth, nHeight, colorKey, this)) : nullptr;
}

BaseObject* GameObject::FindObjectByName(const char* pszName) {
    ObjectModule* om = GetObjectModule();
    return om ? om->FindObjectByName(pszName) : nullptr;
}

BaseObject* GameObject::FindObjectById(DWORD id) {
    ObjectModule* om = GetObjectModule();
    return om ? om->GetObjectById(id) : nullptr;
}

void GameObject::DestroyObject(BaseObject* pObject, BOOL bDeferred) {
    GameCore* core = GetGameCore();
    if (!pObject || !core) return;
    // The immediate way sends the destroy message now, so the caller must not touch the pointer
    // afterwards. An object that is still running one of its own handlers should take the deferred
    // way.
    if (!bDeferred) {
        core->SendMessage(MID_OBJECT, MM_OBJ_DESTROY, reinterpret_cast<uintptr_t>(pObject), 0);
        return;
    }
    // The object lives on until its turn in the action queue, so it is hidden and refreshed first;
    // otherwise it would stay visible until then. The null record means that nobody is told when
    // it is gone.
    pObject->Hide();
    pObject->Refresh();
    DestroyLater(pObject, nullptr);
}

// ---------------------------------------------------------------- sounds

DWORD GameObject::PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd) {
    MusicModule* music = GetMusicModule();
    // An answer of 0 also covers a missing music module, in which case pEnd is not passed on to
    // anything. A caller that waits for that record has to check the answer.
    return music ? music->PlaySound(pszName, nPlays, pEnd) : 0;
}

void GameObject::StopSound(DWORD dwChannel) {
    if (MusicModule* music = GetMusicModule()) music->StopChannel(dwChannel);
}

void GameObject::ResumeSound(DWORD dwChannel, BOOL bRestart) {
    // The restart flag goes to the module unchanged, as does the channel number here and in the
    // stop and pause calls; none of them checks the channel first.
    if (MusicModule* music = GetMusicModule()) music->ResumeChannel(dwChannel, bRestart);
}

void GameObject::PauseSound(DWORD dwChannel) {
    if (MusicModule* music = GetMusicModule()) music->PauseChannel(dwChannel);
}

void GameObject::UnloadSound(const char* pszName) {
    if (MusicModule* music = GetMusicModule()) music->UnloadSound(pszName);
}

void GameObject::StopAllSounds() {
    if (MusicModule* music = GetMusicModule()) music->StopAll();
}

void GameObject::SetSoundMuted(BOOL bMuted) {
    // The setting is not remembered here: a call made while no music module is loaded is lost and
    // has to be repeated once there is one.
    if (MusicModule* music = GetMusicModule()) music->SetMuted(bMuted);
}
