/*
 * Provides a form whose children are reached through ids, and the edit field used in it. Each Add
 * method makes an engine object, and Place positions it, attaches it to the panel and records its
 * object id in m_children. The setters look the object up afresh through Find and do nothing when
 * it is gone or of another kind. The edit field holds its text twice, on the page and in
 * m_strText. Activate and Deactivate rebuild the page from m_strText, so typed text has to be
 * saved with KeepText before either of them runs.
 */
#include "engine/controls/richtext/FormPanel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

namespace {
constexpr COLORREF kBackColor = 0xFFFFFF;
constexpr COLORREF kBorderColor = 0;
constexpr COLORREF kHoverBorderColor = 0xFF0000;
constexpr COLORREF kIdleTextColor = 0xC3C3C3;
constexpr COLORREF kEditTextColor = 0;
constexpr DWORD kFollowParentShown = 0x180000;
constexpr int kLabelWeight = 400;
const char kLabelFace[] = "宋体";
constexpr double kLabelDepth = 0.1;
constexpr double kControlDepth = 0.2;
constexpr DWORD kButtonStyle = 4;
constexpr DWORD kButtonBodyFlags = 4;

unsigned ByteLength(const char* psz) {
    return psz ? static_cast<unsigned>(std::strlen(psz)) : 0u;
}
}  // namespace

// ---------------------------------------------------------------- the edit field

FormEditField::FormEditField()
    : m_back(kBackColor),
      m_border(kBorderColor),
      m_hoverBorder(kHoverBorderColor),
      m_idleText(kIdleTextColor) {}

FormEditField::~FormEditField() = default;

void FormEditField::Create(int nWidth, int nHeight, int bMultiLine) {
    // A field of 120 by 20 gets a text area of 110 by 14; ResizePage below then gives the page the
    // full 120 by 20.
    TextInput::Create(nWidth - 10, nHeight - 6, bMultiLine ? 0 : TIS_SINGLE_LINE);
    SetTopmost();
    ResizePage(nWidth, nHeight);
    SetColors(m_border, m_hoverBorder, 0);
    const DWORD id = GetId();
    if (m_pOverlay) {
        // The overlay's pointer events are sent on to the field under the same message numbers, so
        // OnMessage and the base class handle them as the field's own.
        for (DWORD trigger : {EM_MOUSE_ENTER, EM_MOUSE_LEAVE, EM_BUTTON_RELEASE})
            m_pOverlay->BindEvent(trigger, id, trigger, 0, 0);
    }
    BindEvent(EM_KILL_FOCUS, id, kFormIgnoredMessage, 0, 0);
    BindEventToSelf(EM_SET_FOCUS);
}

void FormEditField::DrawFrame(COLORREF color) {
    // kFormNoFrame is a marker and not a drawable colour: a border set to it is skipped.
    if (!m_pPage || color == kFormNoFrame) return;
    m_pPage->DrawBorder(color, 1);
    m_pPage->Refresh();
}

// Also puts the text colour back to the idle one, even if the field is being edited; the next
// Activate sets the editing colour again.
void FormEditField::SetColors(COLORREF border, COLORREF hoverBorder, COLORREF caret) {
    m_border = border;
    m_hoverBorder = hoverBorder;
    SetBackgroundColor(m_back);
    SetTextColor(m_idleText);
    SetCaretColor(caret);
    DrawFrame(border);
}

void FormEditField::SetBackgroundImage(const char* pszName) {
    // Without this, the next pointer entry or exit would draw a border over the image.
    m_border = m_hoverBorder = kFormNoFrame;
    TextInput::SetBackgroundImage(pszName);
}

void FormEditField::KeepText() {
    // The text comes back in a buffer this method owns and must free; null counts as empty text.
    char* text = GetText();
    m_strText = text ? text : "";
    std::free(text);
}

void FormEditField::SetFieldText(const char* pszText) {
    m_strText = pszText ? pszText : "";
    Clear();
    // What the field keeps is what was typed: it must not turn into markup when shown again.
    AppendText(RichTextEscape(m_strText));
}

