/*
 * Ties a link's address to an optional picture and to the id of the box that owns it. Create()
 * stores all three, and the pointer handlers then work from them. The box is looked up by id on
 * entry rather than held as a pointer, so a box that can't be found simply means no picture is
 * shown.
 */
#include "engine/controls/richtext/LinkItem.h"

#include <cstdlib>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/RichTextBox.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

LinkItem::LinkItem() : m_pPicture(nullptr), m_owner(0) {}

LinkItem::~LinkItem() {
    if (m_pPicture) {
        m_pPicture->Hide();
        DestroyObject(m_pPicture, TRUE);
    }
}

void LinkItem::Create(const char* pszAddress, const char* pszImage, DWORD owner) {
    m_strAddress = pszAddress ? pszAddress : "";
    m_owner = owner;
    if (!pszImage || !*pszImage) return;
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    m_pPicture = dynamic_cast<PictureObject*>(CreatePictureObject(&info));
}

void LinkItem::Click(int, int, int) {
    if (m_strAddress.IsEmpty()) return;
    // The extra byte carries the terminator across, so a 10-character address takes 11 bytes. The
    // copy keeps the message independent of this link's lifetime.
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(m_strAddress.GetLength()) + 1));
    if (!copy) return;
    std::memcpy(copy, m_strAddress.GetString(), static_cast<size_t>(m_strAddress.GetLength()) + 1);
    const MsgRecord rec{m_owner, NM_INLINE_CLICK, reinterpret_cast<uintptr_t>(copy), 0};
    PostEvent(&rec);
}

void LinkItem::OnEnter(int, int, int) {
    RichTextBox* box = dynamic_cast<RichTextBox*>(FindObjectById(m_owner));
    if (!m_pPicture || !box) return;
    TextObject* overlay = box->GetOverlayObject();
    m_pPicture->SetZ(GetZAbove() + 1.0);
    // Opacity goes to zero before Show(), so the picture doesn't flash at full strength before the
    // fade from 0.1 to 1.0.
    m_pPicture->SetOpacity(0);
    m_pPicture->Show();
    if (overlay) m_pPicture->SetPos(overlay->GetX(), overlay->GetY());
    m_pPicture->Refresh();
    StopActionsOf(m_pPicture->GetId());
    FadeTo(m_pPicture, 0.1, 1.0, kMinActionInterval, nullptr);
}

void LinkItem::OnLeave(int, int, int) {
    if (!m_pPicture) return;
    m_pPicture->Hide();
    m_pPicture->Refresh();
}

void LinkItem::ShowHandCursor(int, int, int) {
    MJ_ShowControlCursor(this, true);
}
