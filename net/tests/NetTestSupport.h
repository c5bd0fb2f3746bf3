// Small byte helpers shared by the net tests, and a hidden window.
#pragma once

#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "platform/win/Window.h"

namespace nettest {

inline std::vector<BYTE> Bytes(const CByteBuffer& b) {
    return std::vector<BYTE>(b.GetData(), b.GetData() + b.GetLength());
}

inline std::vector<BYTE> Pattern(size_t n, unsigned seed = 1) {
    std::vector<BYTE> v(n);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<BYTE>(x >> 16);
    }
    return v;
}

inline void Put(CByteBuffer& b, const std::vector<BYTE>& v) {
    if (!v.empty()) b.Append(v.data(), static_cast<DWORD>(v.size()));
}

inline void PutU32(std::vector<BYTE>& v, DWORD w) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(w >> (8 * i)));
}

// Windows of the calling thread whose messages only the test's own loop
// takes: a hidden one (with hParent a child of it, so GetParent finds the
// parent) or a shown top-level one, which starts the window system on the
// calling thread when nobody has.
inline HWND MakeTestWindow(DWORD dwStyle, HWND hParent) {
    static const ATOM s_class = [] {
        WNDCLASS wc = {0, nullptr, nullptr, nullptr, nullptr, "NetTestWindow"};
        return RegisterClass(&wc);
    }();
    (void)s_class;
    return CreateWindowEx(0, "NetTestWindow", "", dwStyle, 0, 0, 40, 40, hParent);
}
inline HWND MakeHiddenWindow(HWND hParent = nullptr) {
    return hParent != nullptr ? MakeTestWindow(WS_CHILD, hParent) : MakeTestWindow(WS_POPUP, HWND_MESSAGE);
}
inline HWND MakeShownWindow() {
    return MakeTestWindow(WS_POPUP | WS_VISIBLE, nullptr);
}

}  // namespace nettest
