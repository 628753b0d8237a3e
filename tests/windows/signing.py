#!/usr/bin/env python3
"""The release's Authenticode signatures, made with a throwaway certificate and key of this test's own
(openssl): the program file signed by packaging/sign-pe.sh, then the installer made from the game's folder
holding it, with the build's script and the test's signing command, which signs the uninstaller before the
installer takes it in and the installer once made. Each of the three passes `osslsigncode verify` against
that certificate, and fails it once one byte of it is changed. A time-stamp server that cannot be reached
leaves the file signed without a stamp, and says so.

Usage: signing.py --stage DIR --script gallopix.nsi --lists installer-files.cmake --cmake CMAKE
                  --makensis MAKENSIS --sign-pe sign-pe.sh --keep DIR
Exit status: 0 passed, 1 failed, 77 skipped (no osslsigncode or openssl here, and CI unset).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

EPOCH = "1797379200"
failures = []


def expect(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


def verify(certificate, path):
    done = run(["osslsigncode", "verify", "-CAfile", certificate, "-in", path])
    return done.returncode == 0 and "Signature verification: ok" in done.stdout, done.stdout + done.stderr


def changed_copy(path, work):
    """A copy of path with one byte of its code changed (the middle of the file, well inside what is signed)."""
    copy = os.path.join(work, "changed-" + os.path.basename(path))
    shutil.copyfile(path, copy)
    with open(copy, "r+b") as f:
        f.seek(os.path.getsize(copy) // 2)
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 0x01]))
    return copy


def main():
    parser = argparse.ArgumentParser()
    for option in ("--stage", "--script", "--lists", "--cmake", "--makensis", "--sign-pe", "--keep"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    missing = [tool for tool in ("osslsigncode", "openssl") if not shutil.which(tool)]
    if missing:
        print(f"missing: {' '.join(missing)}")
        return 1 if os.environ.get("CI") else 77

    shutil.rmtree(args.keep, ignore_errors=True)
    os.makedirs(args.keep)
    work = tempfile.mkdtemp(prefix="gallopix-signing-")
    try:
        certificate, key = os.path.join(work, "certificate.pem"), os.path.join(work, "key.pem")
        done = run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                    certificate, "-days", "2", "-subj", "/CN=Gallopix throwaway test signer"])
        if done.returncode != 0:
            print(done.stderr)
            return 1
        # The test's signing command: sign-pe.sh with the throwaway key, keeping a copy of each file it signs
        # (the uninstaller exists only inside the installer once made).
        signed = os.path.join(work, "signed")
        os.makedirs(signed)
        command = os.path.join(work, "sign.sh")
        with open(command, "w") as f:
            f.write(f'#!/bin/sh\nset -e\nsh "{args.sign_pe}" "{certificate}" "{key}" "" {EPOCH} "$1"\n'
                    f'n=$(ls "{signed}" | wc -l)\ncp "$1" "{signed}/$n-$(basename "$1")"\n')
        os.chmod(command, 0o755)

        stage = os.path.join(work, "Gallopix")
        shutil.copytree(args.stage, stage)
        program = os.path.join(stage, "Gallopix.exe")
        expect(run([command, program]).returncode == 0, "the program file is signed")
        outfile = os.path.join(work, "signed-setup.exe")
        for step in ([args.cmake, f"-DSTAGE={stage}", f"-DOUT={work}", "-P", args.lists],
                     [args.makensis, "-V2", f"-DGALLOPIX_STAGE={stage}", f"-DGALLOPIX_FILES={work}",
                      f"-DGALLOPIX_OUTFILE={outfile}", f"-DGALLOPIX_SIGN_COMMAND={command}", args.script]):
            done = run(step)
            if done.returncode != 0:
                print((done.stdout + done.stderr)[-1500:])
                expect(False, f"{os.path.basename(step[0])} runs")
                return 1
        copies = sorted(os.listdir(signed), key=lambda n: int(n.split("-", 1)[0]))
        print("signed, in order:", ", ".join(copies))
        # The program file first, then the uninstaller (!uninstfinalize), then the installer (!finalize).
        expect(len(copies) == 3, "three files signed: the program file, the uninstaller and the installer")
        if len(copies) == 3:
            files = {"Gallopix.exe": program, "the uninstaller": os.path.join(signed, copies[1]),
                     "the installer": outfile}
            for what, path in files.items():
                good, said = verify(certificate, path)
                expect(good, f"{what}'s signature verifies against the test's certificate")
                if not good:
                    print(said[-800:])
                broken, said = verify(certificate, changed_copy(path, work))
                expect(not broken, f"{what} with one byte changed no longer verifies")
            shutil.copy(outfile, args.keep)

        # A time-stamp server that cannot be reached: signed all the same, and said.
        target = os.path.join(work, "stamped.exe")
        shutil.copyfile(args.stage + "/Gallopix.exe", target)
        done = run(["sh", args.sign_pe, certificate, key, "http://127.0.0.1:9/", EPOCH, target])
        expect(done.returncode == 0 and "cannot be reached" in done.stderr,
               "with a time-stamp server out of reach, the file is signed without a stamp, and that is said")
        expect(verify(certificate, target)[0], "that file's signature verifies")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