// Colour and style are set before SetFieldText, because that call clears the page and appends the
// text again, now in the editing colour.
void FormEditField::Activate() {
    m_dwStyle |= RTS_KEEP_END;
    SetTextColor(kEditTextColor);
    SetFieldText(m_strText);
}

void FormEditField::Deactivate() {
    m_dwStyle &= ~RTS_KEEP_END;
    SetTextColor(m_idleText);
    SetFieldText(m_strText);
}

void FormEditField::OnKillFocus() {
    // The typed text is saved first: Deactivate rewrites the page from m_strText and would
    // otherwise bring back the older text.
    KeepText();
    TextInput::OnKillFocus();
    Deactivate();
}

void FormEditField::OnEnter() {
    KeepText();
    TextInput::OnEnter();
    Deactivate();
}

// Unlike in OnEnter, the field is saved and made idle before the base handler runs.
void FormEditField::OnTab() {
    KeepText();
    Deactivate();
    TextInput::OnTab();
}

void FormEditField::Focus() {
    m_dwStyle |= RTS_KEEP_END;
    // The field already shows its stored text in the editing colour when the base class takes the
    // focus.
    Activate();
    TextInput::Focus();
}

DWORD FormEditField::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case EM_MOUSE_ENTER:
            DrawFrame(m_hoverBorder);
            Refresh();
            return 1;
        case EM_MOUSE_LEAVE:
            // The plain page first, so a hover frame never outlives the pointer.
            RedrawBackground();
            DrawFrame(m_border);
            Refresh();
            return 1;
        case EM_SET_FOCUS:
            m_dwStyle |= RTS_KEEP_END;
            // KeepText picks up what is on the page before Activate rewrites it, and SelectAll
            // comes last because Activate replaces the text to be selected.
            KeepText();
            Activate();
            SelectAll();
            return 1;
        case kFormIgnoredMessage:
            return 1;
        default:
            return TextInput::OnMessage(pRecord);
    }
}

// ---------------------------------------------------------------- the panel

FormPanel::FormPanel() = default;

FormPanel::~FormPanel() {
    // The children hang below the panel and go with it.
    m_children.clear();
}

TextObject* FormPanel::CreateBackground(int nWidth, int nHeight, const ImageInfo* pImage) {
    TextObject* back = CreateTextObject(nWidth, nHeight, kEngineColorKey);
    if (!back) return nullptr;
    if (pImage) back->DrawImage(pImage, 0, 0, 0, 0, 0, 1.0);
    SetBody(back, LINK_FOLLOW_ALL);
    return back;
}

BaseObject* FormPanel::GetChild(int id) {
    auto it = m_children.find(id);
    return it == m_children.end() ? nullptr : FindObjectById(it->second);
}

BaseObject* FormPanel::Find(int id, DWORD kind) {
    BaseObject* child = GetChild(id);
    // The condition reads as (child and matching kind) ? child : null. The kind must be equal, so
    // a class reporting a kind of its own is not found under its base's kind.
    return child && child->GetKind() == kind ? child : nullptr;
}

void FormPanel::Place(int id, BaseObject* pChild, int x, int y, double halfWidth, double halfHeight,
                      double dz) {
    // SetPos takes the centre, hence the half sizes: offset 20 in a panel whose left edge is at
    // 100, with a half width of 15, gives x 135.
    pChild->SetPos(GetLeft() + x + halfWidth, GetTop() + y + halfHeight);
    pChild->SetZ(GetZ() + dz);
    // Controls are refreshed; labels and pictures show with the panel.
    if (dz > kLabelDepth) pChild->Refresh();
    AttachChild(pChild, LINK_FOLLOW_ALL);
    // emplace does not replace an entry. With an id already in use, the earlier child keeps it,
    // and the new object is attached but cannot be reached by id; call RemoveChild first to reuse
    // an id.
    m_children.emplace(id, pChild->GetId());
}

