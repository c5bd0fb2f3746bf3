// The program the hall starts. The two rules tables are built around the
// application object, so the second one's tile rules are the installed ones.
#include "game/MyGameApp.h"
#include "platform/win/AppRunner.h"
#include "rules/MyGameTable.h"

int main(int argc, char** argv) {
    MJ_GetFirstRulesTable();
    CMyGameApp theApp;
    MJ_GetRulesTable();
    return PlatRunApp(argc, argv);
}
