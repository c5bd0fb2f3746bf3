/*
 * Keeps a value of 0 or 1 that is also the picture's frame number. A press on the picture is bound
 * to the box's id, reaches OnMessage and goes through the virtual Toggle to ShowChecked, which
 * updates the frame and posts the matching record.
 */
#include "engine/controls/CheckBox.h"

#include "engine/graphics/PictureObject.h"

CheckBox::CheckBox() : m_pPicture(nullptr), m_dwChecked(0), m_checked{}, m_unchecked{} {}

CheckBox::~CheckBox() = default;

DWORD CheckBox::Create(const ImageInfo* pImage, DWORD checked) {
    m_pPicture = dynamic_cast<PictureObject*>(CreatePictureObject(pImage));
    // Any nonzero value becomes 1, since it is used as a frame: 5 shows frame 1. The value is kept
    // even if no picture could be made.
    m_dwChecked = checked ? 1 : 0;
    if (!m_pPicture) return m_dwChecked;
    m_pPicture->SetTopmost();
    m_pPicture->SetInputEnabled(true);
    m_pPicture->Refresh();
    SetBody(m_pPicture, LINK_FOLLOW_ALL);
    m_pPicture->BindEvent(EM_LBUTTON_DOWN, GetId(), EM_LBUTTON_DOWN, 0, 0);
    m_pPicture->SetFrame(static_cast<WORD>(m_dwChecked));
    m_pPicture->Refresh();
    return m_dwChecked;
}

void CheckBox::ShowChecked(DWORD value) {
    m_dwChecked = value ? 1 : 0;
    if (m_pPicture) {
        m_pPicture->SetFrame(static_cast<WORD>(m_dwChecked));
        m_pPicture->Refresh();
    }
    const MsgRecord& rec = m_dwChecked ? m_checked : m_unchecked;
    // A record with no target or no message counts as unset.
    if (rec.target != 0 && rec.message != 0) PostEvent(&rec);
}

void CheckBox::SetChecked(DWORD value) {
    ShowChecked(value);
}

void CheckBox::SetCheckedMessage(const MsgRecord* pRecord) {
    if (pRecord) m_checked = *pRecord;
}

void CheckBox::SetUncheckedMessage(const MsgRecord* pRecord) {
    if (pRecord) m_unchecked = *pRecord;
}

void CheckBox::Toggle() {
    ShowChecked(m_dwChecked ? 0 : 1);
}

DWORD CheckBox::OnMessage(MsgRecord* pRecord) {
    if (pRecord && pRecord->message == EM_LBUTTON_DOWN) {
        Toggle();
        return 1;
    }
    return Control::OnMessage(pRecord);
}

void RadioButton::Toggle() {
    // Pressing a checked button again therefore posts nothing.
    if (m_dwChecked == 0) ShowChecked(1);
}
