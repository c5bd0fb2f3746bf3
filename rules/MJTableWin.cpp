#include "rules/MJTable.h"

int CMJTable::ExecWin(const int32_t*, int) {
    return 0;
}

int CMJTable::CheckRobbingWins(int, int, int) {
    return 0;
}

int CMJTable::CheckDiscardWins(int, int, int) {
    return 0;
}

int CMJTable::CheckSelfDrawnWin(int, int, int) {
    return 0;
}

int CMJTable::TestWin(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::TestWinPatterns(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::FindBestWin(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ScoreWin(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ScoreItems(int, int, huDetails*, int) {
    return 0;
}

void CMJTable::SetWinOutcome() {}

int CMJTable::GetWinNoticeCode(int) {
    return 0;
}

int CMJTable::ComputeWinUnits(int32_t*, int, int32_t*) {
    return 0;
}

int CMJTable::FindLiableSeat(int32_t*, int, int32_t*) {
    return 0;
}

int CMJTable::AfterWinUnits(int32_t*, int, int32_t*) {
    return 0;
}

int CMJTable::CountNonZero5(const int*) {
    return 0;
}

int CMJTable::GetSuitIndex(int, int) {
    return 0;
}

int CMJTable::CountSuitsInHu(int, int, const huDetails*, int, int, int*) {
    return 0;
}

int CMJTable::CountSuitsInMelds(int, int, int*) {
    return 0;
}

int CMJTable::HasMelds(int) {
    return 0;
}

int CMJTable::AllMelds258(int) {
    return 0;
}

DWORD CMJTable::GetMeldFlags(int) {
    return 0;
}

int CMJTable::ItemHeavenlyHand(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemEarthlyHand(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemBanker(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemAllTriplets(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemOneSuit(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemMixedOneSuit(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemAllHonours(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemNoWild(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemWildAtOwnFace(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemThreeWild(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemFourWild(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemReplacementWin(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemSingleTileLeft(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemLastTile(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemWildRun(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemConcealedHand(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::ItemSingleMeldedWait(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::SettleWin(int32_t* result, int words, int32_t* units) {
    return CGameTableBase::SettleWin(result, words, units);
}

void CMJTable::ScaleByBases(int32_t* result, int words, int32_t* scoreDeltas, int32_t* silverDeltas) {
    CGameTableBase::ScaleByBases(result, words, scoreDeltas, silverDeltas);
}
