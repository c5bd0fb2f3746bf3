"""Where the game window shows the own tiles and the buttons.

The client logs one line on every layout of its table view:

    table layout: rect=L,T,R,B screen=W,H class=C fw=.. fh=.. margins=a,b,c,d,e
                  bar=x,y pitch=w height=h chi=0|1 gang=x,y nogang=x,y result=w,h
                  start=x,y voice=l,t,r,b vbox=w,h auto=x,y skill=x,y
                  options=w,h check=w,h ok=w,h close=w,h settings=l,t,r,b
                  ask=l,t,r,b frameclose=l,t,r,b

The start button's place, the voice button's rectangle, the voice box's
size, the auto-play
button's place with the tool panel slid in and the panel's show button are
taken from the line as they are (a line without them leaves them None); so
are the options panel's board size, the sizes of its check box picture, OK
and close buttons, the frame's settings and close buttons' rectangles and the view-hand button's.

Everything here is computed from that line with this driver's own copy of the
view's placement rules, so that a drift on either side shows in the test that
checks both against one table of worked places.
"""

import math
import re

# The own large tile's height by screen class: the claim bar stands on it.
LARGE_TILE_HEIGHT = {800: 72, 1024: 78, 1366: 86, 1600: 94}

_LINE = re.compile(r"table layout: (.*)$")


class Layout:
    """The values of one layout line."""

    def __init__(self, fields):
        def ints(key, count):
            values = [int(v) for v in fields[key].split(",")]
            if len(values) != count:
                raise ValueError("%s holds %d values, not %d" % (key, len(values), count))
            return values

        self.left, self.top, self.right, self.bottom = ints("rect", 4)
        self.screen_width, self.screen_height = ints("screen", 2)
        self.screen_class = int(fields["class"])
        self.fw = float(fields["fw"])
        self.fh = float(fields["fh"])
        (self.hand_margin_x, self.river_margin_x, self.river_margin_top, self.hand_margin_y,
         self.river_margin_bottom) = ints("margins", 5)
        self.bar = tuple(ints("bar", 2))
        self.pitch = int(fields["pitch"])
        self.button_height = int(fields["height"])
        self.chi = int(fields["chi"]) != 0
        self.gang = tuple(ints("gang", 2))
        self.nogang = tuple(ints("nogang", 2))
        self.result_size = tuple(ints("result", 2))
        self.start = tuple(ints("start", 2))
        self.voice = tuple(ints("voice", 4)) if "voice" in fields else None
        self.vbox = tuple(ints("vbox", 2)) if "vbox" in fields else None
        self.auto = tuple(ints("auto", 2)) if "auto" in fields else None
        self.skill = tuple(ints("skill", 2)) if "skill" in fields else None
        self.options = tuple(ints("options", 2)) if "options" in fields else None
        self.check = tuple(ints("check", 2)) if "check" in fields else None
        self.ok = tuple(ints("ok", 2)) if "ok" in fields else None
        self.close = tuple(ints("close", 2)) if "close" in fields else None
        self.settings = tuple(ints("settings", 4)) if "settings" in fields else None
        self.ask = tuple(ints("ask", 4)) if "ask" in fields else None
        self.frameclose = tuple(ints("frameclose", 4)) if "frameclose" in fields else None

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top


def parse_layout(text):
    """The Layout of one line (the log's date and time before it may stay)."""
    m = _LINE.search(text.rstrip("\r\n"))
    if m is None:
        raise ValueError("not a layout line: %r" % text)
    fields = {}
    for word in m.group(1).split():
        key, sep, value = word.partition("=")
        if not sep:
            raise ValueError("word without a value in the layout line: %r" % word)
        fields[key] = value
    try:
        return Layout(fields)
    except KeyError as e:
        raise ValueError("layout line without %s: %r" % (e, text)) from None


def last_layout(log_text):
    """The Layout of the last layout line of a client log, or None."""
    found = None
    for line in log_text.splitlines():
        if "table layout: " in line:
            found = line
    return parse_layout(found) if found is not None else None


def _cut(d):
    """A double cut toward zero to a whole pixel, as the view does."""
    return int(math.trunc(d))


def _half(n):
    """A whole half: an integer half cut toward zero."""
    return int(n / 2) if n < 0 else n // 2


def own_tile(lay, count, index):
    """Centre of the own standing tile at place index of a row of count.

    Place 0 is the drawn tile, set apart from the others by 12 pixels.
    """
    fw, fh = lay.fw, lay.fh
    x = _cut(lay.left + _half(lay.width) + (fw * count + 12) / 2 - fw * index - fw / 2)
    if index > 0:
        x -= 12
    y = _cut(lay.bottom - lay.hand_margin_y - 35 - fh / 2)
    return x, y


