// The replay entry of the command line: "--replay <file>" starts the client
// offline in replay mode, and the file opens in the player once the game
// window's frame exists.
#pragma once

#include <string>

#include "platform/base/CString.h"

class CGameFrameApp;

// TRUE when the command line is the replay option; the file in *pPath
// (quotes taken off). An option without a file is not one.
BOOL MJ_TakeReplayOption(const std::string& strLine, CString* pPath);
// The file the start opens; "" for none.
void MJ_SetStartReplay(const char* pszPath);
CString MJ_GetStartReplay();
// Opens the start file, once, in MainGame's player (made when missing).
void MJ_OpenStartReplay(CGameFrameApp* pApp);
