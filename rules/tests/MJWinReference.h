// The pre-optimisation win tests and hand decomposition (MJWinReference.cpp),
// under the same names in namespace ref. The record and unit types derive from
// the library's so that calls inside ref pick the ref functions, while the
// bytes compare one to one.
#pragma once

#include "rules/MJWinTests.h"

namespace ref {

// The derived type adds no members, so a ref record still converts to ::huDetails* wherever a
// library function takes one. It also decides overloads: argument-dependent lookup on a base
// pointer would bring in the global functions as equally good matches and make calls inside ref
// ambiguous, while a derived pointer matches the ref version exactly.
struct huDetails : ::huDetails {};
// Does the same for calls whose argument is a unit and not a record, such as
// MJ_IsUnitValidOwnFace.
struct HuUnit : ::HuUnit {};
// The tests compare the bytes array alone, so a member added to the derived record would go
// unnoticed there; this stops the build instead.
static_assert(sizeof(huDetails) == sizeof(::huDetails), "same record bytes");

// Returns the ref unit type, so the result can go straight into ref::MJ_IsUnitValidOwnFace. A
// plain ::HuUnit could not, because a base object does not convert to a reference to the derived
// type.
HuUnit MJ_GetHuUnit(const huDetails* record, int n);

// Takes the wild tiles w1 and w2 as tile ids, unlike the decomposers below, which take kinds k1
// and k2. The pools wc1 and wc2 come by value, so the caller's pools stay as they were.
int MJ_CheckHandShape(const int* counts, int wc1, int wc2, int w1, int w2, int tileKind, DWORD rule,
                      DWORD huMask, huDetails* record, DWORD flags);
// Works directly on the caller's counts and pools. Pass copies if the originals are needed
// afterwards; the tests do so and also compare what is left in them.
int MJ_DecomposeHand(int* counts, int* wc1, int* wc2, int k1, int k2, int tileKind, DWORD rule, DWORD huMask,
                     huDetails* record, int pairTaken);

// This and the other special shapes take const counts and pools by value, so an attempt that fails
// leaves the caller free to try the next shape with the same input.
int MJ_DecomposeSevenPairs(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                           DWORD huMask, huDetails* record);
int MJ_DecomposeThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                              DWORD huMask, huDetails* record);
int MJ_DecomposeSevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                            DWORD huMask, huDetails* record);
int MJ_DecomposeAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                          DWORD huMask, huDetails* record);
int MJ_DecomposeAll258(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                       DWORD huMask, huDetails* record);
int MJ_TryThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                        DWORD huMask, huDetails* record);
int MJ_TrySevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                      DWORD huMask, huDetails* record);
int MJ_TryAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                    DWORD huMask, huDetails* record);

int MJ_AddMeldRecord(huDetails* record, int type, int kind, int used1, int used2, int k1, int k2, int wildPos,
                     int honorGap);
int MJ_AddWildUnit(huDetails* record, int type, int used1, int used2, int k1, int k2);
int MJ_AddRawUnit(huDetails* record, int type, int word1, int word2, int word3, int word4);

int MJ_TotalWilds(int wc1, int wc2);
int MJ_TakeWilds(int* saved1, int* saved2, int* wc1, int* wc2, int n, int k1 = 0, int k2 = 0);
void MJ_RestoreWilds(int saved1, int saved2, int* wc1, int* wc2);
int MJ_TakeOneWild(int* wc1, int* wc2, int k1, int k2);

int MJ_CountFourUnits(const huDetails* record);
int MJ_CountWildsInUnits(const huDetails* record);
int MJ_CheckUnitsOwnFace(const huDetails* record, int w1, int w2, DWORD rule);
int MJ_IsUnitValidOwnFace(const HuUnit& unit, int w1, int w2, DWORD rule);
void MJ_MergeHuHeader(huDetails* target, const huDetails* source);

// The parameter list must stay equal to RefTester in the test, because the comparison table stores
// the function's address under that type.
int MJ_CheckBasicWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags);
int MJ_CheckShapeWithWilds(const int* counts, int tile, int w1, int w2, int* wc1, int* wc2, int* tileKind,
                           DWORD rule, DWORD huMask, huDetails* record, DWORD flags);
// Has the same parameter positions as MJ_CheckShapeWithWilds, including the pointer called
// ignored, so that the test can call either one with the same three out values and compare all
// three.
int MJ_CheckShapeOwnFace(const int* counts, int tile, int w1, int w2, int* ignored, int* wc2, int* tileKind,
                         DWORD rule, DWORD huMask, huDetails* record, DWORD flags);

int MJ_CheckWildEyeWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags);
int MJ_CheckPairWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags);
int MJ_CheckTripletWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags);
int MJ_CheckClosedWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags);
int MJ_CheckEdgeWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags);
int MJ_CheckOpenWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags);
int MJ_CheckSevenPairs(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags);
int MJ_CheckThirteenApart(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                          huDetails* record, DWORD flags);
int MJ_CheckSevenHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags);
// The extra meldClass puts this tester in the class table of the test, apart from those with eight
// parameters.
int MJ_CheckAllHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                      huDetails* record, DWORD flags, DWORD meldClass);
int MJ_CheckAll258(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                   DWORD flags, DWORD meldClass);

int MJ_CheckWinPatterns(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags, DWORD meldClass);

// Helpers of the testers; counts is the tester's copy (without the tile).
int MJ_CheckPairWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags);
// The drawn-wild helpers share the testers' signature and are compared one by one. The test hands
// them any tile, wild or not, so their answer must match the library's even where a tester would
// not have called them.
int MJ_CheckTripletWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                 huDetails* record, DWORD flags);
int MJ_CheckClosedWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                huDetails* record, DWORD flags);
int MJ_CheckEdgeWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags);
int MJ_CheckOpenWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags);
// suit and value are the two parts of a suited kind: kind 8 is suit 0 value 8, and kind 18 is suit
// 1 value 8.
int MJ_IsAboveWildFace(int suit, int value, int w1, int w2, DWORD rule);
int MJ_IsBelowWildFace(int suit, int value, int w1, int w2, DWORD rule);
int MJ_MarkHonorRunPartners(const int* counts, int kind, int extra, DWORD rule, int* marks, int* first,
                            int* last);

}  // namespace ref
