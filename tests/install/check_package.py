"""Checks the release in dist/ from the outside and unpacks its zip for the
Win32 tests: the file names carry resources/version.h's version, SHA256SUMS
matches, the zip holds one folder with exactly the program scripts/package
built, a CRLF README.txt and the licence, dated from the commit; the program
carries the platform's protections in its header and code and imports only
system DLLs; and scripts/package signs the release with a certificate made
here for the purpose. Writes its results as a GoogleTest report.

    check_package.py ROOT REPORT.xml UNPACK_DIR
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

import pe_image

ROOT, REPORT, UNPACK = sys.argv[1:4]
DIST = os.path.join(ROOT, "dist")
BUILT_EXE = os.path.join(ROOT, "build/package/build/bin/Glint.exe")
TESTED_EXE = os.path.join(ROOT, "build/win32/bin/Glint.exe")


class Skip(Exception):
    pass


def read(path):
    with open(path, "rb") as f:
        return f.read()


def version():
    numbers = {}
    with open(os.path.join(ROOT, "resources/version.h")) as header:
        for line in header:
            m = re.match(r"#define GLINT_VERSION_(MAJOR|MINOR|REVISION) (\d+)$", line.strip())
            if m:
                numbers[m.group(1)] = m.group(2)
    return "%s.%s.%s" % (numbers["MAJOR"], numbers["MINOR"], numbers["REVISION"])


VERSION = version()
ZIP = "Glint-%s-win32.zip" % VERSION
FOLDER = "Glint-%s/" % VERSION
ZIP_ENTRIES = [FOLDER + name for name in ("Glint.exe", "README.txt", "LICENSE.txt")]
SETUP = "Glint-%s-setup.exe" % VERSION


def git(*args):
    return subprocess.run(["git", "-C", ROOT] + list(args), check=True, capture_output=True,
                          text=True).stdout.strip()


def files_are_named_with_the_version():
    found = sorted(os.listdir(DIST))
    assert found == sorted([ZIP, SETUP, "SHA256SUMS"]), "dist/ holds %s" % found


def sha256sums_match_the_files():
    listed = {}
    with open(os.path.join(DIST, "SHA256SUMS")) as sums:
        for line in sums:
            m = re.fullmatch(r"([0-9a-f]{64}) [ *](\S+)\n", line)
            assert m, "not a sha256sum line: %r" % line
            listed[m.group(2)] = m.group(1)
    assert sorted(listed) == sorted([ZIP, SETUP]), "SHA256SUMS lists %s" % sorted(listed)
    for name, digest in listed.items():
        actual = hashlib.sha256(read(os.path.join(DIST, name))).hexdigest()
        assert actual == digest, "%s has SHA-256 %s, SHA256SUMS says %s" % (name, actual, digest)


def pe_header(data):
    """Machine, time stamp and subsystem of a PE file."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0", "not a PE file"
    machine, _, stamp = struct.unpack_from("<HHI", data, offset + 4)
    subsystem = struct.unpack_from("<H", data, offset + 24 + 68)[0]
    return machine, stamp, subsystem


def zip_holds_one_folder_with_the_built_program_readme_and_licence():
    with zipfile.ZipFile(os.path.join(DIST, ZIP)) as archive:
        entries = archive.infolist()
        assert [e.filename for e in entries] == ZIP_ENTRIES, \
            "the zip holds %s" % [e.filename for e in entries]
        program = archive.read(FOLDER + "Glint.exe")
        licence = archive.read(FOLDER + "LICENSE.txt")
        assert archive.testzip() is None, "a damaged entry"
    assert program == read(BUILT_EXE), "the zip's Glint.exe is not the one scripts/package built"
    machine, stamp, subsystem = pe_header(program)
    assert (machine, subsystem) == (0x14C, 2), \
        "not a 32-bit Windows GUI program: machine %#x, subsystem %d" % (machine, subsystem)
    assert stamp == 0, "Glint.exe carries a link time stamp, %#x" % stamp
    assert licence == read(os.path.join(ROOT, "LICENSE.txt")).replace(b"\n", b"\r\n"), \
        "the zip's LICENSE.txt is not the repository's, with CRLF line ends"
    assert licence.startswith(b"MIT License\r\n") and \
        b"Copyright (c) 2026 The Bramblegate Screenshot Utility authors\r\n" in licence, \
        "LICENSE.txt is not the MIT licence of the program's authors"
    # Dated from the commit, in the zip format's two-second steps.
    commit_time = int(git("log", "-1", "--format=%ct", "HEAD"))
    expected = time.gmtime(commit_time - commit_time % 2)[:6]
    for entry in entries:
        assert entry.date_time == expected, \
            "%s is dated %s, the commit %s" % (entry.filename, entry.date_time, expected)


