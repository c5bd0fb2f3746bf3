// CMyGameSetPanel: the options panel of the table view: a draggable board
// with five check boxes for the player's on/off settings (quick catch,
// background music, sound effects, keeping silence, refusing view-hand
// requests), OK, Cancel and close. Only OK changes the application's values,
// which are then saved at once.
#pragma once

#include "engine/controls/Control.h"

class Button;
class CheckBox;
class CMyGameApp;
class TextObject;

class CMyGameSetPanel : public Control {
public:
    // Notices of the labels, records addressed to the panel itself.
    enum : DWORD {
        NM_SET_QUICK_CATCH = 80000106,
        NM_SET_SOUND_EFFECT = 80000107,
        NM_SET_BK_MUSIC = 80000108,
        NM_SET_KEEP_SILENCE = 80000109,
        NM_SET_REJECT_KANPAI = 80000110,
    };
    // The rows top down.
    enum Row { kQuickCatch, kBKMusic, kSoundEffect, kKeepSilence, kRejectKanPai, kRows };

    CMyGameSetPanel() = default;
    ~CMyGameSetPanel() override = default;

    // The board, the five rows with the application's values, the buttons.
    void OnCreate() override;
    // The labels toggle their boxes (the sound boxes and the quiet box kept
    // consistent); OK applies and hides; Cancel and close restore the boxes
    // from the application and hide. 1 for these, the base's answer else.
    DWORD OnMessage(MsgRecord* pRecord) override;
    // The boxes into the application's values, the view told
    // (NM_SETTINGS_CHANGED), the values saved.
    virtual void Apply();

    CheckBox* GetBox(Row row) const { return row >= 0 && row < kRows ? m_apBox[row] : nullptr; }
    TextObject* GetLabel(Row row) const { return row >= 0 && row < kRows ? m_apLabel[row] : nullptr; }
    Button* GetOkButton() const { return m_pOk; }
    Button* GetCancelButton() const { return m_pCancel; }
    Button* GetCloseButton() const { return m_pClose; }

protected:
    // The application whose values the panel shows; null outside this game's.
    virtual CMyGameApp* GetMyApp();

private:
    // Each box set back to its application value.
    void RestoreBoxes();
    void Toggle(Row row);
    bool IsChecked(Row row) const;
    void SetChecked(Row row, bool bOn);

    CheckBox* m_apBox[kRows] = {};
    TextObject* m_apLabel[kRows] = {};
    Button* m_pOk = nullptr;
    Button* m_pCancel = nullptr;
    Button* m_pClose = nullptr;
};
