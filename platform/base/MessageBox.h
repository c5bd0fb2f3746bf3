// Message boxes. The hook (tests) answers first; then the backend the window
// layer installs (a modal box on a display someone can see); without either,
// or when the backend answers 0, the text goes to stderr (as UTF-8) and the
// default button is answered.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON2 0x00000100u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

typedef std::function<int(const char* text, const char* caption, UINT type)> MessageBoxHook;

int PlatMessageBox(const char* text, const char* caption, UINT type);
// An empty function restores the default behaviour.
void SetMessageBoxHook(MessageBoxHook hook);
// The window layer's real box; answers 0 when it cannot show one.
typedef int (*MessageBoxBackend)(const char* text, const char* caption, UINT type);
void SetMessageBoxBackend(MessageBoxBackend pfnBackend);
