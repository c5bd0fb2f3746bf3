#include "engine/graphics/GdiObjectModule.h"

#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

GdiObjectModule::GdiObjectModule() {
    m_font.Initialize();
}

GdiObjectModule::~GdiObjectModule() {
    // The objects go before the font they draw with.
    Release();
    m_font.Release();
}

BaseObject* GdiObjectModule::CreatePictureObject(const ImageInfo* pInfo, BaseObject* pCreator) {
    PictureObject* picture = new PictureObject();
    picture->SetImage(pInfo, true);
    AddObject(picture, pCreator);
    return picture;
}

BaseObject* GdiObjectModule::CreateTextObject(int nWidth, int nHeight, COLORREF background,
                                              BaseObject* pCreator) {
    TextObject* text = new TextObject();
    text->Create(nWidth, nHeight, background, &m_font);
    AddObject(text, pCreator);
    return text;
}
