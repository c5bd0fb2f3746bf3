"""The order in which the game window shows the own standing tiles.

Ordinary tiles by descending kind, then the riff tiles (the red dragons and
the tiles of the riff tile's kind, in their previous order), then the wild
tiles (in their previous order); a drawn tile is sorted in by its kind.
"""

RED_DRAGON = 112


def tile_kind(tile):
    """suit * 10 + value; -10 for no tile (negative, 200 and above 151)."""
    if tile < 0 or tile > 151:
        return -10
    if tile < 108:
        return tile // 36 * 10 + tile % 9 + 1
    if tile < 136:
        return 30 + (tile - 108) % 7 + 1
    return 40 + tile - 135


def is_wild(tile, wild1, wild2=-1):
    kind = tile_kind(tile)
    if tile < 0 or kind <= 0 or wild1 == -1:
        return False
    return any(w >= 0 and kind == tile_kind(w) for w in (wild1, wild2))


def riff_kinds(riff):
    dragon = tile_kind(RED_DRAGON)
    return {dragon, tile_kind(riff) if riff >= 0 else dragon}


def is_riff(tile, riff):
    return tile >= 0 and tile_kind(tile) in riff_kinds(riff)


def sort_range(tiles, wild1, riff, wild_group_off=False, wild2=-1):
    """The tiles of a range of places in the order the view gives them."""
    keyed = []
    wild_key, riff_key = -10, -1
    for t in tiles:
        if not wild_group_off and is_wild(t, wild1, wild2):
            keyed.append((wild_key, t))
            wild_key -= 1
        elif is_riff(t, riff):
            keyed.append((riff_key, t))
            riff_key -= 1
        else:
            keyed.append((tile_kind(t), t))
    # Stable: tiles of one key keep their order.
    return [t for _, t in sorted(keyed, key=lambda e: -e[0])]


def insert_drawn(standing, drawn, wild1, riff, wild_group_off=False, wild2=-1):
    """The standing tiles (places 1 up) after the drawn tile is sorted in."""
    if not wild_group_off and is_wild(drawn, wild1, wild2):
        return list(standing) + [drawn]
    key = tile_kind(drawn)
    at = 0
    for i in range(len(standing), 0, -1):
        t = standing[i - 1]
        if is_wild(t, wild1, wild2) or is_riff(t, riff):
            continue
        if tile_kind(t) >= key:
            at = i
            break
    return list(standing[:at]) + [drawn] + list(standing[at:])
