"""Moves and clicks at the X server with xdotool, inside the game window."""

import subprocess


class ClickError(Exception):
    pass


class Pointer:
    def __init__(self, display=None, window=None, client_pid=None, dry_run=False):
        self.env = None
        if display:
            import os
            self.env = dict(os.environ, DISPLAY=display)
        self.dry_run = dry_run
        self.clicks = []
        self.window = window
        if self.window is None and not dry_run:
            self.window = self._find_window(client_pid)

    def _run(self, args):
        # argv, never a shell.
        r = subprocess.run(["xdotool"] + args, env=self.env, capture_output=True, text=True, timeout=10)
        if r.returncode != 0:
            raise ClickError("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def _find_window(self, client_pid):
        if client_pid:
            out = self._run(["search", "--onlyvisible", "--pid", str(client_pid)])
        else:
            out = self._run(["search", "--onlyvisible", "--name", "."])
        ids = [w for w in out.split() if w.strip()]
        if not ids:
            raise ClickError("no visible game window found")
        # The start's small wait-box window may still be up beside the game
        # window (and gone a moment later): the largest one is the game's.
        best, area = ids[-1], -1
        for w in ids:
            try:
                geometry = self._run(["getwindowgeometry", "--shell", w])
            except ClickError:
                continue  # gone meanwhile
            size = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            a = int(size.get("WIDTH", 0)) * int(size.get("HEIGHT", 0))
            if a > area:
                best, area = w, a
        return best

    def click(self, x, y, what):
        """Moves to (x, y) of the window's client area and clicks the left button."""
        self.clicks.append((what, x, y))
        if self.dry_run:
            return
        self._run(["mousemove", "--window", str(self.window), str(int(x)), str(int(y))])
        # The hover first, as a player's pointer gives it, then the press.
        self._run(["sleep", "0.05", "click", "1"])

    def click_timed(self, x, y, what):
        """As click, with the hover apart; answers the wall-clock time taken
        just before the press is sent (a figure's start)."""
        import time
        self.clicks.append((what, x, y))
        if self.dry_run:
            return time.time()
        self._run(["mousemove", "--window", str(self.window), str(int(x)), str(int(y))])
        time.sleep(0.05)
        t = time.time()
        self._run(["click", "1"])
        return t


def screenshot(path_png, display=None):
    """The whole X screen as a PNG (xwd, then ImageMagick's convert)."""
    import os
    env = dict(os.environ, DISPLAY=display) if display else None
    xwd = path_png[:-4] + ".xwd" if path_png.endswith(".png") else path_png + ".xwd"
    r = subprocess.run(["xwd", "-root", "-silent", "-out", xwd], env=env, capture_output=True, text=True,
                       timeout=20)
    if r.returncode != 0:
        raise ClickError("xwd failed: %s" % r.stderr.strip())
    r = subprocess.run(["convert", xwd, path_png], capture_output=True, text=True, timeout=60)
    os.remove(xwd)
    if r.returncode != 0:
        raise ClickError("convert failed: %s" % r.stderr.strip())
    return path_png
