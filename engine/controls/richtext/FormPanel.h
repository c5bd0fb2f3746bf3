// FormPanel: a control holding a small form (labels, pictures, edit fields,
// check boxes, radio buttons, buttons) placed at pixel offsets from its
// top-left corner and addressed by ids the caller chooses. FormEditField: the
// panel's edit field, a framed single- or multi-line text input, grey while
// idle and black while edited; a panel's fields form a Tab ring in id order.
#pragma once

#include <map>

#include "engine/controls/Control.h"
#include "engine/controls/richtext/TextInput.h"
#include "platform/base/CString.h"

class Button;
class CheckBox;
class PictureObject;
class RadioButton;
class TextObject;
struct ImageInfo;

constexpr COLORREF kFormNoFrame = 0xFF00FF;
// Bound to the field's kill focus as well; the field ignores it.
constexpr DWORD kFormIgnoredMessage = 80000001;

class FormEditField : public TextInput {
public:
    FormEditField();
    ~FormEditField() override;

    DWORD GetKind() override { return kFormEditFieldKind; }
    DWORD OnMessage(MsgRecord* pRecord) override;
    void SetBackgroundImage(const char* pszName) override;
    void OnKillFocus() override;
    void OnEnter() override;
    void OnTab() override;
    void Focus() override;

    using TextInput::Create;
    // The text area is inset by 5 pixels left and right and 3 top and bottom.
    virtual void Create(int nWidth, int nHeight, int bMultiLine);
    // Keeps the text and shows it (as plain text, never markup).
    virtual void SetFieldText(const char* pszText);
    virtual void SetColors(COLORREF border, COLORREF hoverBorder, COLORREF caret);
    virtual void Activate();
    virtual void Deactivate();

    const CString& GetFieldText() const { return m_strText; }
    COLORREF GetBorderColor() const { return m_border; }
    COLORREF GetHoverBorderColor() const { return m_hoverBorder; }

protected:
    void KeepText();
    void DrawFrame(COLORREF color);

    CString m_strText;
    COLORREF m_back;
    COLORREF m_border;
    COLORREF m_hoverBorder;
    COLORREF m_idleText;
};

class FormPanel : public Control {
public:
    FormPanel();
    ~FormPanel() override;

    virtual TextObject* AddLabel(int id, int x, int y, const char* pszText, int nSize, COLORREF color);
    virtual PictureObject* AddPicture(int id, int x, int y, const ImageInfo* pImage);
    virtual FormEditField* AddEditField(int id, int x, int y, int nWidth, int nHeight);
    virtual CheckBox* AddCheckBox(int id, int x, int y, const ImageInfo* pImage, DWORD checked);
    virtual RadioButton* AddRadioButton(int id, int x, int y, const ImageInfo* pImage, DWORD checked);
    virtual Button* AddButton(int id, int x, int y, const ImageInfo* pImage, const MsgRecord* pClick);
    virtual void SetLabelTextStyled(int id, const char* pszText, int nSize, COLORREF color);
    virtual void SetLabelText(int id, const char* pszText);
    virtual void SetEditNumber(int id, int nValue);
    virtual void SetEditText(int id, const char* pszText);
    virtual void SetChecked(int id, DWORD checked);
    virtual void SetPicture(int id, const ImageInfo* pImage);
    virtual void ShowChild(int id);
    virtual void HideChild(int id);
    virtual void RemoveChild(int id);
    // A negative id: every edit field.
    virtual void ClearEditText(int id);
    // A negative id: every check box and radio button.
    virtual void UncheckAll(int id);

    // The background (the panel's body); the image, when given, fills it.
    TextObject* CreateBackground(int nWidth, int nHeight, const ImageInfo* pImage);
    // The child under the id; null for an unknown id or a vanished object.
    BaseObject* GetChild(int id);
    const std::map<int, DWORD>& GetChildren() const { return m_children; }

protected:
    // The child under the id when it is of the kind; null otherwise.
    BaseObject* Find(int id, DWORD kind);
    void Place(int id, BaseObject* pChild, int x, int y, double halfWidth, double halfHeight, double dz);
    void RebuildTabRing();

    std::map<int, DWORD> m_children;
};
