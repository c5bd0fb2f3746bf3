// GameObject's timed actions: each starting operation fills a fresh record of
// the object module (target, interval, parameter block, update function, end
// message) and posts it; the module calls the update every interval until it
// reports the end. There are no durations or easing curves: every kind moves
// its value by a fixed step per update.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/GameCore.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/objects/GameObject.h"

namespace {

// The GetKind() value that PictureFrameOf asks for before it hands out a frame to be swapped or
// stepped.
constexpr DWORD kPictureObjectKind = 2;

// Truncated toward zero, clamped so that no conversion overflows.
int64_t Trunc(double d) {
    // NaN is the one value unequal to itself. It becomes 0 here, because converting it to an
    // integer is undefined.
    if (!(d == d)) return 0;
    // 9.0e18 lies below the int64_t limit of about 9.22e18, so the cast fits and AbsTrunc can
    // negate the result without overflow.
    return static_cast<int64_t>(std::clamp(std::trunc(d), -9.0e18, 9.0e18));
}

// The fraction goes first, then the sign: -3.7 gives 3, and a value between -1 and 1 gives 0.
int64_t AbsTrunc(double d) {
    const int64_t v = Trunc(d);
    return v < 0 ? -v : v;
}

// The block carries no type tag. P must be the struct that the starting operation placed in the
// record together with this update function; a mismatched pair would compile and read garbage.
template <class P>
P* Params(void* p) {
    return static_cast<P*>(p);
}

// The frame of a picture object, or null for any other object (a text
// object's frame shows the canvas it owns and must not be swapped).
PictureFrame* PictureFrameOf(BaseObject* pObject) {
    // The cast alone is not enough: a text object's frame can be a PictureFrame too, as
    // CreateShadow uses it, so the kind has to be tested first.
    if (!pObject || pObject->GetKind() != kPictureObjectKind) return nullptr;
    return dynamic_cast<PictureFrame*>(pObject->GetPictureFrame());
}

// Frame numbers reach the picture object as 16-bit values.
int Frame16(int64_t n) {
    // Keeps the low 16 bits, so 70000 becomes 4464 and -1 becomes 65535.
    return static_cast<WORD>(n);
}

// The delays of the frames from `from` up to, not including, `to`, wrapping
// through the last frame when `from` is the larger.
DWORD FramesDuration(const PictureFrame& frame, int from, int to) {
    // From 2 to 5 adds the delays of frames 2, 3 and 4. Equal ends add nothing and give 0, which
    // UpdateFrames takes as "no end".
    const int count = frame.GetFrameCount();
    int64_t end = to;
    if (from > to) end += count;
    DWORD total = 0;
    for (int64_t i = from; i < end; ++i) total += frame.GetFrameDelay(Frame16(i));
    return total;
}

// ---------------------------------------------------------------- parameter blocks and updates

struct PulseParams {
    // The sign of the step is the current direction. UpdatePulse reverses it at the bounds, so
    // this block changes while the action runs.
    double step, upper, lower;
    // Arrivals at the upper bound still to come. A negative count moves further from 0, so the
    // pulse then goes on until it is stopped.
    int count;
};

// Swings the opacity between the bounds. An arrival at the top is what counts, so a pulse that has
// run its count ends at the upper value: from 0.9 with step 0.2 and upper 1.0, the sum 1.1 is cut
// to 1.0, the step turns to -0.2 and the count drops by one.
int UpdatePulse(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    PulseParams* a = Params<PulseParams>(p);
    double v = pTarget->GetOpacity() + a->step;
    if (v <= a->lower) {
        v = a->lower;
        // The sign is tested before it is flipped, so a pulse that starts at or below the lower
        // bound and already climbs is not turned back down.
        if (a->step < 0) a->step = -a->step;
    } else if (v > a->upper) {
        v = a->upper;
        if (a->step > 0) {
            a->step = -a->step;
            --a->count;
        }
    }
    pTarget->SetOpacity(v);
    pTarget->Refresh();
    // A count of 0 from the start ends the action after this first step, wherever the opacity then
    // stands.
    return a->count == 0;
}

// Shared by rotation and fading. The sign of the step gives the direction, and neither update
// turns it toward the target.
struct StepTargetParams {
    double step, target;
};

int UpdateRotate(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    StepTargetParams* a = Params<StepTargetParams>(p);
    pTarget->RotateBy(a->step);
    pTarget->Refresh();
    // Ends once less than one step is left, comparing whole numbers. With step 5 and target 90,
    // angle 85 leaves 5 and goes on, while 86 leaves 4 and snaps to 90.
    if (AbsTrunc(pTarget->GetAngle() - a->target) >= AbsTrunc(a->step)) return 0;
    // The snap to the target is drawn too.
    pTarget->SetAngle(a->target);
    pTarget->Refresh();
    return 1;
}

int UpdateFade(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    StepTargetParams* a = Params<StepTargetParams>(p);
    const double op = pTarget->GetOpacity();
    // The test reads the opacity before stepping, so the step that reaches or passes the target is
    // drawn first and the next update sets the exact target. From 0 with step 0.2 and target 0.5,
    // the values are 0.2, 0.4, 0.6 and then 0.5.
    if ((a->step < 0 && op <= a->target) || (a->step > 0 && op >= a->target)) {
        pTarget->SetOpacity(a->target);
        pTarget->Refresh();
        return 1;
    }
    pTarget->SetOpacity(std::clamp(op + a->step, 0.0, 1.0));
    pTarget->Refresh();
    return 0;
}

struct ShowParams {
    BYTE show;
};

// Acts once and ends at its first update, so it can take its place among other actions like the
// longer ones.
int UpdateShow(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    if (Params<ShowParams>(p)->show) {
        pTarget->Show();
    } else {
        pTarget->Hide();
    }
    pTarget->Refresh();
    return 1;
}

// MoveTo fills speed, accel and cap with whole numbers of 0 or more. The speed is also running
// state: UpdateMove adds accel to it at each update.
struct MoveParams {
    double speed, accel, cap, tx, ty;
};

// Heads for the target in a straight line from wherever the object is now, so a move made by
// someone else in between is taken into account. With speed and accel both 0, a target a pixel or
// more away is not reached and the action runs until stopped.
int UpdateMove(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    MoveParams* a = Params<MoveParams>(p);
    a->speed += a->accel;
    // The cap holds back acceleration alone: a constant speed above it stays as given.
    if (a->accel > 0 && a->speed > a->cap) a->speed = a->cap;
    const double cx = pTarget->GetX(), cy = pTarget->GetY();
    const double tx = a->tx, ty = a->ty, speed = a->speed;
    double nx = cx, ny = cy;
    if (cx == tx && cy == ty) {
        // at the target already
    } else if (cx == tx) {
        if (static_cast<double>(AbsTrunc(cy - ty)) <= speed) {
            ny = ty;
        } else {
            ny = cy > ty ? cy - speed : cy + speed;
        }
    } else if (cy == ty && static_cast<double>(AbsTrunc(cx - tx)) > speed) {
        nx = cx > tx ? cx - speed : cx + speed;
    } else {
        // Splits the step over both axes by their share of the distance. From (0, 0) to (30, 40)
        // at speed 10, d is 50 and the object moves 6 and 8. Division by zero cannot happen, since
        // d is used as a divisor only when greater than a speed of at least 0.
        const double d = static_cast<double>(Trunc(std::sqrt((cx - tx) * (cx - tx) + (cy - ty) * (cy - ty))));
        if (d > speed) {
            nx = cx + speed * (tx - cx) / d;
            ny = cy + speed * (ty - cy) / d;
        } else {
            nx = tx;
            ny = ty;
        }
    }
    pTarget->SetPos(nx, ny);
    pTarget->Refresh();
    // Compares the position read back from the object, not nx and ny, so the action ends only when
    // the object really stands on the target. The snaps above assign the exact target to make this
    // equality possible.
    return pTarget->GetX() == tx && pTarget->GetY() == ty;
}

struct DelayParams {
    DWORD delay;
};

// Goes by the elapsed time the module passes in, unlike UpdateTimed, which reads the clock itself.
int UpdateDelay(BaseObject*, void* p, GameCore*, DWORD elapsed) {
    return Params<DelayParams>(p)->delay <= elapsed;
}

struct TimedParams {
    DWORD created, duration;
};

int UpdateTimed(BaseObject*, void* p, GameCore* pCore, DWORD) {
    const TimedParams* a = Params<TimedParams>(p);
    // The unsigned difference stays right when the clock wraps past its largest value. An age
    // equal to the duration is not yet enough; it has to be exceeded.
    return static_cast<DWORD>(pCore->GetTime() - a->created) > a->duration;
}

// The interval is a divisor in UpdateRepeat and must not be 0, which RepeatEvent ensures. A count
// below 1 means no limit.
struct RepeatParams {
    DWORD interval;
    int count;
    DWORD delivered;
    MsgRecord record;
};

int UpdateRepeat(BaseObject*, void* p, GameCore* pCore, DWORD elapsed) {
    RepeatParams* a = Params<RepeatParams>(p);
    ObjectModule* om = dynamic_cast<ObjectModule*>(pCore->GetModule(MID_OBJECT));
    // Catches up when updates come late: with interval 100, elapsed 350 and one delivery made, two
    // more follow at once to make three.
    while (a->delivered < elapsed / a->interval &&
           (a->count < 1 || a->delivered < static_cast<DWORD>(a->count))) {
        // Found again for each delivery: a handler may destroy its own object.
        BaseObject* target = om ? om->GetObjectById(a->record.target) : nullptr;
        if (!target) return 1;
        // The handler gets a copy, so whatever it writes into the message does not change later
        // deliveries.
        MsgRecord rec = a->record;
        target->OnMessage(&rec);
        ++a->delivered;
    }
    return a->count >= 1 && a->delivered >= static_cast<DWORD>(a->count);
}

// The meaning of n and endTime depends on the mode. In modes 0 to 2 endTime is a length of time,
// with 0 for no end; in mode 4 it counts the steps left.
struct FramesParams {
    int start;
    int mode;
    int n;
    DWORD endTime;
};

int UpdateFrames(BaseObject* pTarget, void* p, GameCore*, DWORD elapsed) {
    FramesParams* a = Params<FramesParams>(p);
    PictureFrame* frame = PictureFrameOf(pTarget);
    if (!frame || !frame->IsValid()) return 1;  // no picture, or its image was released
    switch (a->mode) {
        case 0:
        case 1:
        case 2: {
            const int before = frame->GetFrame();
            // The frame is worked out from the elapsed time, not by stepping, so late updates do
            // not slow the animation. The object is redrawn only when the frame number changes.
            frame->SetFrameByTime(elapsed, a->start);
            if (frame->GetFrame() != before) pTarget->Refresh();
            if (a->endTime == 0 || elapsed < a->endTime) return 0;
            if (a->mode == 0) {
                const int count = frame->GetFrameCount();
                // Rests on the frame before the start frame, the last one of a full round: start 0
                // of 8 frames gives 7, start 3 gives 2. Adding the count first keeps the dividend
                // from going negative at start 0.
                if (count > 0) frame->SetFrame(Frame16((static_cast<int64_t>(a->start) + count - 1) % count));
                pTarget->Refresh();
            } else if (a->mode == 2) {
                frame->SetFrame(Frame16(a->n));
                pTarget->Refresh();
            }
            return 1;
        }
        case 3:
            frame->SetFrame(Frame16(a->n));
            pTarget->Refresh();
            return 1;
        case 4:
            frame->NextFrame();
            pTarget->Refresh();
            // Counts down after stepping, so n = 3 shows three new frames. An n of 0 wraps round
            // to the largest DWORD and so keeps stepping.
            return --a->endTime == 0;
        default:
            return 0;  // runs until stopped
    }
}

// The name is held in the block itself, so the caller's string need not outlive the call to
// PlaySoundLater.
struct SoundParams {
    char name[kSoundLaterNameMax];
    int plays;
    MsgRecord record;
};

int UpdateSound(BaseObject*, void* p, GameCore* pCore, DWORD) {
    const SoundParams* a = Params<SoundParams>(p);
    if (MusicModule* music = dynamic_cast<MusicModule*>(pCore->GetModule(MID_MUSIC))) {
        // An all-zero target and message mean that no notice was asked for, and the music module
        // then gets null. The action ends here in any case, when the sound is started rather than
        // when it finishes.
        const bool bEnd = a->record.target != 0 || a->record.message != 0;
        music->PlaySound(a->name, a->plays, bEnd ? &a->record : nullptr);
    }
    return 1;
}

int UpdateDestroy(BaseObject* pTarget, void*, GameCore* pCore, DWORD) {
    // Posted with the id too: the object may be gone before the record is handled.
    pCore->PostMessage(MID_OBJECT, MM_OBJ_DESTROY, reinterpret_cast<uintptr_t>(pTarget), pTarget->GetId());
    return 1;
}

// w and h are the size the object should have now, tw and th the target, ws and hs the steps.
struct ResizeParams {
    int w, h, tw, th, ws, hs;
};

// Picks the direction itself, so steps are given as positive amounts. From 100 to 130 by 20 gives
// 120, then 130 without overshooting. The sums are done in 64 bits so that sizes near the int
// limits do not overflow.
int StepSide(int cur, int target, int step) {
    const int64_t c = cur, t = target, s = step;
    if (c > t) return c - s <= t ? target : static_cast<int>(c - s);
    return c + s >= t ? target : static_cast<int>(c + s);
}

int UpdateResize(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    ResizeParams* a = Params<ResizeParams>(p);
    // The track advances only when the object reports exactly the size set last time. An object
    // already at the start size therefore takes its first step at once.
    if (pTarget->GetWidth() == a->w && pTarget->GetHeight() == a->h) {
        a->w = StepSide(a->w, a->tw, a->ws);
        a->h = StepSide(a->h, a->th, a->hs);
    }
    // Also when the size is not the tracked one (the first step, or someone
    // else resized the object): it is put back on the track.
    pTarget->Resize(a->w, a->h);
    pTarget->Refresh();
    // Both sides must have arrived; a side that gets there first stays at its target while the
    // other goes on.
    return a->w == a->tw && a->h == a->th;
}

struct FlipParams {
    int step;
    int endAngle;
    int swapped;
    // The picture not on show. It trades places with the shown one at each swap, so a flip of more
    // than half a turn can bring the first picture back.
    ImageInfo other;
    int baseWidth;
    int angle;
};

// Imitates a turn about the upright axis by scaling the width with |cos|: at 60 and 120 degrees
// the width is half the base, but from 90 on the other picture is shown. The angle is drawn first
// and advanced afterwards, so step 50 and end 180 draw 0, 50, 100, 150 and 180.
int UpdateFlip(BaseObject* pTarget, void* p, GameCore*, DWORD) {
    FlipParams* a = Params<FlipParams>(p);
    const int used = a->angle == 0 ? 0 : std::min(a->angle, a->endAngle);
    if (used == 0) {
        pTarget->Resize(a->baseWidth, pTarget->GetHeight());
    } else {
        const double c = std::cos(used * 3.1415927 / 180.0);
        PictureFrame* frame = PictureFrameOf(pTarget);
        // A negative cosine means the back faces the viewer. Comparing that with the swapped flag
        // makes the exchange happen once per crossing and not at each update.
        if (frame && ((c < 0) != (a->swapped != 0))) {
            ImageInfo shown;
            frame->GetImageInfo(&shown);
            frame->SetImageInfo(a->other);
            pTarget->Resize(a->other.nWidth, a->other.nHeight);
            pTarget->Refresh();
            a->other = shown;
            a->swapped = !a->swapped;
        }
        // The width comes from the first picture for both sides, while the height is the one the
        // swap above has just given the object.
        pTarget->Resize(a->baseWidth * std::fabs(c), pTarget->GetHeight());
    }
    pTarget->Refresh();
    a->angle =
        static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(used) + a->step, INT32_MIN, INT32_MAX));
    // The step that reached the end angle was drawn at it (the picture whole again).
    return used >= a->endAngle;
}

