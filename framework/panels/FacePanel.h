// CFacePanel: the emoticon grid above the chat input. One page of small
// "vtfs" pictures at a time, the last two cells of a page holding the page
// buttons; the hovered cell is framed and its emoticon shown enlarged and
// animated with its chat code in a corner; a pick hands the code to the
// container "SubSystem" at once (left: send or append, right: append).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/controls/Control.h"
#include "platform/base/CString.h"

class Button;
class PictureObject;
class TextObject;

struct FaceEntry {
    CString name;
    CString code;  // "#" + name, what a pick hands on
    int number = 0;
};

// The emoticon index "name=number|name=number|...", read within its length
// (no terminating zero needed). A part without '=' is skipped; the number is
// read as atoi reads it. At most kFaceIndexMaxEntries entries are kept.
constexpr size_t kFaceIndexMaxEntries = 65536;
std::vector<FaceEntry> MJ_ParseFaceIndex(const BYTE* pData, size_t nLength);

class CFacePanel : public Control {
public:
    CFacePanel();
    ~CFacePanel() override;

    void Hide() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Create(int nColumns, int nRows, int nCell, int nSpacing);
    virtual void AddFace(const char* pszName, const char* pszCode, int nNumber);
    virtual void DrawPage();
    virtual void SetGrid(int nColumns, int nRows);
    // Positions relative to the panel's top-left corner.
    virtual void HoverAt(int x, int y);
    virtual void PickAt(int x, int y);
    virtual void PickToInputAt(int x, int y);

    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    int GetHovered() const { return m_nHovered; }
    int GetStep() const { return m_nCell + 2 * m_nSpacing; }
    int GetPerPage() const { return m_nColumns * m_nRows - 2; }
    const std::vector<FaceEntry>& GetEntries() const { return m_entries; }
    TextObject* GetCanvas() const { return m_pCanvas; }
    TextObject* GetHighlight() const { return m_pHighlight; }
    PictureObject* GetPreview() const { return m_pPreview; }
    TextObject* GetPreviewFrame() const { return m_pPreviewFrame; }
    Button* GetPrevButton() const { return m_pPrevButton; }
    Button* GetNextButton() const { return m_pNextButton; }

protected:
    // Column, row, cell index and entry index under (x, y); false outside the grid.
    bool CellAt(int x, int y, int* pc, int* pr, int* pi, int* pe);
    void Pick(int x, int y, DWORD message);

    TextObject* m_pCanvas = nullptr;
    TextObject* m_pHighlight = nullptr;
    PictureObject* m_pPreview = nullptr;
    TextObject* m_pPreviewFrame = nullptr;
    Button* m_pPrevButton = nullptr;
    Button* m_pNextButton = nullptr;
    int m_nPage = 0;
    int m_nPageCount = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nCell = 32;
    int m_nSpacing = 0;
    int m_nHovered = -1;
    std::vector<FaceEntry> m_entries;
};
