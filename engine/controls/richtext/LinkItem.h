// LinkItem: one link of a rich-text box, never visible itself. It keeps the
// address and the box that owns it, posts the address to the box on a click
// and fades its picture (when it has one) in over the box while the pointer
// is over the link.
#pragma once

#include "engine/controls/Control.h"
#include "platform/base/CString.h"

class PictureObject;

class LinkItem : public Control {
public:
    LinkItem();
    ~LinkItem() override;

    virtual void Create(const char* pszAddress, const char* pszImage, DWORD owner);
    // Posts NM_INLINE_CLICK with a heap copy of the address (the box frees it).
    virtual void Click(int x, int y, int);
    virtual void OnEnter(int x, int y, int);
    virtual void OnLeave(int x, int y, int);
    virtual void ShowHandCursor(int x, int y, int);

    const CString& GetAddress() const { return m_strAddress; }
    PictureObject* GetPicture() const { return m_pPicture; }

private:
    CString m_strAddress;
    PictureObject* m_pPicture;
    DWORD m_owner;
};