struct CallParams {
    CallLaterFn pfn;
    BYTE data[kCallLaterDataMax];
};

// The callback gets the address of the copy inside the record, not the caller's own buffer.
int UpdateCall(BaseObject*, void* p, GameCore*, DWORD) {
    CallParams* a = Params<CallParams>(p);
    a->pfn(a->data);
    return 1;
}

// The blocks are built in place in the record's fixed array, so one that is too large would
// overwrite what follows. The four structs not listed are smaller than PulseParams; a new large
// block belongs in this list.
static_assert(sizeof(PulseParams) <= kActionParamBytes && sizeof(MoveParams) <= kActionParamBytes &&
              sizeof(RepeatParams) <= kActionParamBytes && sizeof(SoundParams) <= kActionParamBytes &&
              sizeof(FlipParams) <= kActionParamBytes && sizeof(CallParams) <= kActionParamBytes &&
              sizeof(FramesParams) <= kActionParamBytes && sizeof(ResizeParams) <= kActionParamBytes);

DWORD AtLeastMin(DWORD interval) {
    return std::max(interval, kMinActionInterval);
}

// A fresh record with its target, interval, update and end message filled.
ActionRecord* NewRecord(ObjectModule* om, BaseObject* pTarget, DWORD interval, ActionUpdateFn update,
                        const MsgRecord* pEnd) {
    ActionRecord* rec = om ? om->NewActionRecord() : nullptr;
    if (!rec) return nullptr;
    rec->target = pTarget;
    // The id now, so that the module never reads a target destroyed before
    // the record reaches it.
    rec->targetId = pTarget ? pTarget->GetId() : 0;
    rec->interval = interval;
    rec->update = update;
    if (pEnd) rec->message = *pEnd;
    return rec;
}

}  // namespace

