#!/usr/bin/env python3
"""Writes the SVG icons of the image catalogue and tarvolin.qrc.

One style for all: a 16 x 16 design grid, flat fills, a dark 1-pixel outline on
half-pixel lines, and a small badge at the lower right for the action (new, edit,
delete, rollback, unlink, link). Run it from anywhere; it rewrites resources/icons/
and resources/tarvolin.qrc. The logo (resources/logo.svg) is kept as it is.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
ICONS = os.path.join(RES, "icons")

INK = "#2b3640"
WHITE = "#ffffff"
BLUE = "#3d85c6"
LIGHTBLUE = "#a9cdf0"
GREEN = "#3f9e4a"
RED = "#d83a34"
ORANGE = "#ef8a17"
YELLOW = "#f6c343"
PURPLE = "#7e57c2"
TEAL = "#1f8a9e"
GREY = "#8a99a6"
STROKE = f'stroke="{INK}" stroke-width="1" stroke-linejoin="round" stroke-linecap="round"'

NAMES = [
    "Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7",
    "File\\Open", "File\\Save",
    "Item10", "Item11", "Item12", "Item13", "Item14", "Item15", "Item16", "Item17", "Item18",
    "File\\Information", "File\\SaveAs", "ArrowDown", "ArrowUp",
    "Pattern\\Pattern", "Pattern\\PatternNew", "Pattern\\PatternEdit", "Pattern\\PatternDelete",
    "Pattern\\PatternRollback", "Pattern\\PatternDup",
    "Variable\\Variable", "Variable\\VariableNew", "Variable\\VariableEdit", "Variable\\VariableDelete",
    "Variable\\VariableRollback", "Variable\\VariableUnLink",
    "Partial\\Partial", "Partial\\PartialNew", "Partial\\PartialEdit", "Partial\\PartialDelete",
    "Partial\\PartialRollback",
    "TarvolinIcon",
    "Item\\ItemNew", "Item\\ItemEdit", "Item\\ItemDelete", "Item\\ItemUnlink",
    "LinkedVariable",
]

# Icons of commands added after the catalogue's indexes were fixed: drawn alike, named alike,
# but outside the indexes (TImageCatalogue::ExtraIcon).
EXTRA_NAMES = ["Edit\\Undo", "Edit\\Redo"]


def svg(body, title):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">\n'
            f'<title>{title}</title>\n{body}</svg>\n')


# ---- base pictures -------------------------------------------------------

def pattern(dx=0.0, dy=0.0):
    # A card holding a row of three parts: a pattern is a sequence of parts.
    return (f'<g transform="translate({dx} {dy})">'
            f'<rect x="1.5" y="3.5" width="13" height="9" rx="1.5" fill="{WHITE}" {STROKE}/>'
            f'<rect x="3" y="6" width="3" height="4" rx="0.5" fill="{BLUE}"/>'
            f'<rect x="6.5" y="6" width="3" height="4" rx="0.5" fill="{GREEN}"/>'
            f'<rect x="10" y="6" width="3" height="4" rx="0.5" fill="{ORANGE}"/>'
            '</g>')


def variable():
    # An orange box holding braces around a value: a named value.
    return (f'<rect x="1.5" y="2.5" width="13" height="11" rx="2" fill="{ORANGE}" {STROKE}/>'
            f'<path d="M6 4.8 C4.6 4.8 5.2 7.4 3.9 8 C5.2 8.6 4.6 11.2 6 11.2 M10 4.8 C11.4 4.8 10.8 7.4 12.1 8 C10.8 8.6 11.4 11.2 10 11.2" '
            f'stroke="{WHITE}" stroke-width="1.4" stroke-linecap="round" fill="none"/>'
            f'<circle cx="8" cy="8" r="1.1" fill="{WHITE}"/>')


def partial():
    # One part: a green block with a tab on its right, like a puzzle piece.
    return (f'<circle cx="12.5" cy="8" r="2" fill="{GREEN}" {STROKE}/>'
            f'<rect x="1.5" y="3.5" width="11" height="9" rx="1.5" fill="{GREEN}" {STROKE}/>'
            f'<circle cx="12.5" cy="8" r="1.5" fill="{GREEN}"/>'
            f'<rect x="3.5" y="5.5" width="4" height="1.5" rx="0.5" fill="{WHITE}" opacity="0.85"/>')


def folder_open():
    return (f'<path d="M1.5 3.5 h4 l1.5 1.5 h6.5 v2" fill="{YELLOW}" {STROKE}/>'
            f'<path d="M1.5 3.5 v9 h11 v-7.5 h-6.5 l-1.5 -1.5 z" fill="#e0a82e" {STROKE}/>'
            f'<path d="M1.5 12.5 l2.5 -6 h11 l-2.5 6 z" fill="{YELLOW}" {STROKE}/>')


def floppy():
    return (f'<path d="M1.5 1.5 h11 l2 2 v11 h-13 z" fill="{BLUE}" {STROKE}/>'
            f'<rect x="4" y="1.5" width="7" height="4.5" fill="{WHITE}" stroke="{INK}" stroke-width="1"/>'
            f'<rect x="8.5" y="2.5" width="1.5" height="2.5" fill="{INK}"/>'
            f'<rect x="3.5" y="9" width="9" height="5.5" rx="0.5" fill="{LIGHTBLUE}" stroke="{INK}" stroke-width="1"/>')


def information():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" {STROKE}/>'
            f'<circle cx="8" cy="4.8" r="1.2" fill="{WHITE}"/>'
            f'<path d="M8 7.2 V12" stroke="{WHITE}" stroke-width="2.2" stroke-linecap="round"/>')


def arrow(up):
    d = "M8 1.5 L14 8 H10.5 V14.5 H5.5 V8 H2 Z" if up else "M8 14.5 L14 8 H10.5 V1.5 H5.5 V8 H2 Z"
    return f'<path d="{d}" fill="{GREEN}" {STROKE}/>'


def tarvolin():
    # A teal tile, a white page whose middle line was renamed (orange), and a drop arrow.
    return (f'<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="{TEAL}" stroke="#145d6b" stroke-width="1"/>'
            f'<path d="M3.5 2.5 h6 l3 3 v8 h-9 z" fill="{WHITE}" stroke="#145d6b" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M9.5 2.5 v3 h3" fill="#d6e8ec" stroke="#145d6b" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M5 7.5 h4" stroke="{GREY}" stroke-width="1.2" stroke-linecap="round"/>'
            f'<path d="M5 9.8 h6" stroke="{ORANGE}" stroke-width="1.8" stroke-linecap="round"/>'
            f'<path d="M5 12 h5" stroke="{GREY}" stroke-width="1.2" stroke-linecap="round"/>')


# Seven-segment digits for the generic entries Item1 .. Item18.
SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def digit(ch, x, y, w=3.2, h=7.0):
    pts = {
        "a": (x, y, x + w, y), "b": (x + w, y, x + w, y + h / 2), "c": (x + w, y + h / 2, x + w, y + h),
        "d": (x, y + h, x + w, y + h), "e": (x, y + h / 2, x, y + h), "f": (x, y, x, y + h / 2),
        "g": (x, y + h / 2, x + w, y + h / 2),
    }
    return "".join(f"M{pts[s][0]:.2f} {pts[s][1]:.2f} L{pts[s][2]:.2f} {pts[s][3]:.2f} " for s in SEGMENTS[ch])


def numbered(n):
    # A purple tile with the entry's number; "1" takes no more room than its one stroke.
    text = str(n)
    w = 3.2 if len(text) == 1 else 2.8
    gap = 1.8
    widths = [0 if ch == "1" else w for ch in text]
    total = sum(widths) + gap * (len(text) - 1)
    x = 8 - total / 2
    d = ""
    for ch, width in zip(text, widths):
        if ch == "1":
            d += f"M{x:.2f} 4.5 L{x:.2f} 11.5 "
        else:
            d += digit(ch, x, 4.5, width)
        x += width + gap
    return (f'<rect x="1.5" y="1.5" width="13" height="13" rx="3" fill="{PURPLE}" {STROKE}/>'
            f'<path d="{d}" stroke="{WHITE}" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" fill="none"/>')


# ---- action badges (drawn in a 16 grid, placed scaled at the lower right) ----

def glyph_new():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{GREEN}" {STROKE}/>'
            f'<path d="M8 4.5 V11.5 M4.5 8 H11.5" stroke="{WHITE}" stroke-width="2.4" stroke-linecap="round"/>')


def glyph_delete():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{RED}" {STROKE}/>'
            f'<path d="M5.3 5.3 L10.7 10.7 M10.7 5.3 L5.3 10.7" stroke="{WHITE}" stroke-width="2.4" stroke-linecap="round"/>')


def glyph_edit():
    # A pencil from lower left to upper right.
    return (f'<path d="M2 14 L3 10.5 L11 2.5 L13.5 5 L5.5 13 Z" fill="{YELLOW}" {STROKE}/>'
            f'<path d="M11 2.5 L13.5 5 L14.3 4.2 a1.2 1.2 0 0 0 0 -1.7 L13.5 1.7 a1.2 1.2 0 0 0 -1.7 0 Z" fill="#f28b9b" {STROKE}/>'
            f'<path d="M2 14 L2.6 11.9 L4.1 13.4 Z" fill="{INK}"/>')


def glyph_rollback():
    # A round undo arrow.
    return (f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" {STROKE}/>'
            f'<path d="M5.2 6.3 A3.6 3.6 0 1 1 5 10.2" stroke="{WHITE}" stroke-width="1.8" fill="none" stroke-linecap="round"/>'
            f'<path d="M3.4 4.2 L6.9 4.6 L5.2 7.6 Z" fill="{WHITE}" stroke="{WHITE}" stroke-width="0.6" stroke-linejoin="round"/>')


def chain(broken):
    # Two links on a diagonal; broken: pulled apart with a red spark.
    if broken:
        return (f'<rect x="0.8" y="5.5" width="7" height="4.6" rx="2.3" transform="rotate(-45 4.3 7.8)" fill="none" stroke="{INK}" stroke-width="3.4"/>'
                f'<rect x="0.8" y="5.5" width="7" height="4.6" rx="2.3" transform="rotate(-45 4.3 7.8)" fill="none" stroke="{GREY}" stroke-width="1.6"/>'
                f'<rect x="8.2" y="5.9" width="7" height="4.6" rx="2.3" transform="rotate(-45 11.7 8.2)" fill="none" stroke="{INK}" stroke-width="3.4"/>'
                f'<rect x="8.2" y="5.9" width="7" height="4.6" rx="2.3" transform="rotate(-45 11.7 8.2)" fill="none" stroke="{GREY}" stroke-width="1.6"/>'
                f'<path d="M8.5 13.5 L9.3 11.6 M11.3 14.4 L10.9 12.5 M13.4 12.9 L11.8 11.6" stroke="{RED}" stroke-width="1.2" stroke-linecap="round"/>')
    return (f'<rect x="1.6" y="5.8" width="7.4" height="4.6" rx="2.3" transform="rotate(-45 5.3 8.1)" fill="none" stroke="{INK}" stroke-width="3.4"/>'
            f'<rect x="7" y="5.6" width="7.4" height="4.6" rx="2.3" transform="rotate(-45 10.7 7.9)" fill="none" stroke="{INK}" stroke-width="3.4"/>'
            f'<rect x="1.6" y="5.8" width="7.4" height="4.6" rx="2.3" transform="rotate(-45 5.3 8.1)" fill="none" stroke="{LIGHTBLUE}" stroke-width="1.6"/>'
            f'<rect x="7" y="5.6" width="7.4" height="4.6" rx="2.3" transform="rotate(-45 10.7 7.9)" fill="none" stroke="{LIGHTBLUE}" stroke-width="1.6"/>')


BADGES = {
    "New": glyph_new, "Edit": glyph_edit, "Delete": glyph_delete,
    "Rollback": glyph_rollback, "UnLink": lambda: chain(True), "Unlink": lambda: chain(True),
    "Link": lambda: chain(False),
}


def badge(kind):
    # The badge takes the lower-right 9 x 9 pixels, with a white halo to part it from the base.
    return (f'<g transform="translate(7 7) scale(0.5625)">'
            f'<circle cx="8" cy="8" r="7.6" fill="{WHITE}" opacity="0.9"/>{BADGES[kind]()}</g>')


def with_badge(base, kind):
    return base + badge(kind)


def pattern_dup():
    return pattern(-1, -2) + f'<g>{pattern(1, 1.5)}</g>'


def redo():
    # The undo arrow, mirrored: it turns the other way.
    return f'<g transform="translate(16 0) scale(-1 1)">{glyph_rollback()}</g>'


def picture(name):
    if name.startswith("Item") and name[4:].isdigit():
        return numbered(int(name[4:]))
    table = {
        "File\\Open": folder_open,
        "File\\Save": floppy,
        "File\\Information": information,
        "File\\SaveAs": lambda: with_badge(floppy(), "Edit"),
        "ArrowDown": lambda: arrow(False),
        "ArrowUp": lambda: arrow(True),
        "Pattern\\PatternDup": pattern_dup,
        "TarvolinIcon": tarvolin,
        "Item\\ItemNew": glyph_new,
        "Item\\ItemEdit": glyph_edit,
        "Item\\ItemDelete": glyph_delete,
        "Item\\ItemUnlink": lambda: chain(True),
        "LinkedVariable": lambda: with_badge(variable(), "Link"),
        "Edit\\Undo": glyph_rollback,
        "Edit\\Redo": redo,
    }
    if name in table:
        return table[name]()
    folder, _, leaf = name.partition("\\")
    bases = {"Pattern": pattern, "Variable": variable, "Partial": partial}
    base = bases[folder]()
    action = leaf[len(folder):]
    return with_badge(base, action) if action else base


def main():
    entries = []
    for name in NAMES + EXTRA_NAMES:
        relative = "icons/" + name.replace("\\", "/") + ".svg"
        path = os.path.join(RES, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(svg(picture(name), name.replace("\\", "/")))
        entries.append(relative)
    with open(os.path.join(RES, "tarvolin.qrc"), "w", encoding="utf-8") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/tarvolin">\n')
        for relative in entries:
            qrc.write(f"    <file>{relative}</file>\n")
        qrc.write("    <file>logo.svg</file>\n</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
