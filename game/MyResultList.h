// CMyResultList: a list of the result window. A click selects the row; a
// click on a player row also asks the window to show that seat. The rows are
// laid out by the box's own flow layout (left to right, a new line when the
// next row does not fit, bottom-aligned), so rows as wide as the list stand
// one under the other.
#pragma once

#include "engine/controls/richtext/ListBox.h"

class CMyResultItem;

// Sent to the window named kResultPanelName: parameter 1 is the clicked seat.
inline constexpr DWORD NM_RESULT_SHOW_SEAT = 80000106;
inline constexpr const char* kResultPanelName = "GameResult";

class CMyResultList : public ListBox {
public:
    CMyResultList() = default;
    ~CMyResultList() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override;

    CMyResultItem* GetResultRow(int nIndex);
};