// Hands the record over to the module and gives back the id that StopAction takes. The operations
// use 0 for "nothing was started".
uint64_t GameObject::PostAction(ActionRecord* pRecord) {
    GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_ADD_ACTION, reinterpret_cast<uintptr_t>(pRecord), 0);
    return pRecord->id;
}

// ---------------------------------------------------------------- groups and stops

ActionGroup* GameObject::BeginActionGroup() {
    ObjectModule* om = GetObjectModule();
    ActionGroup* group = om ? om->NewActionGroup() : nullptr;
    if (group)
        GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_BEGIN_GROUP, reinterpret_cast<uintptr_t>(group), 0);
    return group;
}

ActionGroup* GameObject::NextActionGroup() {
    ObjectModule* om = GetObjectModule();
    ActionGroup* group = om ? om->NewActionGroup() : nullptr;
    if (group)
        GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_NEXT_GROUP, reinterpret_cast<uintptr_t>(group), 0);
    return group;
}

void GameObject::EndActionGroup() {
    if (GetObjectModule()) GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_END_GROUP, 0, 0);
}

void GameObject::StopActionGroup(ActionGroup* pGroup) {
    if (pGroup && GetObjectModule())
        GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_STOP_GROUP, reinterpret_cast<uintptr_t>(pGroup), 0);
}

