// Checks the server tests run on a table: every tile in exactly one place,
// and no message to a seat naming a tile that seat may not see.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "rules/MyGameTable.h"

// All 136 tiles once; each hand's kind counts match its tiles; every tile out
// of the wall and the hands in one meld, flower list or discard list, as its
// state says; four of every kind (the rules' own wall check).
::testing::AssertionResult CheckTiles(CMyGameTable& t);

// A tile the seat may not see now: in another seat's hand, still in the wall
// (except the face-up indicator at the far end), or hidden in another seat's
// concealed gang (except the face-up middle of a three-tile one).
bool IsSecretFor(CMyGameTable& t, int nSeat, int nTile);

// Every tile field of a message the server sends to nSeat, at the moment it
// is sent, by the layout of its code; the round start must carry exactly
// the seat's own hand.
::testing::AssertionResult CheckNoSecrets(CMyGameTable& t, int nSeat, DWORD dwCode,
                                          const std::vector<BYTE>& body);

int32_t WordOf(const std::vector<BYTE>& body, size_t word);
