#!/usr/bin/env python3
"""Presses keys on the X display as a keyboard would, through the XTest
extension, for the end-to-end tests under Wine.

    press_keys.py --serve FOLDER

Until it is stopped, it takes every NAME.keys that appears in FOLDER: a line
"window ID" naming the X window to give the keyboard to first (0 for none),
then a line "keys NAME..." of X key names (Control_L Shift_L F12), pressed in
that order and released in reverse, or instead a line "pointer STEP..." of
pointer moves "m:X:Y" (root coordinates, which are the Wine desktop's),
left-button presses "d" and releases "u" and right-button presses "D" and
releases "U", done in that order; then a line
"end": a request is taken only once that line is there, so the test writes
it in place. It answers with NAME.done once the X server has them all
(holding a note when the window could not have the keyboard), or with
NAME.error saying why not, each written under another name and renamed when
complete, and deletes NAME.keys. It writes FOLDER/ready once it has the
display. scripts/e2e runs it beside the test program.

Keys sent from inside Wine (SendInput) are unknown to the X server, and Wine
sets its modifiers' state to the server's whenever a window of its gets the
X focus: a Ctrl held that way can be let go between its press and the key it
goes with. Keys pressed here are the server's own, so no such change can
undo them. They go to the window with the X focus, and Wine hands them on
from the program that owns it; the X focus does not always follow the
window in front inside Wine (a request of Wine's to move it can carry an
older time than the last move, and the server ignores it), so the test
names the window in front and it gets the X focus before the keys.
"""

import ctypes
import os
import sys
import time


class XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


class XTestKeyboard:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [
            ctypes.POINTER(ctypes.c_int)] * 4
        self.xtst.XTestFakeKeyEvent.argtypes = [
            ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [
            ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [
            ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XSetInputFocus.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        # An X error (a window gone since the test named it) is told, not
        # the end of this program as Xlib's own handler would have it.
        self.errors = []
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p,
                                        ctypes.POINTER(XErrorEvent))
        self.handler = handler_type(self.on_error)
        self.x11.XSetErrorHandler.argtypes = [handler_type]
        self.x11.XSetErrorHandler(self.handler)
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display %r" % os.environ.get("DISPLAY"))
        numbers = [ctypes.c_int() for _ in range(4)]
        if not self.xtst.XTestQueryExtension(self.display, *[ctypes.byref(n) for n in numbers]):
            raise RuntimeError("the X server has no XTest extension")

    def on_error(self, display, event):
        error = event.contents
        self.errors.append("X error %d (request %d) on 0x%x" % (
            error.error_code, error.request_code, error.resourceid))
        return 0

    def focus(self, window):
        """Gives the keyboard to the X window; what went wrong, if anything."""
        del self.errors[:]
        revert_to_parent, current_time = 2, 0
        self.x11.XSetInputFocus(self.display, window, revert_to_parent, current_time)
        self.x11.XSync(self.display, 0)
        return "; ".join(self.errors)

    def keycode(self, name):
        keysym = self.x11.XStringToKeysym(name.encode("ascii"))
        if not keysym:
            raise ValueError("no X key is named %r" % name)
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        if not code:
            raise ValueError("the X keyboard has no key for %r" % name)
        return code

    def press(self, names):
        codes = [self.keycode(name) for name in names]
        if not codes:
            raise ValueError("no keys to press")
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)


    def pointer(self, steps):
        """Moves the pointer ("m:X:Y", root coordinates), presses ("d") or
        releases ("u") its left button and its right one ("D", "U"), in
        order."""
        for step in steps:
            if step.startswith("m:"):
                _, x, y = step.split(":")
                self.xtst.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
            elif step in ("d", "u"):
                self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if step == "d" else 0, 0)
            elif step in ("D", "U"):
                self.xtst.XTestFakeButtonEvent(self.display, 3, 1 if step == "D" else 0, 0)
            else:
                raise ValueError("no pointer step is named %r" % step)
            self.x11.XSync(self.display, 0)


def answer(stem, suffix, text):
    with open(stem + suffix + ".part", "w") as f:
        f.write(text)
    os.replace(stem + suffix + ".part", stem + suffix)


def serve(folder):
    keyboard = XTestKeyboard()
    answer(os.path.join(folder, "ready"), "", "")
    while True:
        names = sorted(entry.name for entry in os.scandir(folder) if entry.name.endswith(".keys"))
        taken = 0
        for name in names:
            request = os.path.join(folder, name)
            stem = request[:-len(".keys")]
            try:
                with open(request) as f:
                    text = f.read().splitlines()
                if "end" not in text:
                    continue  # still being written; taken on a later round
                taken += 1
                lines = dict(line.split(" ", 1) for line in text if " " in line)
                window = int(lines.get("window", "0"), 0)
                # A window that cannot have it (off every monitor, Wine has
                # it unmapped) leaves the focus where it is: the keys still
                # reach the system, for a hotkey, say. The answer says so.
                note = ""
                if window:
                    problem = keyboard.focus(window)
                    if problem:
                        note = "the X window 0x%x could not have the keyboard: %s" % (
                            window, problem)
                if "pointer" in lines:
                    keyboard.pointer(lines["pointer"].split())
                else:
                    keyboard.press(lines.get("keys", "").split())
                answer(stem, ".done", note)
            except Exception as problem:  # the test reads why
                answer(stem, ".error", "%s: %s" % (type(problem).__name__, problem))
            os.remove(request)
        if not taken:
            time.sleep(0.005)


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--serve":
        sys.exit("usage: press_keys.py --serve FOLDER")
    serve(sys.argv[2])


if __name__ == "__main__":
    main()