// Takes an object's id, not an action's. It is posted like the starts, so actions meant to survive
// must be started after it.
void GameObject::StopActionsOf(DWORD id) {
    if (GetObjectModule()) GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_STOP_ACTIONS_OF, id, 0);
}

void GameObject::StopAction(uint64_t id) {
    // The module widens the low 32 bits again with their sign.
    if (GetObjectModule())
        GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_STOP_ACTION, static_cast<DWORD>(id & 0xFFFFFFFFu), 0);
}

// ---------------------------------------------------------------- the fourteen kinds

uint64_t GameObject::PulseOpacity(BaseObject* pObject, double dStep, int nCount, DWORD dwInterval,
                                  double dUpper, double dLower, const MsgRecord* pEnd) {
    if (!pObject) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, AtLeastMin(dwInterval), UpdatePulse, pEnd);
    if (!rec) return 0;
    new (rec->params) PulseParams{dStep, dUpper, dLower, nCount};
    return PostAction(rec);
}

uint64_t GameObject::RotateTo(BaseObject* pObject, double dStep, double dTarget, DWORD dwInterval,
                              const MsgRecord* pEnd) {
    if (!pObject) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, AtLeastMin(dwInterval), UpdateRotate, pEnd);
    if (!rec) return 0;
    new (rec->params) StepTargetParams{dStep, dTarget};
    return PostAction(rec);
}

