"""What the release checks read in a 32-bit Windows program file: its
header's protection flags and data directories, the DLLs it imports, and,
from its disassembly (binutils' objdump for mingw-w64), the code that links
an SEH frame into the thread's chain and the checks of stack canaries.
"""
import collections
import re
import struct
import subprocess

OBJDUMP = "i686-w64-mingw32-objdump"

# IMAGE_DLLCHARACTERISTICS_*
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
NO_SEH = 0x0400
TERMINAL_SERVER_AWARE = 0x8000
FLAG_NAMES = {DYNAMIC_BASE: "DYNAMIC_BASE", NX_COMPAT: "NX_COMPAT", NO_SEH: "NO_SEH",
              TERMINAL_SERVER_AWARE: "TERMINAL_SERVER_AWARE"}

# IMAGE_DIRECTORY_ENTRY_*
SECURITY_DIRECTORY = 4
BASE_RELOCATION_DIRECTORY = 5


def _optional_header(data):
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0", "not a PE file"
    optional = offset + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    assert magic == 0x10B, "not a PE32 (32-bit) image: optional header magic %#x" % magic
    return optional


def dll_characteristics(data):
    return struct.unpack_from("<H", data, _optional_header(data) + 70)[0]


def data_directory(data, index):
    """(address, size) of one of the optional header's data directories."""
    optional = _optional_header(data)
    count = struct.unpack_from("<I", data, optional + 92)[0]
    if index >= count:
        return 0, 0
    return struct.unpack_from("<II", data, optional + 96 + 8 * index)


def imported_dlls(path):
    out = subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True, text=True).stdout
    return re.findall(r"^\s*DLL Name: (\S+)$", out, re.M)


def instructions(path):
    """(address, instruction text) of the code sections, in order."""
    out = subprocess.run([OBJDUMP, "-d", "--no-show-raw-insn", path], check=True,
                         capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\s+(\S.*)$", line)
        if m:
            found.append((int(m.group(1), 16), m.group(2).strip()))
    return found


_FS_CHAIN_HEAD = re.compile(r"%fs:(0x0|0)(?![0-9a-fx])")
_TEB_SELF = re.compile(r"mov\s+%fs:0x18,(%e\w\w)$")
# Instructions whose last operand is written; AT&T order puts it last.
_WRITES = re.compile(r"(mov|pop|xchg|add|sub|and|or|xor|inc|dec|not|neg|lea)\w*\s")


def _destination(text):
    operands = text.split(None, 1)[1] if " " in text else ""
    return operands.rsplit(",", 1)[-1].strip()


def seh_registrations(code):
    """The instructions that link a frame into the thread's SEH chain (or
    unlink one): any use of the chain's head, fs:0; any write through fs; and
    a write to offset 0 of the thread's block read through its self pointer,
    fs:0x18, within the few instructions after."""
    found = []
    for i, (address, text) in enumerate(code):
        if _FS_CHAIN_HEAD.search(text):
            found.append((address, text))
            continue
        if _WRITES.match(text) and "%fs:" in _destination(text):
            found.append((address, text))
            continue
        teb = _TEB_SELF.match(text)
        if teb:
            for later_address, later in code[i + 1:i + 8]:
                if _WRITES.match(later) and _destination(later) == "(%s)" % teb.group(1):
                    found.append((later_address, later))
    return found


def canary_checks(code):
    """How often each (guard, handler) pair appears in the epilogue a stack
    protector puts in a function: the frame's copy of the guard taken from
    the guard in memory, then a jump when they differ to a call of the
    handler, which ends the process."""
    at = {address: i for i, (address, _) in enumerate(code)}
    pairs = collections.Counter()
    for i in range(len(code) - 1):
        check = re.fullmatch(r"sub\s+0x([0-9a-f]+),%e\w\w", code[i][1])
        jump = re.fullmatch(r"jne\s+0x([0-9a-f]+)", code[i + 1][1])
        if not (check and jump):
            continue
        target = at.get(int(jump.group(1), 16))
        call = re.fullmatch(r"call\s+0x([0-9a-f]+)", code[target][1]) if target is not None else None
        if call:
            pairs[(int(check.group(1), 16), int(call.group(1), 16))] += 1
    return pairs
