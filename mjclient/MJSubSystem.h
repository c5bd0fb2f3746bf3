// CMJSubSystem: the side panels of the mahjong table: the container with
// the mahjong layers of its bars, stacked narrower than the framework's over
// a taller background with a divider strip under the score board.
#pragma once

#include "framework/panels/SubSystem.h"

class CMJSubSystem : public CSubSystem {
public:
    CMJSubSystem() = default;
    ~CMJSubSystem() override = default;

    void OnCreate() override;
    void OnResize() override;
    void CreateAdvertBar() override;
    void CreateUserListBar() override;
    void CreateChatBox() override;
    void CreateInputBar() override;
    // What is left of the panel for the chat box; 0 or less hides it.
    int GetChatBoxHeight() override;

    TextObject* GetDividerStrip() const { return m_pDividerStrip; }

protected:
    // The strip between the score board and the player list (none in a match).
    TextObject* m_pDividerStrip = nullptr;
};