uint64_t GameObject::FadeTo(BaseObject* pObject, double dStep, double dTarget, DWORD dwInterval,
                            const MsgRecord* pEnd) {
    if (!pObject || dStep == 0.0) return 0;
    const double op = pObject->GetOpacity();
    // A step that leads away from the target would never arrive, so it is refused. An opacity
    // already equal to the target is accepted: the first update ends the action and the end
    // message still has its occasion.
    if ((dStep < 0 && op < dTarget) || (dStep > 0 && op > dTarget)) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, AtLeastMin(dwInterval), UpdateFade, pEnd);
    if (!rec) return 0;
    new (rec->params) StepTargetParams{dStep, dTarget};
    return PostAction(rec);
}

uint64_t GameObject::ShowLater(BaseObject* pObject, BOOL bShow, const MsgRecord* pEnd) {
    if (!pObject) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, kMinActionInterval, UpdateShow, pEnd);
    if (!rec) return 0;
    new (rec->params) ShowParams{static_cast<BYTE>(bShow ? 1 : 0)};
    return PostAction(rec);
}

uint64_t GameObject::MoveTo(BaseObject* pObject, int x, int y, double dSpeed, double dAccel, double dCap,
                            const MsgRecord* pEnd) {
    if (!pObject) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, kMinActionInterval, UpdateMove, pEnd);
    if (!rec) return 0;
    // Signs and fractions are dropped: a speed of -2.7 becomes 2 and an accel of 0.5 becomes 0. A
    // cap that comes out as 0 means practically no limit.
    const double speed = static_cast<double>(AbsTrunc(dSpeed));
    const double accel = static_cast<double>(AbsTrunc(dAccel));
    double cap = static_cast<double>(AbsTrunc(dCap));
    if (cap == 0.0) cap = 99999999.0;
    new (rec->params) MoveParams{speed, accel, cap, static_cast<double>(x), static_cast<double>(y)};
    return PostAction(rec);
}