# The own row's tile metrics by screen class: the standing tile's width (the
# row's 14 places set where the laid sets begin), the lying and the upright
# laid tile's length along the row, and the rise of a fourth tile on a set.
OWN_TILE_WIDTH = {800: 50, 1024: 54, 1366: 58, 1600: 64}
MELD_TURNED = {800: 36, 1024: 44, 1366: 44, 1600: 50}
MELD_UPRIGHT = {800: 26, 1024: 32, 1366: 32, 1600: 36}
MELD_RISE = {800: 10, 1024: 11, 1366: 11, 1600: 13}
FULL_HAND = 14


def meld_row_start(lay):
    """Where the own laid sets begin: the left end of a full standing row."""
    return lay.left + _half(lay.width - FULL_HAND * OWN_TILE_WIDTH[lay.screen_class] - 12)


def meld_tile(lay, n, i, shape, fw, fh):
    """Centre of tile i (0-2, 3 and 4 on top) of the own laid set n, for a
    face of fw x fh; shape 0 has the turned tile first."""
    turned = MELD_TURNED[lay.screen_class]
    upright = MELD_UPRIGHT[lay.screen_class]
    step = turned + 2 * upright
    if shape == 0:
        offset = (0, turned, turned + upright, turned, 0)[i]
    else:
        offset = (0, upright, 2 * upright, upright, 0)[i]
    x = _cut(meld_row_start(lay) + n * step + offset + fw / 2)
    y = _cut(lay.bottom - lay.hand_margin_y - 35 - fh / 2)
    if i >= 3:
        y -= MELD_RISE[lay.screen_class]
    return x, y


def meld_probes(lay, n):
    """Points inside each of the three tiles of own set n, whatever its shape:
    the centres of a set of upright tiles (each inside the turned tile or an
    upright one of a set that has one turned), low enough for either face."""
    upright = MELD_UPRIGHT[lay.screen_class]
    return [meld_tile(lay, n, i, 1, upright, upright) for i in range(3)]


def meld_box(lay, n):
    """The rectangle (left, top, right, bottom) of own set n with room above
    it for a fourth tile laid on top."""
    left = meld_row_start(lay) + n * (MELD_TURNED[lay.screen_class] + 2 * MELD_UPRIGHT[lay.screen_class])
    bottom = lay.bottom - lay.hand_margin_y - 35
    return (left, bottom - 100, left + MELD_TURNED[lay.screen_class] + 2 * MELD_UPRIGHT[lay.screen_class],
            bottom)


def table_background_probe(lay):
    """A point of the own row's line left of the laid sets: table only. 30
    left of the row, or halfway from the table's left edge where the row
    begins nearer to it (a 1024 x 768 screen's table)."""
    upright = MELD_UPRIGHT[lay.screen_class]
    start = meld_row_start(lay)
    return max(start - 30, lay.left + _half(start - lay.left)), _cut(lay.bottom - lay.hand_margin_y - 35 - upright / 2)


def claim_buttons(lay):
    """Centres of the claim bar's buttons by name (chi only where allowed)."""
    w, h = lay.pitch, lay.button_height
    shift, margin = (0, 5) if lay.screen_height <= 600 else (10, 15)
    n = 6 if lay.chi else 5
    width = lay.width
    x0 = lay.left + shift + _half(w) + _half(width) + _half(_half(width) - n * w - 10)
    y = lay.bottom - 35 - margin - LARGE_TILE_HEIGHT[lay.screen_class] - _half(h)
    places = {
        "pass": (x0 - 10, y),
        "hu": (x0 + w, y),
        "gang": (x0 + 2 * w, y),
        "peng": (x0 + 4 * w, y),
        "suo": (x0 + 5 * w, y),
    }
    if lay.chi:
        places["chi"] = (x0 + 3 * w, y)
    return places


def decision_buttons(lay):
    """Centres of the wild tile's two decision buttons: lay it out, discard it."""
    cx = lay.left + _half(lay.width)
    cy = lay.top + _half(lay.height)
    return {"wildgang": (cx + 50, cy + 197), "nogang": (cx - 105, cy + 197)}


def continue_button(lay):
    """Centre of the result window's continue button (the window centred)."""
    cx = lay.left + _half(lay.width)
    cy = lay.top + _half(lay.height)
    return cx, _cut(cy + lay.result_size[1] / 2 - 36)


# The phrase list: nine rows of 170 x 22 inside a margin of 2.
PHRASE_COUNT = 9
PHRASE_WIDTH = 170
PHRASE_HEIGHT = 22
PHRASE_MARGIN = 2


def voice_box_centre(lay):
    """Centre of the voice box as the voice button opens it (None without one)."""
    if lay.voice is None or lay.vbox is None:
        return None
    _, top, right, _ = lay.voice
    width, height = lay.vbox
    return right - width / 2 + 10, top - height / 2


