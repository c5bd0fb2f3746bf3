#include "rules/MJTable.h"

int CMJTable::GetWallStart() {
    return 0;
}

int CMJTable::GetFarEnd() {
    return 0;
}

int CMJTable::GetWildIndicatorTile() {
    return 0;
}

int CMJTable::IsNotStatus200() {
    return 0;
}

int CMJTable::ShuffleWall() {
    return 0;
}

int CMJTable::LoadTestWall(int*, int) {
    return 0;
}

int CMJTable::LoadTestValue(const char*, int) {
    return 0;
}

int CMJTable::GetHandSize() {
    return 0;
}

int CMJTable::DealWall() {
    return 0;
}

int CMJTable::CheckWall() {
    return 0;
}

int CMJTable::FindWallIndex(int) {
    return 0;
}

int CMJTable::CountSeatTiles(int) {
    return 0;
}

int CMJTable::SeatHoldsTile(int, int) {
    return 0;
}

int CMJTable::HoldsAll64(int, const int*) {
    return 0;
}

int CMJTable::HoldsAll(int, const int*, int) {
    return 0;
}

int CMJTable::GetTileOwner(int) {
    return 0;
}

int CMJTable::GetTileState(int) {
    return 0;
}

int CMJTable::SetTileState(int, int) {
    return 0;
}

int CMJTable::SetTileOwner(int, int) {
    return 0;
}

int CMJTable::MoveTileToSeat(int, int) {
    return 0;
}

int CMJTable::UncountTile(int, int) {
    return 0;
}

int CMJTable::CountTile(int, int) {
    return 0;
}

int CMJTable::UncountIndex(int, int) {
    return 0;
}

int CMJTable::CountIndex(int, int) {
    return 0;
}

int CMJTable::IsWildTile(int) {
    return 0;
}

int CMJTable::CountKinds(const int*, int, int*) {
    return 0;
}

int CMJTable::CollectByKind(const int*, const int*, int, int*) {
    return 0;
}

int CMJTable::TilesForKinds(const int*, int*, int) {
    return 0;
}

int CMJTable::TakeTileOfKind(std::vector<MJWallRecord>&, int, int) {
    return 0;
}

int CMJTable::AnyTileOfKind(int) {
    return 0;
}

int CMJTable::GetKind(int) {
    return 0;
}

int CMJTable::CountNonZeroKinds(const int*) {
    return 0;
}

int CMJTable::CountNonZeroShort(const int*) {
    return 0;
}

int CMJTable::SumKinds(const int*) {
    return 0;
}

int CMJTable::SumShort(const int*) {
    return 0;
}

int CMJTable::FirstNonZeroKind(const int*) {
    return 0;
}

int CMJTable::FirstNonZeroShort(const int*) {
    return 0;
}

int CMJTable::NextTile(int) {
    return 0;
}

int CMJTable::CountWildInHand(int) {
    return 0;
}

int CMJTable::IsFlowerTile(int) {
    return 0;
}

int CMJTable::Draw(int) {
    return 0;
}

int CMJTable::BurnFrontTile() {
    return 0;
}

int CMJTable::DrawFromFarEnd(int) {
    return 0;
}

int CMJTable::FindFlowerInHand(int) {
    return 0;
}

int CMJTable::ReplaceFlower(int, int) {
    return 0;
}

int CMJTable::IsWallExhausted() {
    return 0;
}

int CMJTable::RollDice() {
    return CGameTableBase::RollDice();
}

int CMJTable::ChooseBanker() {
    return CGameTableBase::ChooseBanker();
}

int CMJTable::AfterChooseBanker() {
    return CGameTableBase::AfterChooseBanker();
}