def readme_is_crlf_text_with_the_version():
    with zipfile.ZipFile(os.path.join(DIST, ZIP)) as archive:
        text = archive.read(FOLDER + "README.txt")
    assert text.count(b"\n") == text.count(b"\r\n") > 0, "README.txt has lines not ended by CRLF"
    assert text.endswith(b"\r\n"), "README.txt's last line has no line end"
    text.decode("ascii")  # Notepad's code page or not, ASCII reads the same
    assert b"@" not in text, "a placeholder left in README.txt"
    assert ("Glint-%s-setup.exe" % VERSION).encode() in text, "README.txt names another version"


def program_is_the_one_the_tests_ran():
    if git("status", "--porcelain", "--untracked-files=no"):
        raise Skip("the working tree differs from the commit the package is built from")
    assert read(TESTED_EXE) == read(BUILT_EXE), \
        "the package's Glint.exe differs from build/win32's: two builds of one commit differ"


def released_program():
    """The zip's Glint.exe, written out for the disassembler."""
    path = os.path.join(ROOT, "build/package/released-Glint.exe")
    with zipfile.ZipFile(os.path.join(DIST, ZIP)) as archive:
        data = archive.read(FOLDER + "Glint.exe")
    with open(path, "wb") as f:
        f.write(data)
    return path, data


def program_carries_the_protection_flags():
    _, data = released_program()
    flags = pe_image.dll_characteristics(data)
    missing = [name for bit, name in pe_image.FLAG_NAMES.items() if not flags & bit]
    assert not missing, "DllCharacteristics %#06x lacks %s" % (flags, ", ".join(missing))
    # A relocatable image needs its relocations, or the loader cannot move it.
    _, relocations = pe_image.data_directory(data, pe_image.BASE_RELOCATION_DIRECTORY)
    assert relocations > 0, "DYNAMIC_BASE without relocations: the image cannot move"


def program_imports_only_system_dlls():
    path, _ = released_program()
    dlls = sorted(name.lower() for name in pe_image.imported_dlls(path))
    assert dlls == ["advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"], \
        "Glint.exe imports %s" % dlls


def program_registers_no_seh_handler():
    # The compiler's exceptions are table-driven (DWARF): nothing should link
    # a frame into fs:0, and the header says so to the system.
    path, data = released_program()
    found = pe_image.seh_registrations(pe_image.instructions(path))
    assert not found, "marked NO_SEH, yet code links SEH frames: " + \
        "; ".join("%#x %s" % place for place in found[:10])
    assert pe_image.dll_characteristics(data) & pe_image.NO_SEH, "not marked NO_SEH"


def program_checks_its_stack_canaries():
    path, _ = released_program()
    pairs = pe_image.canary_checks(pe_image.instructions(path))
    assert pairs, "no function checks a stack canary: built without the stack protector"
    (guard, handler), count = pairs.most_common(1)[0]
    # -fstack-protector-strong guards every frame with an array or an
    # address taken: hundreds of the program's and its libraries' functions.
    assert count >= 100, "only %d functions check the canary at %#x" % (count, guard)
    assert len(pairs) == 1, "canary checks against several guards: %s" % dict(pairs)


