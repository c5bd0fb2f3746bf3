// The program's run in a process of its own (nothing else here builds a
// rules table first): the tables built around the application leave the
// game's tile rules installed, even when the start itself fails.
#include <gtest/gtest.h>

#include "game/MyGameApp.h"
#include "platform/base/MessageBox.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"
#include "testsupport/TempFolder.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

int NoKind(int, int, int, DWORD) {
    return 0;
}

int NoSubstitute(int, int, DWORD) {
    return -1;
}

TEST(GameMain, TheRulesTablesAroundTheApplicationInstallTheGamesTileRules) {
    mjtest::CTempProgramFolder folder;
    SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
    MJ_SetTileRuleCallbacks({nullptr, nullptr, &NoKind, &NoKind, &NoKind, &NoSubstitute});

    char szProgram[] = "pavu";
    char* argv[] = {szProgram, nullptr};
    EXPECT_NE(MJ_RunGame(1, argv), 0) << "without a hall the start fails";

    const MJ_TileRuleCallbacks cb = MJ_GetTileRuleCallbacks();
    EXPECT_EQ(cb.pfnSuit, &MJ_GetTileSuit);
    EXPECT_EQ(cb.pfnValue, &MJ_GetTileValue);
    EXPECT_EQ(cb.pfnFlowerKind, &MJ_MyIsFlowerKind);
    EXPECT_EQ(cb.pfnHonorKind, &MJ_IsHonorKind);
    EXPECT_EQ(cb.pfnWildKind, &MJ_IsWildKind);
    EXPECT_EQ(cb.pfnSubstituteKind, &MJ_DefaultSubstituteKind);
    // The second table, the one the view asks, came last.
    EXPECT_NE(&MJ_GetFirstRulesTable(), &MJ_GetRulesTable());
    EXPECT_NE(folder.Read("pavu.ini").find("RejectKanPaiAsk=0"), std::string::npos);
    SetMessageBoxHook(nullptr);
}

}  // namespace
