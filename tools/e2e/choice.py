"""The tile auto-play throws, computed outside the program.

The driver's own copy of the client's auto-play choice: every standing tile
of the own row that is not wild is a candidate; for each, the hand left
without it is scored with the five weights of the game ini's [AI] section
(suit bonus, eyes and live pairs, triplets, runs, open runs), and the place
of the best score goes (the lowest place of equal scores; place 0 is the
drawn tile). What the player can see decides which sets may still grow:
every face-up river tile, every laid-down tile of every seat and the own
standing tiles.

A state is what the stand-in server's seat log gives for the seat: its row
in the order the window shows it, the wild tile, the tiles seen elsewhere and
its own laid-down tiles.
"""

import collections
import re

KINDS = 49
SUITS = 5
HAND_PLACES = 14
ROW_PLACES = 32
INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1

Weights = collections.namedtuple("Weights", "shape shun jiang pnpn use")
DEFAULT_WEIGHTS = Weights(1, 50, 100, 200, 5)
# The ini keys of the weights, in the order of Weights.
INI_KEYS = ("weight_shape", "weight_Shun", "weight_Jiang", "weight_PnPn", "weight_use")


def kind(tile):
    """suit * 10 + value for a tile of the 49 kinds; 0 for no tile (-1, 200, ...)."""
    if tile < 0 or tile > 151:
        return 0
    if tile < 108:
        k = tile // 36 * 10 + tile % 9 + 1
    elif tile < 136:
        k = 30 + (tile - 108) % 7 + 1
    else:
        k = 40 + tile - 135
    return k if 0 < k < KINDS else 0


def is_wild(tile, wild1, wild2=-1):
    """A tile of the wild kind (of either wild tile); never without a first wild tile."""
    k = kind(tile)
    if k == 0 or wild1 == -1:
        return False
    return any(w >= 0 and kind(w) == k for w in (wild1, wild2))


def _saturate(v):
    return max(INT_MIN, min(INT_MAX, v))


def score_without(hand, remain, meld_suits, skip, w):
    """The score of the candidate list hand (tile or -1 by place) without place skip."""
    suits_laid = [s for s in range(SUITS) if meld_suits[s] != 0]
    last = suits_laid[-1] if suits_laid else -1
    count = [0] * KINDS
    hand_suits = [0] * SUITS
    kinds = []
    for p in range(HAND_PLACES):
        if p == skip or hand[p] == -1:
            continue
        k = kind(hand[p])
        if k == 0:
            continue
        kinds.append(k)
        count[k] += 1
        hand_suits[k // 10] += 1
    # Keeping to one suit: only without laid-down tiles, or with all of them of that suit.
    shape = 0
    for k in kinds:
        s = k // 10
        if not suits_laid or (len(suits_laid) == 1 and s == last):
            shape += hand_suits[s] * w.shape
    pairs = [k for k in range(KINDS) if count[k] == 2]
    live = sum(1 for k in pairs if remain[k] > 0)
    score = 0
    if pairs:
        if live == len(pairs):
            live -= 1
        score = w.jiang + live * (w.jiang + w.use)
    for k in range(KINDS):
        if count[k] == 3:
            count[k] = 0
            score += w.pnpn + (w.use if remain[k] != 0 else 0)
    for k in range(31):
        while count[k] > 0 and count[k + 1] > 0 and count[k + 2] > 0:
            count[k] -= 1
            count[k + 1] -= 1
            count[k + 2] -= 1
            score += 2 * w.shun
    for k in range(31):
        while count[k] > 0 and count[k + 1] > 0 and remain[k + 2] > 0:
            count[k] -= 1
            count[k + 1] -= 1
            score += w.shun
    return _saturate(score + shape)


def lists(row, wild1, seen, own_laid, wild2=-1):
    """The candidate list, the unseen counts by kind and the laid suits.

    row: the own standing tiles by place (place 0 the drawn tile; -1 an empty
    place); seen: every face-up river tile and every other seat's laid-down
    tile; own_laid: the own laid-down tiles.
    """
    hand = [-1] * ROW_PLACES
    for p, t in enumerate(row[:HAND_PLACES]):
        if t != -1 and not is_wild(t, wild1, wild2):
            hand[p] = t
    counts = collections.Counter(kind(t) for t in list(seen) + list(own_laid) + [t for t in row if t != -1])
    remain = [4 - (counts[k] if k != 0 else 0) for k in range(KINDS)]
    meld_suits = [0] * SUITS
    for t in own_laid:
        if kind(t) != 0:
            meld_suits[kind(t) // 10] += 1
    return hand, remain, meld_suits


def scores(row, wild1, seen, own_laid, weights=DEFAULT_WEIGHTS, wild2=-1):
    """Every place's score; 0 where no candidate stands."""
    hand, remain, meld_suits = lists(row, wild1, seen, own_laid, wild2)
    return [score_without(hand, remain, meld_suits, p, weights) if p < HAND_PLACES and hand[p] != -1 else 0
            for p in range(ROW_PLACES)], hand


def choose(row, wild1, seen, own_laid, weights=DEFAULT_WEIGHTS, wild2=-1):
    """The own row place auto-play throws."""
    s, hand = scores(row, wild1, seen, own_laid, weights, wild2)
    candidates = [p for p in range(HAND_PLACES) if hand[p] != -1]
    best = max(candidates, key=lambda p: (s[p], -p)) if candidates else -1
    # When every candidate scores below 0, the best of them, not an empty place's 0.
    if best >= 0 and s[best] < 0:
        return best
    top = max(s)
    return s.index(top)


def _profile_int(text, default):
    """A number as the ini reader takes it: the leading digits with their sign, else 0."""
    if text is None:
        return default
    m = re.match(r"\s*([+-]?\d+)", text)
    if m is None:
        return 0
    return _saturate(int(m.group(1)))


def read_section(text, section):
    """The keys of the first section of that name (names without case), first key first."""
    keys = {}
    inside = False
    found = False
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("["):
            close = line.find("]")
            if close < 0:
                continue
            if inside:
                break
            inside = not found and line[1:close].strip().lower() == section.lower()
            found = found or inside
            continue
        if inside and "=" in line:
            name, _, value = line.partition("=")
            keys.setdefault(name.strip().lower(), value.strip())
    return keys


def weights_from_ini(path):
    """The weights of the [AI] section of a game ini; the defaults for what is missing."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("gbk", "replace")
    except FileNotFoundError:
        return DEFAULT_WEIGHTS
    section = read_section(text, "AI")
    return Weights(*(_profile_int(section.get(key.lower()), d) for key, d in zip(INI_KEYS, DEFAULT_WEIGHTS)))