def release_is_signed_when_a_certificate_is_given():
    with tempfile.TemporaryDirectory(prefix="glint-signing-") as temp:
        def throwaway_certificate(name):
            key, cert, pfx = (os.path.join(temp, name + ext) for ext in (".key", ".pem", ".pfx"))
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                            "-keyout", key, "-out", cert, "-days", "2", "-subj",
                            "/CN=Glint test signer %s" % name,
                            "-addext", "extendedKeyUsage=codeSigning"],
                           check=True, capture_output=True)
            subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert,
                            "-out", pfx, "-passout", "pass:throwaway " + name],
                           check=True, capture_output=True)
            return cert, pfx

        cert, pfx = throwaway_certificate("signer")
        stranger, _ = throwaway_certificate("stranger")
        dist, work = os.path.join(temp, "dist"), os.path.join(temp, "work")
        env = dict(os.environ, GLINT_SIGN_PFX=pfx, GLINT_SIGN_PASSWORD="throwaway signer")
        env.pop("GLINT_SIGN_TIMESTAMP", None)  # no network here
        run = subprocess.run([os.path.join(ROOT, "scripts/package"), dist, work], env=env,
                             capture_output=True, text=True)
        assert run.returncode == 0, "scripts/package FAILED signing:\n" + run.stdout + run.stderr
        assert "signed" in run.stdout and "unsigned" not in run.stdout, run.stdout

        exe = os.path.join(temp, "Glint.exe")
        with zipfile.ZipFile(os.path.join(dist, ZIP)) as archive, open(exe, "wb") as f:
            f.write(archive.read(FOLDER + "Glint.exe"))

        def verify(path, ca):
            return subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path],
                                  capture_output=True, text=True)
        for path in (exe, os.path.join(work, "stage/Uninstall.exe"), os.path.join(dist, SETUP)):
            checked = verify(path, cert)
            assert checked.returncode == 0 and "Signature verification: ok" in checked.stdout, \
                "%s: %s" % (os.path.basename(path), checked.stdout + checked.stderr)
        assert verify(exe, stranger).returncode != 0, \
            "the signature verified against a certificate that did not make it"

        # Reproducible up to the signature: without it, the unsigned build's bytes.
        bare = os.path.join(temp, "bare.exe")
        subprocess.run(["osslsigncode", "remove-signature", "-in", exe, "-out", bare],
                       check=True, capture_output=True)
        assert read(bare) == read(BUILT_EXE), \
            "the signed Glint.exe without its signature differs from the unsigned build"


CASES = [files_are_named_with_the_version, sha256sums_match_the_files,
         zip_holds_one_folder_with_the_built_program_readme_and_licence,
         readme_is_crlf_text_with_the_version, program_is_the_one_the_tests_ran,
         program_carries_the_protection_flags, program_imports_only_system_dlls,
         program_registers_no_seh_handler, program_checks_its_stack_canaries,
         release_is_signed_when_a_certificate_is_given]


def camel(name):
    return "".join(word.capitalize() for word in name.split("_"))


def main():
    suite = ET.Element("testsuite", name="Package")
    failed = 0
    for case in CASES:
        element = ET.SubElement(suite, "testcase", name=camel(case.__name__), classname="Package")
        try:
            case()
            element.set("result", "completed")
        except Skip as reason:
            element.set("result", "skipped")
            ET.SubElement(element, "skipped", message=str(reason))
            print("SKIPPED Package.%s: %s" % (camel(case.__name__), reason))
        except Exception as problem:  # an assertion, or a file that is not there
            failed += 1
            ET.SubElement(element, "failure", message="%s: %s" % (type(problem).__name__, problem))
            print("FAILED Package.%s: %s" % (camel(case.__name__), problem), file=sys.stderr)
    suite.set("tests", str(len(CASES)))
    suite.set("failures", str(failed))
    root = ET.Element("testsuites", tests=str(len(CASES)), failures=str(failed))
    root.append(suite)
    ET.ElementTree(root).write(REPORT, encoding="UTF-8", xml_declaration=True)

    os.makedirs(UNPACK, exist_ok=True)
    with zipfile.ZipFile(os.path.join(DIST, ZIP)) as archive:
        archive.extractall(UNPACK)
    print("package checks: %d passed, %d failed" % (len(CASES) - failed, failed))


if __name__ == "__main__":
    main()
