// The folder that stands in for the Windows system folder: the hall keeps its
// qorb.ini there, and the client reads the machine id and the hall's path
// from it. One folder per user, named by a setting:
//   MJ_SYSTEM_DIR (a Linux path) when set and not empty, else
//   $XDG_CONFIG_HOME/mjclient/system, else $HOME/.config/mjclient/system.
#pragma once

#include "platform/base/WinTypes.h"

// Windows shape: the folder in GBK with '\' separators and no trailing '\'.
// The folder is made when missing (the system folder always exists on
// Windows, and the profile writer does not make folders). Answers the length
// copied without the NUL; when uSize is too small, nothing is copied and the
// answer is the size needed with the NUL; 0 when no folder can be named.
UINT GetSystemDirectory(char* pszBuffer, UINT uSize);

// Tests: answer this folder (Linux or Windows shaped) instead; nullptr
// restores the setting.
void SetSystemFolderForTests(const char* pszFolder);
