#!/usr/bin/env python3
"""Prints the GoogleTest filter of the end-to-end capture suites.

  capture_suites.py TESTS_DIR [--list]

A capture suite is one whose fixture is the capture fixture, CaptureTest
(tests/e2e/capture_fixture.h), or a class made from it, directly or through
others (StandInTest, GameWindowTest, ...; "using NamingTest = CaptureTest;"
counts too). Those are the tests that start Glint and capture; a suite added
on that fixture is picked up without being named here. Value-parameterised
suites run under their instantiation's prefix ("Closings/BurstTest"), which
the filter allows. With --list, the suites one a line instead.
"""
import glob
import os
import re
import sys

ROOT = "CaptureTest"
# class X : public A, public ::testing::WithParamInterface<B> {
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*(?:::)?(\w+)\s*;")
TEST = re.compile(r"\b(?:TEST_F|TEST_P)\s*\(\s*(\w+)\s*,")
BASE = re.compile(r"(?:(?:public|protected|private|virtual)\s+)*(?:::)?((?:\w+::)*\w+)")


def capture_suites(tests_dir):
    parents = {}  # class -> the classes it is made from
    suites = set()
    for path in sorted(glob.glob(os.path.join(tests_dir, "*.cpp")) +
                       glob.glob(os.path.join(tests_dir, "*.h"))):
        with open(path, encoding="utf-8") as source:
            text = source.read()
        for name, bases in CLASS.findall(text):
            for base in bases.split(","):
                match = BASE.match(base.strip())
                if match:
                    parents.setdefault(name, set()).add(match.group(1).split("::")[-1])
        for name, base in ALIAS.findall(text):
            parents.setdefault(name, set()).add(base)
        suites.update(TEST.findall(text))

    def on_capture_fixture(name, seen=()):
        if name == ROOT:
            return True
        return any(on_capture_fixture(parent, seen + (name,))
                   for parent in parents.get(name, ()) if parent not in seen)

    return sorted(suite for suite in suites if on_capture_fixture(suite))


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--list"):
        print(__doc__, file=sys.stderr)
        return 2
    suites = capture_suites(argv[1])
    if not suites:
        print("capture_suites: no suite on %s in %s" % (ROOT, argv[1]), file=sys.stderr)
        return 1
    if len(argv) == 3:
        print("\n".join(suites))
    else:
        print(":".join("%s.*:*/%s.*" % (suite, suite) for suite in suites))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
