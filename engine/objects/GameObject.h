// GameObject: the facade every scene, control, panel and game view of the
// engine derives from. It adds no data to BaseObject, only operations that
// reach the modules of the core the object was registered with (resources,
// objects, paint, music, input), the engine properties and clock, object
// creation and lookup, the background, input ownership, sounds, the engine's
// message boards and system overlays, a shadow maker and the timed actions.
//
// Modules are always found by id through the core, never kept. When a module
// is not loaded the forwarders do nothing and answer 0, null or an empty
// record, so the engine runs on without it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/BaseObject.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/InputState.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

class InputModule;
class MusicModule;
class ObjectModule;
class PaintModule;
class ResourceModule;
class TextObject;
struct ActionGroup;
struct ActionRecord;
struct ImageInfo;
struct BackgroundDraw;

// Fixed names of the two overlays, found again by name (one of each per core).
inline constexpr const char* kSystemNoteName = "object_systemnote";
inline constexpr const char* kSystemBoardName = "object-systemboard";
// The least step interval of the timed actions, in ms.
constexpr DWORD kMinActionInterval = 30;
// The largest data block CallLater copies and the longest sound name
// PlaySoundLater keeps (with its terminating zero).
constexpr size_t kCallLaterDataMax = 60;
constexpr size_t kSoundLaterNameMax = 32;
// The longest file path the engine copies into its fixed path areas (without the zero).
constexpr size_t kEnginePathMax = 259;

// The function CallLater calls with the address of its copy of the data.
typedef void (*CallLaterFn)(void* pData);

class GameObject : public BaseObject {
public:
    GameObject();
    ~GameObject() override;

    // The five modules of the core, or null when the module is not loaded.
    virtual ObjectModule* GetObjectModule();
    virtual PaintModule* GetPaintModule();
    virtual ResourceModule* GetResourceModule();
    virtual MusicModule* GetMusicModule();
    virtual InputModule* GetInputModule();

    // The engine's message board: the text in lines, an OK and a Cancel button
    // when their records are given (posted when pressed), a countdown when
    // nSeconds > 0 that answers Cancel when it runs out.
    virtual void ShowNoteBoard(const char* pszText, const MsgRecord* pOk, const MsgRecord* pCancel,
                               int nSeconds);
    // Object and action counts, pool bytes and the frame rate on a board.
    virtual void ShowSystemDetails();
    // The counters overlay, refreshed once a second while on.
    virtual void ShowSystemNote(BOOL bOn);
    // The draggable system text board; hidden again after nSeconds when >= 1.
    virtual void ShowSystemBoard(const char* pszText, int nSeconds);
    // Delivers {property 16, property 17, p1, p2} at once when both are non-zero.
    virtual void SendConfiguredMessage(uintptr_t p1, uintptr_t p2);
    virtual void HideSystemBoard();
    virtual BaseObject* GetSystemBoard();

    virtual int GetViewWidth();
    virtual int GetViewHeight();
    virtual RECT* GetViewRect(RECT* pOut);
    virtual DWORD GetTime();

    // Without a core: the setters do nothing, GetIntProperty answers -2 and
    // GetStringProperty null.
    virtual void SetIntProperty(int key, int value);
    virtual int GetIntProperty(int key);
    virtual void SetStringProperty(int key, const char* pszText);
    virtual const char* GetStringProperty(int key);

    // The first word of the new resource's key; 0 when the file cannot be opened.
    virtual DWORD AddResourceFile(const char* pszPath, const char* pszAlias);
    virtual void AddResourceFolder(const char* pszFolder);
    virtual void LoadResourcePack(const char* pszPath);
    // The caller keeps the block; its length travels with it.
    virtual void LoadResourcePackMemory(const BYTE* pBlock, size_t nLength);
    // Always fills the record (all zero for a missing image, which is logged).
    virtual ImageInfo* GetImageInfo(ImageInfo* pOut, const char* pszName, int nFrame);
    // With bRelease the image's resource goes too.
    virtual void UnloadImage(const char* pszName, BOOL bRelease);
    // Frame 0 of the image as a .pps file (packing method 6); 0 when the image
    // has no picture, the path is longer than kEnginePathMax or the file
    // cannot be written.
    virtual BOOL SaveImageAsPps(const char* pszName, const char* pszPath);
    // The resource's own bytes, loaded when needed; the resource module keeps
    // them (callers never free them). Null for a name no resource has.
    virtual const BYTE* GetResourceData(const char* pszName);
    // A width or height below 1 means the view's.
    virtual void DrawToBackground(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight,
                                  double dAngle);
    // The draws in order, as DrawToBackground would make them one by one.
    virtual void DrawBackgroundList(const BackgroundDraw* pDraws, int nCount);
    virtual void FillBackground(COLORREF color);
    virtual void RedrawAll();

    // Input ownership (the input module's).
    virtual void BindOnCaptureObject(DWORD trigger, const MsgRecord* pRecord);
    virtual void UnbindOnCaptureObject(DWORD trigger);
    virtual DWORD SetCaptureObject(DWORD id);
    virtual void SetModalObject(DWORD id);
    virtual void RefreshHover();

