// CMJSubSystem: the side panels of the mahjong table: the container with
// the mahjong layers of its bars.
#pragma once

#include "framework/panels/SubSystem.h"

class CMJSubSystem : public CSubSystem {
public:
    CMJSubSystem() = default;
    ~CMJSubSystem() override = default;

    void OnCreate() override { CSubSystem::OnCreate(); }
    void OnResize() override {}
    void CreateAdvertBar() override {}
    void CreateUserListBar() override {}
    void CreateChatBox() override {}
    void CreateInputBar() override {}
    int GetChatBoxHeight() override { return 0; }
};