uint64_t GameObject::AddDelayedEvent(DWORD dwDelay, const MsgRecord* pEnd) {
    // The delay serves as the interval too, so the module need not call the update again and again
    // while waiting.
    ActionRecord* rec = NewRecord(GetObjectModule(), nullptr, dwDelay, UpdateDelay, pEnd);
    if (!rec) return 0;
    new (rec->params) DelayParams{dwDelay};
    return PostAction(rec);
}

uint64_t GameObject::AddTimedEvent(DWORD dwDuration, const MsgRecord* pEnd) {
    ActionRecord* rec = NewRecord(GetObjectModule(), nullptr, 0, UpdateTimed, pEnd);
    if (!rec) return 0;
    // The clock starts here, at the call, and not when the module takes up the record.
    new (rec->params) TimedParams{GetTime(), dwDuration};
    return PostAction(rec);
}

uint64_t GameObject::RepeatEvent(DWORD dwInterval, int nCount, const MsgRecord* pRecord) {
    if (!pRecord || dwInterval == 0) return 0;
    // The target must exist now, though UpdateRepeat looks it up by id again later. The first
    // delivery comes after one full interval, since delivered starts at 0 and is compared with
    // whole intervals passed.
    BaseObject* target = FindObjectById(pRecord->target);
    if (!target) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), target, dwInterval, UpdateRepeat, nullptr);
    if (!rec) return 0;
    new (rec->params) RepeatParams{dwInterval, nCount, 0, *pRecord};
    return PostAction(rec);
}

