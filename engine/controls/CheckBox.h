// CheckBox: a two-frame image (0 unchecked, 1 checked) that toggles on the
// press and posts one record when it becomes checked and another when it
// becomes unchecked. RadioButton: a check box a press can only check; its
// owner unchecks the others of its group.
#pragma once

#include "engine/controls/Control.h"

class PictureObject;
struct ImageInfo;

class CheckBox : public Control {
public:
    CheckBox();
    ~CheckBox() override;

    DWORD GetKind() override { return kCheckBoxKind; }
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the box first. Shows frame `checked`; posts nothing. Answers checked.
    virtual DWORD Create(const ImageInfo* pImage, DWORD checked);
    virtual DWORD IsChecked() { return m_dwChecked; }
    // Posts the record of the new value even when the value did not change.
    virtual void SetChecked(DWORD value);
    virtual void SetCheckedMessage(const MsgRecord* pRecord);
    virtual void SetUncheckedMessage(const MsgRecord* pRecord);
    virtual void Toggle();

    PictureObject* GetPicture() const { return m_pPicture; }

protected:
    void ShowChecked(DWORD value);  // frame, refresh, field, the record posted

    PictureObject* m_pPicture;
    DWORD m_dwChecked;
    MsgRecord m_checked;
    MsgRecord m_unchecked;
};

class RadioButton : public CheckBox {
public:
    // A checked radio button stays checked.
    void Toggle() override;
};
