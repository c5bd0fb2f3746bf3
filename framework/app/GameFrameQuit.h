// The texts of the quit flow and the mark of the match quit board's OK.
#pragma once

#include <cstdint>

// The pending-request chat line, with its colour and the seconds left.
inline constexpr const char* kQuitPendingText = " <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n";
inline constexpr const char* kQuitKeepPlayingText =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
inline constexpr const char* kQuitConfirmText =
    "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
// With "积分", or "银两" in a silver room.
inline constexpr const char* kForceQuitText =
    "游戏还没结束，强退操作将扣除大量%s。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）";
inline constexpr const char* kForceQuitTitle = "请求强退";

// Parameter 1 of the close notice 80000091 sent by the match quit board's OK.
constexpr uintptr_t kQuitBoardConfirmed = 1;
