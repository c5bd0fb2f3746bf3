// DialogBoard: the engine's resizable dialog frame. One skin image is cut
// into nine patches by scanning its opacity (corners kept, edges and centre
// stretched): its opaque pixels are the frame and a transparent hole across
// the frame's centre column marks the client area. A title line lies on the
// top edge and a client canvas over the client area. There is no modal loop
// and no button of its own: subclasses put their controls on the board.
#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"

class TextObject;

class DialogBoard : public Control {
public:
    DialogBoard();
    ~DialogBoard() override;

    // Register the board first. The centre is drawn from the picture (its
    // frame stretched over the client area) or filled with the colour
    // (0xff00ff: left transparent).
    virtual void CreateWithPicture(const ImageInfo* pSkin, const ImageInfo* pCentre, int nClientWidth,
                                   int nClientHeight);
    virtual void Create(const ImageInfo* pSkin, COLORREF centreColour, int nClientWidth, int nClientHeight);
    // Drawn as text, never as markup.
    virtual void SetTitle(const char* pszText);
    // Finds the nine patches; on a live board the outer size is kept.
    virtual void AnalyseSkin(const ImageInfo* pSkin);
    virtual void SetClientSize(int nWidth, int nHeight);
    virtual void ResizeClient(int nWidth, int nHeight);
    virtual void DrawTitle();
    virtual void DrawBoard();

    // Made on first call over the client area; callers draw into it.
    TextObject* GetClientCanvas();
    // The present canvas is destroyed (unless it is the same object).
    void SetClientCanvas(BaseObject* pCanvas);
    // Dest rectangle 5, in board pixels.
    RECT* GetClientRect(RECT* pOut);

    const RECT& GetSourceRect(int i) const { return m_source[i]; }
    const RECT& GetDestRect(int i) const { return m_dest[i]; }
    TextObject* GetBoard() const { return m_pBoard; }
    TextObject* GetTitleCanvas() const { return m_pTitle; }

private:
    void CreateCommon(const ImageInfo* pSkin, int nClientWidth, int nClientHeight);
    void PlaceClientCanvas();

    std::string m_title;
    ImageInfo m_skin;
    ImageInfo m_centre;
    COLORREF m_centreColour;
    TextObject* m_pTitle;
    TextObject* m_pBoard;
    BaseObject* m_pClient;
    RECT m_source[10];
    RECT m_dest[10];
};
