/*
 * Makes text objects that all draw with the module's one shared font, which is ready before the
 * first of them and released after the last.
 */
#include "engine/graphics/GdiObjectModule.h"

#include "engine/graphics/TextObject.h"

GdiObjectModule::GdiObjectModule() {
    m_font.Initialize();
}

GdiObjectModule::~GdiObjectModule() {
    // The objects go before the font they draw with.
    Release();
    m_font.Release();
}

BaseObject* GdiObjectModule::CreatePictureObject(const ImageInfo*, BaseObject*) {
    return nullptr;
}

BaseObject* GdiObjectModule::CreateTextObject(int nWidth, int nHeight, COLORREF background,
                                              BaseObject* pCreator) {
    TextObject* text = new TextObject();
    // Set up fully before it is registered.
    text->Create(nWidth, nHeight, background, &m_font);
    AddObject(text, pCreator);
    return text;
}