TextObject* FormPanel::AddLabel(int id, int x, int y, const char* pszText, int nSize, COLORREF color) {
    // Half the font size per byte: 6 bytes at size 12 make a canvas 36 pixels wide. A null text
    // counts as 0 bytes.
    const unsigned width = ByteLength(pszText) * static_cast<unsigned>(nSize) / 2;
    TextObject* label = CreateTextObject(static_cast<int>(width), nSize, kEngineColorKey);
    if (!label) return nullptr;
    label->SetTextFont(nSize, kLabelWeight, kLabelFace);
    label->SetTextColor(color, 1.0);
    label->DrawText(0, 0, pszText ? pszText : "");
    // Place does not refresh or show labels, so one added to a panel already on screen has to be
    // shown here.
    if (IsVisible()) label->Show();
    Place(id, label, x, y, label->GetWidth() / 2, label->GetHeight() / 2, kLabelDepth);
    return label;
}

PictureObject* FormPanel::AddPicture(int id, int x, int y, const ImageInfo* pImage) {
    PictureObject* picture = dynamic_cast<PictureObject*>(CreatePictureObject(pImage));
    if (!picture) return nullptr;
    Place(id, picture, x, y, picture->GetWidth() / 2, picture->GetHeight() / 2, kLabelDepth);
    return picture;
}

FormEditField* FormPanel::AddEditField(int id, int x, int y, int nWidth, int nHeight) {
    FormEditField* field = new FormEditField();
    // The field is registered before Create, which uses its id for the event bindings.
    AddObject(field);
    field->Create(nWidth, nHeight, 0);
    Place(id, field, x, y, nWidth / 2, nHeight / 2, kControlDepth);
    RebuildTabRing();
    return field;
}

// Links the fields in ascending id order, the order of the map, and the last back to the first:
// ids 3, 7 and 9 give 3 to 7 to 9 to 3. A single field links to itself. The whole ring is rebuilt
// because a new id may fall between two existing ones.
void FormPanel::RebuildTabRing() {
    FormEditField* first = nullptr;
    FormEditField* previous = nullptr;
    for (const auto& entry : m_children) {
        FormEditField* field = dynamic_cast<FormEditField*>(Find(entry.first, kFormEditFieldKind));
        if (!field) continue;
        if (previous) previous->SetNextInput(field);
        if (!first) first = field;
        previous = field;
    }
    if (previous) previous->SetNextInput(first);
}

CheckBox* FormPanel::AddCheckBox(int id, int x, int y, const ImageInfo* pImage, DWORD checked) {
    CheckBox* box = new CheckBox();
    AddObject(box);
    box->Create(pImage, checked);
    Place(id, box, x, y, box->GetWidth() / 2, box->GetHeight() / 2, kControlDepth);
    return box;
}

RadioButton* FormPanel::AddRadioButton(int id, int x, int y, const ImageInfo* pImage, DWORD checked) {
    RadioButton* radio = new RadioButton();
    AddObject(radio);
    radio->Create(pImage, checked);
    Place(id, radio, x, y, radio->GetWidth() / 2, radio->GetHeight() / 2, kControlDepth);
    return radio;
}

Button* FormPanel::AddButton(int id, int x, int y, const ImageInfo* pImage, const MsgRecord* pClick) {
    Button* button = new Button();
    AddObject(button);
    button->Create(pImage, pClick, kButtonStyle, kButtonBodyFlags);
    Place(id, button, x, y, button->GetWidth() / 2, button->GetHeight() / 2, kControlDepth);
    return button;
}

// ---------------------------------------------------------------- by id

void FormPanel::SetLabelTextStyled(int id, const char* pszText, int nSize, COLORREF color) {
    TextObject* label = dynamic_cast<TextObject*>(Find(id, kTextObjectKind));
    if (!label) return;
    // Colour and font go first, since SetLabelText sizes the label by the current font height and
    // draws with both.
    label->SetTextColor(color, 1.0);
    label->SetTextFont(nSize, kLabelWeight, kLabelFace);
    SetLabelText(id, pszText);
}

