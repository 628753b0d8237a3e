#!/usr/bin/env python3
"""Writes the test pseudo-language en_XA from one of the game's .ts files (they all hold the same sources).

Every translation is its source made about 40% longer, with accented letters, between "[" and "]":
"Bet :" becomes "[Bét :]", "Number Player" "[Ñümbér Pláýér ñéçíö]". Placeholders (%1, %L2, %n) and access
keys ("&G" keeps its letter, "&&" stays "&&") are kept as they are, and blanks before and after the text stay
outside the brackets, so texts laid out with runs of blanks keep their layout. A text of blanks alone stays
as it is. The language is for tests only: it shows which texts escape the translation and where a longer
language would not fit.

    pseudo.py SOURCE.ts OUTPUT.ts
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

OPEN, CLOSE = "[", "]"
GROWTH = 0.4

ACCENTED = str.maketrans(
    "aAcCeEiInNoOuUyY",
    "áÁçÇéÉíÍñÑöÖüÜýÝ",
)
# Letters that make up the added length, in words of at most five letters on long texts.
FILLER = "ñéçíöüá"

# What stays exactly as written: placeholders, a doubled "&", an access key with its letter.
KEPT = re.compile(r"%L?\d+|%L?n|&&|&.", re.DOTALL)


def accented(text: str) -> str:
    out = []
    at = 0
    for kept in KEPT.finditer(text):
        out.append(text[at:kept.start()].translate(ACCENTED))
        out.append(kept.group())
        at = kept.end()
    out.append(text[at:].translate(ACCENTED))
    return "".join(out)


def filler(count: int, long_text: bool) -> str:
    letters = "".join(FILLER[i % len(FILLER)] for i in range(count))
    if not long_text or count <= 5:
        return letters
    # A long text may wrap: its added length comes as words, so a line can break between them.
    return " ".join(letters[i:i + 5] for i in range(0, count, 5))


def pseudo(source: str) -> str:
    core = source.strip(" \t\n")
    if not core:
        return source
    start = source.index(core)
    lead, trail = source[:start], source[start + len(core):]
    extra = math.ceil(len(core) * GROWTH)
    long_text = " " in core and len(core) > 20
    grown = accented(core)
    if extra:
        grown += (" " if long_text else "") + filler(extra, long_text)
    return lead + OPEN + grown + CLOSE + trail


def convert(tree: ET.ElementTree) -> None:
    root = tree.getroot()
    root.set("language", "en_XA")
    root.set("sourcelanguage", "en")
    for context in root.iter("context"):
        for message in list(context.iter("message")):
            translation = message.find("translation")
            source = message.findtext("source", default="")
            if translation is None:
                translation = ET.SubElement(message, "translation")
            if translation.get("type") in ("vanished", "obsolete"):
                context.remove(message)
                continue
            translation.attrib.pop("type", None)
            for child in list(translation):
                translation.remove(child)
            if message.get("numerus") == "yes":
                translation.text = None
                for _ in range(2):  # English's two forms: one, and more
                    ET.SubElement(translation, "numerusform").text = pseudo(source)
            else:
                translation.text = pseudo(source)


def main(argv: list[str]) -> int:
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    tree = ET.parse(argv[1])
    convert(tree)
    ET.indent(tree, space="    ")
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        out.write(ET.tostring(tree.getroot(), encoding="unicode"))
        out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
