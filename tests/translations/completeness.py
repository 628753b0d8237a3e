#!/usr/bin/env python3
"""Every shipped language is complete and in step with the code.

For each .ts file: lupdate brings the code's texts into a copy, exactly as the update_translations target
would; the copy must hold the same texts as the file in the repository (a text added, changed or dropped
in the code and not brought into the translations fails here), and lrelease must find every one of them
finished. Each translation keeps its source's placeholders, its access key and its leading and trailing
blanks (the message boxes and the spoken results are built with them).

Usage: completeness.py --lupdate PATH --lrelease PATH --include DIR --sources "a;b;..." --options "x;y"
                       TS_FILE...
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(ts):
    """(context, source) -> (translated forms, unfinished) of every message of a .ts file: one form, or one
    a plural form for a count."""
    found = {}
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if message.get("numerus") == "yes":
                forms = [form.text or "" for form in translation.iter("numerusform")]
            else:
                forms = [translation.text or ""]
            found[(name, message.findtext("source"))] = (forms, translation.get("type") == "unfinished")
    return found


def access_keys(text):
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def blanks(text):
    return len(text) - len(text.lstrip(" ")), len(text) - len(text.rstrip(" "))


def check(ts, tools, work):
    problems = []
    copy = os.path.join(work, os.path.basename(ts))
    shutil.copy(ts, copy)
    subprocess.run([tools.lupdate, "-I", tools.include, *tools.options.split(";"), *tools.sources.split(";"),
                    "-ts", copy], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    kept, current = messages(ts), messages(copy)
    for key in sorted(set(current) - set(kept)):
        problems.append(f"not in the translations yet: {key[0]}: {key[1]!r} (run the update_translations target)")
    for key in sorted(set(kept) - set(current)):
        problems.append(f"no longer in the code: {key[0]}: {key[1]!r} (run the update_translations target)")
    released = subprocess.run([tools.lrelease, copy, "-qm", os.path.join(work, "out.qm")],
                              capture_output=True, text=True, check=True).stdout
    counts = re.search(r"Generated (\d+) translation\(s\) \((\d+) finished and (\d+) unfinished\)", released)
    if not counts or counts.group(3) != "0" or "Ignored" in released:
        problems.append("lrelease: " + " ".join(released.split()))
    for (context, source), (forms, unfinished) in sorted(current.items()):
        if unfinished:
            continue
        for translation in forms:
            where = f"{context}: {source!r} -> {translation!r}"
            if sorted(re.findall(r"%[\dn]", source)) != sorted(re.findall(r"%[\dn]", translation)):
                problems.append(f"placeholders differ: {where}")
            if access_keys(source) != access_keys(translation):
                problems.append(f"access keys differ: {where}")
            if blanks(source) != blanks(translation):
                problems.append(f"leading or trailing blanks differ: {where}")
    return counts.group(2) if counts else "?", problems


def main():
    parser = argparse.ArgumentParser()
    for option in ("--lupdate", "--lrelease", "--include", "--sources", "--options"):
        parser.add_argument(option, required=True)
    parser.add_argument("ts", nargs="+")
    tools = parser.parse_args()
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for ts in tools.ts:
            finished, problems = check(ts, tools, work)
            print(f"{os.path.basename(ts)}: {finished} finished, {len(problems)} problem(s)")
            for problem in problems:
                print("  " + problem)
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
