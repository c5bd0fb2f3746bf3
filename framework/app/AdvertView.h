// What the frame needs of the advert bar of the side panels. The bar
// implements it; the frame finds the bar by its object name ("AdvertBar")
// and asks for this interface, so framework/ never sees the panels.
#pragma once

#include "platform/base/WinTypes.h"

class IAdvertView {
public:
    virtual ~IAdvertView() = default;
    // 1 while the advert page is the bar's current view.
    virtual BOOL IsAdvertShown() = 0;
    virtual void HideWebView() = 0;
    virtual void RestoreWebView() = 0;
    virtual void LoadAdvert() = 0;
};

// The object name the frame looks the bar up by.
inline constexpr const char* kAdvertBarName = "AdvertBar";
