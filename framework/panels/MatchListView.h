// CMatchListView: the scrolling ranking list of the match bar, one
// CMatchListBlock row per ranked player. A left press selects a row and asks
// for the player's details; a right press opens a three-row menu (details,
// call the player, copy the name).
#pragma once

#include <vector>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/RichTextBox.h"
#include "framework/app/MatchRanking.h"

class TextObject;
class CMatchListBlock;

// The view's private messages (parameter 1 the row where given); rows get
// kInlineViewSize (1050) with the new view width.
enum MatchListMessage : DWORD {
    ML_MSG_LEFT_PRESS = 1052,
    ML_MSG_RIGHT_PRESS = 1053,
    ML_MSG_COPY_NAME = 1054,
    ML_MSG_HIDE_MENU = 1055,
    ML_MSG_VIEW_DETAIL = 1056,
    ML_MSG_CALL_PLAYER = 1057,
    ML_MSG_MOUSE_ENTER = 1058,
    ML_MSG_MOUSE_LEAVE = 1059,
};

inline constexpr const char* kMatchListCallItemName = "BTN_MATCH_LIST_POPMENU_CALLPLAYER";

class CMatchListView : public RichTextBox {
public:
    CMatchListView() = default;
    ~CMatchListView() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // The box's clear, which destroys the rows it holds, then no selection.
    void Clear() override;

    virtual void CreateMenu();
    // Colour 0 and 12-pixel "宋体" at weight 400.
    virtual void ResetTextStyle();
    virtual void SelectBlock(CMatchListBlock* pBlock);
    virtual void ShowMenu(int bShow);

    CMatchListBlock* GetSelectedBlock() const { return m_pSelectedBlock; }
    // The rows the list holds, in order.
    std::vector<CMatchListBlock*> GetBlocks();
    TextObject* GetMenu() const { return m_pMenu; }

protected:
    void RequestDetails();
    void CallSelectedPlayer();
    void CopySelectedName();

    CMatchListBlock* m_pSelectedBlock = nullptr;
    TextObject* m_pMenu = nullptr;
};

class CMatchListBlock : public InlineObject {
public:
    CMatchListBlock() = default;
    ~CMatchListBlock() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override;
    using InlineObject::Init;  // the engine's own, beside the row's
    virtual void Init(DWORD dwViewId, int nWidth, int nHeight, const MatchRankRow* pRow, int nKind);
    virtual void Draw();
    virtual void SetHighlight(int bOn);
    // The name in the row's copy (GBK, ends in a zero byte within the row).
    virtual const char* GetName();
    virtual DWORD GetUserId();

    int GetRowKind() const { return m_nKind; }
    int IsHighlighted() const { return m_bHighlighted; }
    TextObject* GetCanvas() const { return m_pCanvas; }
    // The third column's text: "出局" for an out row unless its status is -4.
    CString GetThirdColumn() const;

protected:
    MatchRankRow m_Row;
    char m_szName[MatchRankRow::kNameSize + 1] = {};
    int m_nKind = 0;
    int m_bHighlighted = 0;
    TextObject* m_pCanvas = nullptr;
};
