// The object module of a window that draws: ObjectModule with the object
// kinds of the graphics library, which engine/core cannot name, and the
// engine's shared GdiFont that every text object it makes draws with.
#pragma once

#include "engine/core/ObjectModule.h"
#include "engine/graphics/GdiFont.h"
#include "engine/graphics/PictureData.h"

class TextObject;

class GdiObjectModule : public ObjectModule {
public:
    // The shared font is made here, before any text object needs it.
    GdiObjectModule();
    ~GdiObjectModule() override;

    // Null until the picture object joins this library.
    BaseObject* CreatePictureObject(const ImageInfo* pInfo, BaseObject* pCreator) override;
    // A TextObject of that size and background with the shared font, registered.
    BaseObject* CreateTextObject(int nWidth, int nHeight, COLORREF background, BaseObject* pCreator) override;

    GdiFont* GetDefaultFont() { return &m_font; }

private:
    GdiFont m_font;
};
