// Win32-shaped basic types and constants for code written against that API.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits, because unsigned long is 64 bits wide on 64-bit Linux and would break
// wraparound and layout.
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef uint8_t UCHAR;
typedef int INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;

// Message parameters carry pointers, so they are pointer-sized.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;

// The handle types are all plain void*, so the compiler does not catch one passed in place of
// another.
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;

typedef char* LPSTR;
typedef const char* LPCSTR;
// The T strings are narrow char here; there is no wide-character variant.
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201, and the Get macros below shift by 0, 8
// and 16 to undo it.
typedef DWORD COLORREF;

// Macros, as callers expect (any integer type, constant expressions).
#define RGB(r, g, b)                                                                              \
    static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                          (static_cast<DWORD>(static_cast<BYTE>(b)) << 16))
#define GetRValue(rgb) static_cast<BYTE>((rgb)&0xFF)
#define GetGValue(rgb) static_cast<BYTE>(((rgb) >> 8) & 0xFF)
#define GetBValue(rgb) static_cast<BYTE>(((rgb) >> 16) & 0xFF)

// The first argument is the low byte: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b)                                                      \
    static_cast<WORD>(static_cast<BYTE>(static_cast<DWORD_PTR>(a) & 0xff) | \
                      static_cast<WORD>(static_cast<BYTE>(static_cast<DWORD_PTR>(b) & 0xff)) << 8)
// The low word comes first: MAKELONG(1, 2) is 0x00020001. The high word is widened to DWORD before
// the shift, so 0x8000 does not shift into the sign bit of an int.
#define MAKELONG(a, b)                                                        \
    static_cast<LONG>(static_cast<WORD>(static_cast<DWORD_PTR>(a) & 0xffff) | \
                      static_cast<DWORD>(static_cast<WORD>(static_cast<DWORD_PTR>(b) & 0xffff)) << 16)
// The result is unsigned: a packed coordinate of -1 reads as 65535 and must be cast to SHORT to
// get its sign back.
#define LOWORD(l) static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff)
#define HIWORD(l) static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff)
#define LOBYTE(w) static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff)
#define HIBYTE(w) static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff)

// Both views share the same eight bytes; LowPart is the low half of QuadPart on a little-endian
// machine.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

struct SYSTEMTIME {
    WORD wYear;
    // Months count from 1, unlike the zero-based tm_mon of the C library.
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
