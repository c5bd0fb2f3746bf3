#include "rules/MJTable.h"

int CMJTable::Discard(int, const int*, int) {
    return 0;
}

void CMJTable::EnterClaimPhase() {}

int CMJTable::AdvanceTurn() {
    return 0;
}

void CMJTable::EnterTurnPhase() {}

int CMJTable::KeepTurn() {
    return 0;
}

void CMJTable::ClearOutcome() {}

int CMJTable::PlaceBid(const int32_t*, int, int*) {
    return 0;
}

int CMJTable::FinishBidding() {
    return 0;
}

int CMJTable::CopyHand(int, const int*, int, int, int*) {
    return 0;
}

void CMJTable::AfterPeng(int) {}

int CMJTable::MakeActive(int) {
    return 0;
}

void CMJTable::AfterChi(int) {}

void CMJTable::AfterGang(int) {}

int CMJTable::ActivateAfterGang(int) {
    return 0;
}

int CMJTable::IsClaimTimedOut(int, DWORD*) {
    return 0;
}

int CMJTable::IsDiscardTimedOut(int) {
    return 0;
}

int CMJTable::ClaimWindowClosed(int) {
    return 0;
}

int CMJTable::IsOnlyClaimant(int, int) {
    return 0;
}

int CMJTable::IsNotSettled() {
    return 0;
}

int CMJTable::ValidateGangTiles(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidatePeng(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidateChi(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidateExposedGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidateConcealedGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidateAddedGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidateFlower(const int32_t*, int) {
    return 0;
}

int CMJTable::MustWaitForWin(const int32_t*, int) {
    return 0;
}

int CMJTable::MustWaitForClaims(const int32_t*, int) {
    return 0;
}

int CMJTable::MustWaitForRobbers(const int32_t*, int) {
    return 0;
}

int CMJTable::MustWaitForGangRobbers(const int32_t*, int) {
    return 0;
}

int CMJTable::ValidateWinClaim(const int32_t*, int) {
    return 0;
}

int CMJTable::CanRobExposedGang(int, int, int) {
    return 0;
}

int CMJTable::CanRobAddedGang(int, int, int) {
    return 0;
}

int CMJTable::CanWinOnDiscard(int, int, int) {
    return 0;
}

int CMJTable::CanWinSelfDrawn(int, int, int) {
    return 0;
}

int CMJTable::MarkPendingGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ExecPeng(const int32_t*, int) {
    return 0;
}

int CMJTable::ExecChi(const int32_t*, int) {
    return 0;
}

int CMJTable::ExecExposedGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ExecConcealedGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ExecAddedGang(const int32_t*, int) {
    return 0;
}

int CMJTable::ExecFlower(const int32_t*, int) {
    return 0;
}

int CMJTable::OnWildDiscard(int, int) {
    return 0;
}

int CMJTable::OnPlainDiscard(int, int) {
    return 0;
}

int CMJTable::GetClaimOptions(int, int, huDetails*, int) {
    return 0;
}

int CMJTable::CanPeng(int, int) {
    return 0;
}

int CMJTable::CanGang(int, int, int) {
    return 0;
}

int CMJTable::CanAddGang(int, int) {
    return 0;
}

int CMJTable::CanChi(int, int) {
    return 0;
}

int CMJTable::CanFlower(int, int) {
    return 0;
}

void CMJTable::ClearPendingGang() {}

void CMJTable::ClearClaims() {}

int CMJTable::ListWinClaims(const int32_t*, int, int32_t*, int) {
    return 0;
}

int CMJTable::HasPengOf(int, const int*, int) {
    return 0;
}

int CMJTable::RemovePengOf(int, const int*, int) {
    return 0;
}

int CMJTable::HasAddedGangWith(int, const int*, int) {
    return 0;
}

int CMJTable::SameKind(int, int) {
    return 0;
}

int CMJTable::IndexOfTile(const int*, int, int) {
    return 0;
}