void FormPanel::SetLabelText(int id, const char* pszText) {
    TextObject* label = dynamic_cast<TextObject*>(Find(id, kTextObjectKind));
    if (!label) return;
    // The top-left offset is taken before the resize, because the label is positioned by its
    // centre and a new width needs a new centre. With the panel at 100, the label at 120 and 10
    // bytes at height 12, the width is 10 * 13 / 2 = 65 and the new centre 100 + 20 + 32.5 =
    // 152.5, which keeps the left edge at 120.
    const int offsetX = static_cast<int>(label->GetLeft() - GetLeft());
    const int offsetY = static_cast<int>(label->GetTop() - GetTop());
    FontDesc desc;
    label->GetFontDesc(&desc);
    const unsigned width = ByteLength(pszText) * static_cast<unsigned>(desc.nHeight + 1) / 2;
    label->ResizeBuffer(static_cast<int>(width), desc.nHeight);
    label->SetSize(width, desc.nHeight);
    label->Clear();
    label->DrawText(0, 0, pszText ? pszText : "");
    label->SetPos(GetLeft() + offsetX + width / 2.0, GetTop() + offsetY + desc.nHeight / 2.0);
    label->Refresh();
}

void FormPanel::SetEditText(int id, const char* pszText) {
    FormEditField* field = dynamic_cast<FormEditField*>(Find(id, kFormEditFieldKind));
    if (!field) return;
    field->SetFieldText(pszText);
    field->Refresh();
}

void FormPanel::SetEditNumber(int id, int nValue) {
    // Enough for the longest 32-bit value, -2147483648, which takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", nValue);
    SetEditText(id, text);
}

void FormPanel::SetChecked(int id, DWORD checked) {
    if (CheckBox* box = dynamic_cast<CheckBox*>(Find(id, kCheckBoxKind))) box->SetChecked(checked);
}

void FormPanel::SetPicture(int id, const ImageInfo* pImage) {
    PictureObject* picture = dynamic_cast<PictureObject*>(Find(id, kPictureObjectKind));
    if (!picture) return;
    picture->SetImage(pImage, true);
    picture->Refresh();
}

void FormPanel::ShowChild(int id) {
    BaseObject* child = GetChild(id);
    if (!child) return;
    // Only the follow bits are added; the link's other flags stay as they are.
    SetChildFlags(child->GetId(), GetChildFlags(child->GetId()) | kFollowParentShown);
    child->Show();
    child->Refresh();
}

void FormPanel::HideChild(int id) {
    BaseObject* child = GetChild(id);
    if (!child) return;
    // The follow bits are cleared as well, so that showing the panel later does not bring this
    // child back.
    SetChildFlags(child->GetId(), GetChildFlags(child->GetId()) & ~kFollowParentShown);
    child->Hide();
    child->Refresh();
}

void FormPanel::RemoveChild(int id) {
    auto it = m_children.find(id);
    if (it == m_children.end()) return;
    // A vanished child's id is freed too, so the id can be used again.
    if (BaseObject* child = FindObjectById(it->second)) DestroyObject(child, TRUE);
    m_children.erase(it);
}

void FormPanel::ClearEditText(int id) {
    // Id 0 is an ordinary child here. Since negative ids mean the whole form, children should be
    // given ids of 0 or more.
    if (id >= 0) {
        SetEditText(id, "");
        return;
    }
    // Every child can be passed, because SetEditText ignores those that are not edit fields.
    for (const auto& entry : m_children) SetEditText(entry.first, "");
}

void FormPanel::UncheckAll(int id) {
    if (id >= 0) {
        SetChecked(id, 0);
        return;
    }
    // As in ClearEditText, the kind check in SetChecked passes over the other children.
    for (const auto& entry : m_children) SetChecked(entry.first, 0);
}
