#!/usr/bin/env python3
"""Reads GoogleTest XML reports and tells what they hold.

  gtest_report.py run REPORT LABEL
      One run: each failed test on stderr with the first line of its message,
      then "LABEL: P passed, F failed, S skipped". Exits non-zero when a test
      failed or none ran.
  gtest_report.py total REPORT_DIR EXTRA_FAILURES
      Every *.xml in REPORT_DIR: each failed test with its report's name, then
      "N passed, N failed", where the failures include EXTRA_FAILURES (builds
      or runs that left no report). Exits non-zero on any failure.

A report that cannot be read (a test program cut short while writing it)
counts as one failure. A test counts as passed when it ran to the end without a failure; one that
was skipped (GTEST_SKIP, or a result other than "completed") counts as
neither passed nor failed.
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET


def outcomes(path):
    """(case, "passed" | "failed" | "skipped", first failure or None) for each test."""
    for case in ET.parse(path).getroot().iter("testcase"):
        failures = case.findall("failure") + case.findall("error")
        if failures:
            yield case, "failed", failures[0]
        elif case.get("result", "completed") != "completed" or case.find("skipped") is not None:
            yield case, "skipped", None
        else:
            yield case, "passed", None


def name(case):
    return "%s.%s" % (case.get("classname"), case.get("name"))


def unreadable(path, error, stream):
    print("FAILED: the report %s cannot be read: %s" % (path, error), file=stream)


def one_run(path, label):
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    try:
        cases = list(outcomes(path))
    except (OSError, ET.ParseError) as error:
        unreadable(path, error, sys.stderr)
        return 1
    for case, outcome, failure in cases:
        counts[outcome] += 1
        if failure is not None:
            message = (failure.get("message") or "").splitlines()
            print("FAILED %s: %s" % (name(case), message[0] if message else ""), file=sys.stderr)
    print("%s: %d passed, %d failed, %d skipped"
          % (label, counts["passed"], counts["failed"], counts["skipped"]))
    return 0 if counts["failed"] == 0 and sum(counts.values()) > 0 else 1


def total(directory, extra_failures):
    passed = failed = 0
    for path in sorted(glob.glob(os.path.join(directory, "*.xml"))):
        try:
            cases = list(outcomes(path))
        except (OSError, ET.ParseError) as error:
            unreadable(path, error, sys.stdout)
            failed += 1
            continue
        for case, outcome, _ in cases:
            if outcome == "failed":
                failed += 1
                print("FAILED:", os.path.basename(path), name(case))
            elif outcome == "passed":
                passed += 1
    failed += extra_failures
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "run":
        return one_run(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "total":
        return total(argv[2], int(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