    // Objects, registered with this object as creator.
    virtual BaseObject* CreateObject();
    // A picture object that takes the image and its size.
    virtual BaseObject* CreatePictureObject(const ImageInfo* pInfo);
    virtual TextObject* CreateTextObject(int nWidth, int nHeight, COLORREF colorKey);
    // A blurred black shadow just below the object, linked to it; null when
    // the object shows no picture.
    virtual TextObject* CreateShadow(BaseObject* pObject);
    virtual BaseObject* FindObjectByName(const char* pszName);
    virtual BaseObject* FindObjectById(DWORD id);
    // Deferred: hidden at once, destroyed in a later step in its turn inside
    // the current action group (an object may remove itself from its handler).
    virtual void DestroyObject(BaseObject* pObject, BOOL bDeferred);

    // Sounds (the music module's).
    virtual DWORD PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd);
    virtual void StopSound(DWORD dwChannel);
    virtual void ResumeSound(DWORD dwChannel, BOOL bRestart);
    virtual void PauseSound(DWORD dwChannel);
    virtual void UnloadSound(const char* pszName);
    virtual void StopAllSounds();
    virtual void SetSoundMuted(BOOL bMuted);

    // Action groups and stops; each takes effect in a later run step, in order.
    virtual ActionGroup* BeginActionGroup();
    virtual ActionGroup* NextActionGroup();
    virtual void EndActionGroup();
    virtual void StopActionGroup(ActionGroup* pGroup);
    virtual void StopActionsOf(DWORD id);
    virtual void StopAction(uint64_t id);

    // Cursor (the input module's). A null handle, as from a cursor file that
    // cannot be loaded, shows the system arrow.
    virtual void SetCursorHandle(HCURSOR hCursor);
    virtual void LoadCursorFile(const char* pszPath);
    virtual void SetCursorVisible(BOOL bOn);

    // The focus goes to the object's input target; the old id, 0 when nothing changed.
    virtual DWORD SetKeyboardFocus(DWORD id);
    virtual InputState* GetInputState(InputState* pOut);
    virtual int GetMinActionInterval() { return static_cast<int>(kMinActionInterval); }

    // Timed actions: each answers the new action's id, 0 when nothing was
    // scheduled (no object module, no record, or bad arguments). pEnd (may be
    // null) is delivered when the action ends by itself, not when stopped.
    // Intervals marked "at least 30" are raised to kMinActionInterval.
    //
    // Opacity up and down between the bounds by step; ends after count
    // arrivals at the upper bound (count < 0: never). Interval at least 30.
    virtual uint64_t PulseOpacity(BaseObject* pObject, double dStep, int nCount, DWORD dwInterval,
                                  double dUpper, double dLower, const MsgRecord* pEnd);
    // Rotates by step until within one step of the target. Interval at least 30.
    virtual uint64_t RotateTo(BaseObject* pObject, double dStep, double dTarget, DWORD dwInterval,
                              const MsgRecord* pEnd);
    // Opacity by step to the target; 0 for a step of 0 or one pointing away
    // from the target. Interval at least 30.
    virtual uint64_t FadeTo(BaseObject* pObject, double dStep, double dTarget, DWORD dwInterval,
                            const MsgRecord* pEnd);
    virtual uint64_t ShowLater(BaseObject* pObject, BOOL bShow, const MsgRecord* pEnd);
    // Moves the centre to (x, y) at a speed that grows by the acceleration up to the cap.
    virtual uint64_t MoveTo(BaseObject* pObject, int x, int y, double dSpeed, double dAccel, double dCap,
                            const MsgRecord* pEnd);
    // pEnd is delivered in the first run at least the delay after the first run.
    virtual uint64_t AddDelayedEvent(DWORD dwDelay, const MsgRecord* pEnd);
    // pEnd is delivered once more than the duration has passed since this call.
    virtual uint64_t AddTimedEvent(DWORD dwDuration, const MsgRecord* pEnd);
    // The record to its target every interval, count times (count < 1: for
    // ever); late runs catch up. 0 when the record, the interval or its
    // target is missing.
    virtual uint64_t RepeatEvent(DWORD dwInterval, int nCount, const MsgRecord* pRecord);
    // Frame animation of a picture object; modes 0-4 (see GameObjectActions.cpp).
    virtual uint64_t PlayFrames(BaseObject* pPicture, int nMode, int n, int nStartFrame, DWORD dwInterval,
                                const MsgRecord* pEnd);
    // 0 when the name does not fit kSoundLaterNameMax.
    virtual uint64_t PlaySoundLater(const char* pszName, int nPlays, const MsgRecord* pRecord);
    virtual uint64_t DestroyLater(BaseObject* pObject, const MsgRecord* pEnd);
    // Steps the size from the start to the target by the steps.
    virtual uint64_t ResizeTo(BaseObject* pObject, int nStartWidth, int nStartHeight, int nTargetWidth,
                              int nTargetHeight, int nWidthStep, int nHeightStep, const MsgRecord* pEnd);
    // A card flip: the width follows the cosine of an angle that grows by the
    // step up to the end angle; past 90 degrees the picture shows the other
    // image. Interval at least 30.
    virtual uint64_t FlipTo(BaseObject* pPicture, int nStep, int nEndAngle, const ImageInfo* pOther,
                            DWORD dwInterval, const MsgRecord* pEnd);
    // Calls the function with a copy of the data in a later step; 0 when the
    // data is longer than kCallLaterDataMax.
    virtual uint64_t CallLater(CallLaterFn pfn, const void* pData, size_t nSize);

private:
    // Hands a filled record to the object module; its id.
    uint64_t PostAction(ActionRecord* pRecord);
};
