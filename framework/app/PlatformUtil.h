// Free functions the framework, the side panels and the game call: text
// trimming, the machine id that requests carry, the hall's folders and files,
// the executable's WAVE sounds, wealth titles, and colour and number texts.
// Texts are GBK; paths are Windows-shaped and reach the disk through the
// platform layer.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Size of the machine id buffer: at most 31 characters and the NUL.
constexpr int HALL_UNIQUE_ID_SIZE = 32;
// Longest hall program path that qorb.ini gives (characters, without the NUL).
constexpr int HALL_EXE_PATH_MAX = 260;
// The executable's six WAVE sounds ("sound" resources).
constexpr UINT SOUND_RESOURCE_FIRST = 29010;
constexpr UINT SOUND_RESOURCE_LAST = 29015;

// Removes leading and trailing ' ' (no other blank) in place; answers the buffer.
char* TrimSpaces(char* pszText);

// "<system folder>\qorb.ini", the hall's file of the machine id and its own path.
CString GetHallIniPath();

// The machine id into a buffer of HALL_UNIQUE_ID_SIZE bytes: the hex text of
// the Ethernet adapters' hardware addresses, else the id kept in qorb.ini,
// else a new random id that is then kept there.
void GetHallUniqueID(char* pszOut);

// [SYSTEM] ExePath of qorb.ini; "" when missing.
CString GetHallExePath();
// Drive and folder of the hall's path with its trailing separator; "" when no path is kept.
CString GetHallRootDir();
// The allowed-host list of the web views under the hall root.
CString GetAdvertDomainFile();

// Where the build puts sound resource uId beside the program:
// "<program folder>resources\sound\<id>.wav".
CString GetSoundResourcePath(UINT uId);
// Plays sound resource uId from memory with the caller's flags plus
// SND_MEMORY and SND_NODEFAULT. The bytes are read once and kept for the life
// of the program, as a locked resource is. FALSE when the sound is missing
// or cannot be played.
BOOL PlaySoundResource(UINT uId, UINT uFlags);

// Longest wealth title with its NUL (bytes).
constexpr int WEALTH_TITLE_SIZE = 11;
// The title for a silver amount into pszOut (cut to nOutSize - 1 bytes on a
// character boundary); answers pszOut.
char* GetWealthTitle(int nSilver, char* pszOut, int nOutSize);

// "r g b" (blank-separated decimal numbers, each taken modulo 256) as a
// COLORREF; crDefault for an empty text. A number that is missing repeats
// the one before it ("255" is white).
COLORREF ParseColorText(const char* pszText, COLORREF crDefault);

// Decimal text of n.
CString IntToText(int n);
