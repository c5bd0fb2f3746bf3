// CComboInputBox: a one-line edit box on the input frame with a drop button
// at its right end that opens a list of the last six texts given to it;
// picking an entry replaces the field's text by the entry's. Register it as
// a child (which builds it), attach it, then SetWidth, SetMaxLength and AddItem.
#pragma once

#include <vector>

#include "engine/controls/ContextMenu.h"
#include "platform/base/CString.h"

class Button;
class CEditBox;
class TextObject;

// The combo's notices, sent to the combo itself: {combo, NM_COMBO_DROP, 0, 0}
// by the drop button when pressed; {combo, NM_COMBO_PICK, entry id, list} by
// a list entry when clicked (the combo reads the entry's own caption, so a
// pick never points into texts that were dropped).
constexpr DWORD NM_COMBO_DROP = 80000031;
constexpr DWORD NM_COMBO_PICK = 80000032;

// The combo's list: a context menu whose entries can be removed by caption.
class CDropList : public ContextMenu {
public:
    // Removes the first entry whose caption equals the text byte for byte,
    // then lays the list out again (a list left empty hides itself).
    virtual void RemoveItem(const char* pszText);
};

class CComboInputBox : public Control {
public:
    static constexpr size_t kMaxItems = 6;

    CComboInputBox();
    ~CComboInputBox() override;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Layout();
    // 0 takes the frame image's width.
    virtual void SetWidth(int nWidth);
    virtual void AppendText(const char* pszText);
    virtual void ClearText();
    // The seventh text drops the oldest from the list.
    virtual void AddItem(const char* pszText);
    // Nothing before the first item.
    virtual void ToggleDropList();
    virtual void FocusEdit();
    // A new zero-terminated text the caller frees (std::free); null before OnCreate.
    virtual char* GetText();

    void SetMaxLength(int nLength);

    int GetBoxWidth() const { return m_nWidth; }
    CEditBox* GetEdit() const { return m_pEdit; }
    Button* GetDropButton() const { return m_pDropButton; }
    CDropList* GetDropList() const { return m_pDropList; }
    TextObject* GetBackgroundCanvas() const { return m_pBackground; }
    const std::vector<CString>& GetItems() const { return m_items; }

private:
    int m_nWidth;
    CEditBox* m_pEdit;
    Button* m_pDropButton;
    CDropList* m_pDropList;
    TextObject* m_pBackground;
    std::vector<CString> m_items;
};
