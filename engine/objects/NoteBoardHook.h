// The engine's message board is a control (engine/controls builds it on its
// Control and text buttons); GameObject's boards reach it through this hook,
// which the controls library installs when it is linked in. Without it the
// message boards are not shown.
#pragma once

#include "engine/core/EngineMsg.h"
#include "platform/base/WinTypes.h"

class BaseObject;
class GameObject;
class TextObject;

// A control's body link: every change of the control reaches the body.
constexpr DWORD kLinkFollowAll = 0x1bc0eb;

// What the board's user draws into and places.
struct NoteBoardParts {
    TextObject* text;       // the board's canvas
    BaseObject* ok;         // null without an OK record
    BaseObject* cancel;     // null without a Cancel record
    TextObject* countdown;  // null without seconds
};

// Makes a board registered through pCreator and builds it (width x height,
// the two records (each may be null), seconds > 0 for a countdown); the
// board, or null when it could not be built (nothing is left behind).
typedef GameObject* (*NoteBoardMaker)(GameObject* pCreator, int nWidth, int nHeight, const MsgRecord* pOk,
                                      const MsgRecord* pCancel, int nSeconds, NoteBoardParts* pOut);

void MJ_SetNoteBoardMaker(NoteBoardMaker pfnMaker);
NoteBoardMaker MJ_GetNoteBoardMaker();
