// The window that stands where a web page would be shown. There is no page
// engine: the window paints a flat panel with the page's host and an
// invitation to open it, and a click opens the page in the user's browser
// through the validated launcher. Show, hide, move and repaint are ordinary
// child-window operations.
#pragma once

#include <memory>
#include <string>

#include "platform/win/WinDefs.h"

class PlatWebPlaceholder {
public:
    PlatWebPlaceholder();
    virtual ~PlatWebPlaceholder();
    PlatWebPlaceholder(const PlatWebPlaceholder&) = delete;
    PlatWebPlaceholder& operator=(const PlatWebPlaceholder&) = delete;

    // A child window of hParent (style gets WS_CHILD added), hidden until
    // shown. FALSE when it exists already or the window cannot be made.
    BOOL Create(HWND hParent, const char* pszName, DWORD dwStyle, const RECT& rc);
    void Destroy();
    HWND GetHwnd() const;

    // The page a click opens; empty: nothing to open. Repaints.
    void SetPage(const std::string& strUrl);
    const std::string& GetPage() const;
    // The host shown on the panel ("" when the page is empty or not a web address).
    std::string GetShownHost() const;

    // What a click did: TRUE when a page went to the launcher.
    BOOL OpenPage();
    // Paints the panel into a 32-bit top-down buffer (blue, green, red,
    // unused); the window's paint uses it, tests read it.
    void PaintInto(BYTE* pBits, int nWidth, int nHeight) const;

    // The panel's colours.
    static constexpr COLORREF kPanelColor = 0x00F4EEE8;
    static constexpr COLORREF kBorderColor = 0x00B8A898;
    static constexpr COLORREF kTextColor = 0x00604830;

protected:
    // A message for the window before its own handling; TRUE with *pResult when taken.
    virtual BOOL OnWindowMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*pResult*/) {
        return FALSE;
    }

private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
};