def phrase_rows(lay):
    """Centres of the open voice box's phrase rows, from the first (phrase 0).

    The list hangs 16 below the box's centre; its rows were laid out while the
    list stood at the origin and moved with it.
    """
    box = voice_box_centre(lay)
    if box is None:
        return []
    lx, ly = box[0], box[1] + 16
    body_w = PHRASE_WIDTH + 2 * PHRASE_MARGIN
    body_h = PHRASE_COUNT * PHRASE_HEIGHT + 2 * PHRASE_MARGIN
    dx = math.floor(-body_w / 2) + (PHRASE_WIDTH + 1) // 2 + PHRASE_MARGIN
    dy = math.floor(-body_h / 2) + (PHRASE_HEIGHT + 1) // 2 + PHRASE_MARGIN
    return [(_cut(lx + dx), _cut(ly + dy + k * PHRASE_HEIGHT)) for k in range(PHRASE_COUNT)]


# The options panel's rows, top to bottom, and their labels' places: the
# first label is centred 40 left of the board's centre, the others 80 right
# of its left edge.
OPTION_ROWS = ("quick", "music", "effect", "silence", "reject")


def options_places(lay):
    """Centres of the options panel's parts by name (box<row>, label<row>, ok,
    cancel, close), the panel centred on the table; {} without its sizes.

    The rows were laid out while the board stood at the origin, their places
    cut to whole pixels there, and moved with it.
    """
    if lay.options is None or lay.ok is None or lay.close is None:
        return {}
    bw, bh = lay.options
    cx = lay.left + _half(lay.width)
    cy = lay.top + _half(lay.height)
    left, top, right = cx - bw / 2, cy - bh / 2, cx + bw / 2
    dx = _cut(-bw / 2) + 35 + bw / 2
    dy = _cut(-bh / 2) + 55 + bh / 2
    out = {}
    for k, name in enumerate(OPTION_ROWS):
        y = top + dy + 28 * k
        out["box" + name] = (_cut(left + dx), _cut(y))
        out["label" + name] = (_cut(cx - 40 if k == 0 else left + 80), _cut(y))
    ok_w = lay.ok[0]
    close_w, close_h = lay.close
    out["ok"] = (_cut(right - 1.5 * ok_w - 35), _cut(top + 205))
    out["cancel"] = (_cut(right - 0.5 * ok_w - 25), _cut(top + 205))
    out["close"] = (_cut(right - close_w / 2 - 5), _cut(top + close_h / 2 + 8))
    return out


def frame_close_button(lay):
    """Centre of the frame's close button, or None when the frame has none."""
    if lay.frameclose is None or lay.frameclose[2] <= lay.frameclose[0]:
        return None
    left, top, right, bottom = lay.frameclose
    return left + _half(right - left), top + _half(bottom - top)


def settings_button(lay):
    """Centre of the frame's settings button, or None when the frame has none."""
    if lay.settings is None or lay.settings[2] <= lay.settings[0]:
        return None
    left, top, right, bottom = lay.settings
    return left + _half(right - left), top + _half(bottom - top)


# The information board's left edge lies on the table's centre line, its
# centre 35 above the table's; the riff tile (26 x 38) stands at these
# offsets from the board's left edge and centre, by form.
INFO_RAISE = 35
INFO_TILE = {"small": (75, 10), "big": (95, 20)}
INFO_TILE_SIZE = (26, 38)


def info_board(lay, form, size):
    """The information board's rectangle and its riff tile's centre, for a
    board of the given form ("small", "big") and size (w, h)."""
    cx = lay.left + _half(lay.width)
    cy = lay.top + _half(lay.height) - INFO_RAISE
    w, h = size
    rect = (cx, _cut(cy - h / 2), cx + w, _cut(cy + h / 2))
    tx, ty = INFO_TILE[form]
    return rect, (cx + tx, cy + ty)


def all_places(lay):
    """Every button's centre by name, as the place table names them."""
    places = dict(claim_buttons(lay))
    d = decision_buttons(lay)
    places["wildgang"] = d["wildgang"]
    places["nowildgang"] = d["nogang"]
    places["continue"] = continue_button(lay)
    places["start"] = lay.start
    if lay.voice is not None:
        left, top, right, bottom = lay.voice
        places["voice"] = (left + _half(right - left), top + _half(bottom - top))
    if lay.ask is not None and lay.ask[2] > lay.ask[0]:
        left, top, right, bottom = lay.ask
        places["ask"] = (left + _half(right - left), top + _half(bottom - top))
    for k, row in enumerate(phrase_rows(lay)):
        places["phrase%d" % k] = row
    for name, place in options_places(lay).items():
        places["options" + name] = place
    return places
