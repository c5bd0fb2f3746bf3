// Win tests and win patterns with wild tiles. Every test answers 8 (the hu
// bit of the claim mask) for a win and 0 otherwise, and fills the record.
#pragma once

#include "rules/MJHuDetails.h"

// Meld class of the seat's exposed melds (0: none).
enum : DWORD {
    // The three values sit on separate bits, so combining 0x1 and 0x2 gives 0x3 and loses neither.
    MJ_MELDS_ALL_HONORS = 0x1,
    MJ_MELDS_ALL_258 = 0x2,
    MJ_MELDS_MIXED = 0x10000000,
};

// The tile under test is passed beside counts, and counts is const, so a tester that has to add or
// take away tiles needs a copy of its own.
int MJ_CheckBasicWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags);
// wc1, wc2 and tileKind are non-const pointers, unlike counts, so the caller must pass storage of
// its own and expect the call to change it.
int MJ_CheckShapeWithWilds(const int* counts, int tile, int w1, int w2, int* wc1, int* wc2, int* tileKind,
                           DWORD rule, DWORD huMask, huDetails* record, DWORD flags);
// The parameter types match MJ_CheckShapeWithWilds one for one, so a call to the wrong one of the
// two still compiles.
int MJ_CheckShapeOwnFace(const int* counts, int tile, int w1, int w2, int* ignored, int* wc2, int* tileKind,
                         DWORD rule, DWORD huMask, huDetails* record, DWORD flags);

// From here to MJ_CheckSevenHonors the signatures are identical and carry no meldClass; the
// compiler will not notice two testers that have been swapped.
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
// This test and MJ_CheckAll258 also take the class of the exposed melds, so the caller must have
// worked it out before the call.
int MJ_CheckAllHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                      huDetails* record, DWORD flags, DWORD meldClass);
int MJ_CheckAll258(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                   DWORD flags, DWORD meldClass);

// Takes the same arguments as the two testers above, meldClass included.
int MJ_CheckWinPatterns(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags, DWORD meldClass);

// Helpers of the testers; counts is the tester's copy (without the tile).
int MJ_CheckPairWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags);
// As in the other helpers of this group, tile comes separately; handing in counts that already
// hold it breaks the rule stated above.
int MJ_CheckTripletWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                 huDetails* record, DWORD flags);
int MJ_CheckClosedWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                huDetails* record, DWORD flags);
int MJ_CheckEdgeWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags);
int MJ_CheckOpenWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags);
// Takes a suit and a value, not a tile id, so the caller must split the tile first.
int MJ_IsAboveWildFace(int suit, int value, int w1, int w2, DWORD rule);
int MJ_IsBelowWildFace(int suit, int value, int w1, int w2, DWORD rule);
// marks, first and last are plain pointers with no size, so the caller must own arrays or
// variables large enough for them.
int MJ_MarkHonorRunPartners(const int* counts, int kind, int extra, DWORD rule, int* marks, int* first,
                            int* last);