uint64_t GameObject::PlayFrames(BaseObject* pPicture, int nMode, int n, int nStartFrame, DWORD dwInterval,
                                const MsgRecord* pEnd) {
    if (!pPicture) return 0;
    const bool bTimed = nMode >= 0 && nMode <= 2;
    ActionRecord* rec =
        NewRecord(GetObjectModule(), pPicture, bTimed ? kMinActionInterval : dwInterval, UpdateFrames, pEnd);
    if (!rec) return 0;
    DWORD endTime = 0;
    PictureFrame* frame = PictureFrameOf(pPicture);
    if (nMode == 0) {
        // Here n counts full rounds: 3 rounds of 800 give 2400. Both -1 and 0 lead to 0, which
        // plays without end.
        endTime = n == -1 || !frame ? 0 : frame->GetTotalDuration() * static_cast<DWORD>(n);
    } else if (nMode == 1) {
        endTime = frame ? FramesDuration(*frame, frame->GetFrame(), frame->GetFrame() + n) : 0;
    } else if (nMode >= 2) {
        endTime = static_cast<DWORD>(n);
    }
    new (rec->params) FramesParams{nStartFrame, nMode, n, endTime};
    return PostAction(rec);
}

uint64_t GameObject::PlaySoundLater(const char* pszName, int nPlays, const MsgRecord* pRecord) {
    if (!pszName) return 0;
    const size_t len = std::strlen(pszName);
    // The terminator has to fit as well, so the longest name accepted has kSoundLaterNameMax - 1
    // bytes.
    if (len >= kSoundLaterNameMax) return 0;
    // The caller's message is not the action's end message: it goes into the block and on to the
    // music module with the sound.
    ActionRecord* rec = NewRecord(GetObjectModule(), nullptr, 0, UpdateSound, nullptr);
    if (!rec) return 0;
    SoundParams* a = new (rec->params) SoundParams{};
    std::memcpy(a->name, pszName, len + 1);
    a->plays = nPlays;
    if (pRecord) a->record = *pRecord;
    return PostAction(rec);
}

uint64_t GameObject::DestroyLater(BaseObject* pObject, const MsgRecord* pEnd) {
    if (!pObject) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, kMinActionInterval, UpdateDestroy, pEnd);
    if (!rec) return 0;
    // No block is filled, since UpdateDestroy does not read one.
    return PostAction(rec);
}

uint64_t GameObject::ResizeTo(BaseObject* pObject, int nStartWidth, int nStartHeight, int nTargetWidth,
                              int nTargetHeight, int nWidthStep, int nHeightStep, const MsgRecord* pEnd) {
    if (!pObject) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pObject, kMinActionInterval, UpdateResize, pEnd);
    if (!rec) return 0;
    // The object is first put to the start size, whatever size it has now, and steps from there.
    new (rec->params)
        ResizeParams{nStartWidth, nStartHeight, nTargetWidth, nTargetHeight, nWidthStep, nHeightStep};
    return PostAction(rec);
}

uint64_t GameObject::FlipTo(BaseObject* pPicture, int nStep, int nEndAngle, const ImageInfo* pOther,
                            DWORD dwInterval, const MsgRecord* pEnd) {
    if (!pPicture || !pOther) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), pPicture, AtLeastMin(dwInterval), UpdateFlip, pEnd);
    if (!rec) return 0;
    // The width at the time of the call is the full width for the whole flip, so an object already
    // narrowed by another flip would keep that narrow base.
    const int base = static_cast<int>(std::clamp<int64_t>(Trunc(pPicture->GetWidth()), INT32_MIN, INT32_MAX));
    new (rec->params) FlipParams{nStep, nEndAngle, 0, *pOther, base, 0};
    return PostAction(rec);
}

uint64_t GameObject::CallLater(CallLaterFn pfn, const void* pData, size_t nSize) {
    // The parameter block holds no more: a longer block is refused, not cut.
    if (!pfn || nSize > kCallLaterDataMax || (nSize && !pData)) return 0;
    ActionRecord* rec = NewRecord(GetObjectModule(), nullptr, kMinActionInterval, UpdateCall, nullptr);
    if (!rec) return 0;
    // Bytes after the copied data are zero. The copy is shallow: whatever pointers in the data
    // refer to must live until the call is made.
    CallParams* a = new (rec->params) CallParams{pfn, {}};
    if (nSize) std::memcpy(a->data, pData, nSize);
    return PostAction(rec);
}
