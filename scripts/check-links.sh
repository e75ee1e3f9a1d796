#!/usr/bin/env bash
# Checks the links of the documents: every relative link and picture must lead to a file or
# folder of the tree, and every #anchor to a heading of its page, named as GitHub names it
# (lower case, spaces made '-', punctuation other than '-' and '_' dropped, letters of any
# script kept, a repeated heading numbered -1, -2 …). Links to the web are not fetched; links
# in code spans and code blocks are not links. Exits 1 and names each broken link.
#
#   check-links.sh                      the README, ARCHITECTURE.md, docs/*.md, fuzz/README.md
#   check-links.sh --root DIR FILE...   those files, each link kept within DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = --root ]; then
    root="$(cd "$2" && pwd)"
    shift 2
fi
if [ $# -eq 0 ]; then
    cd "$root"
    set -- README.md ARCHITECTURE.md docs/*.md fuzz/README.md
fi

exec python3 - "$root" "$@" <<'PYTHON'
import os
import re
import sys
import unicodedata
from urllib.parse import unquote

root = os.path.realpath(sys.argv[1])
files = sys.argv[2:]

FENCE = re.compile(r'^ {0,3}(`{3,}|~{3,})')
ATX = re.compile(r'^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$')
SETEXT = re.compile(r'^ {0,3}(=+|-+)[ \t]*$')
# The destination after "](": <in angle brackets> or up to a space or the closing parenthesis.
INLINE = re.compile(r'\]\(\s*(<[^>\n]*>|[^\s)]+)(?:\s+(?:"[^"]*"|\'[^\']*\'))?\s*\)')
REFERENCE = re.compile(r'^ {0,3}\[[^\]]+\]:\s*(<[^>\n]*>|\S+)')
HTML = re.compile(r'<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*"([^"]*)"', re.IGNORECASE)
CODE_SPAN = re.compile(r'(`+)(.+?)(?<!`)\1(?!`)')


def blank_code_spans(line):
    """The line with its code spans made spaces, so that nothing in them counts as a link."""
    return CODE_SPAN.sub(lambda m: ' ' * len(m.group(0)), line)


def lines_outside_code(text):
    """(line number, line) for each line outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split('\n'), 1):
        match = FENCE.match(line)
        if fence:
            if match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence) \
                    and line.strip() == match.group(1):
                fence = None
            continue
        if match:
            fence = match.group(1)
            continue
        yield number, line


def heading_text(markup):
    """A heading's text as GitHub renders it: links and pictures by their text, no markup."""
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', markup)
    text = re.sub(r'<[^>]+>', '', text)
    text = text.replace('`', '')
    return text.strip()


def slug(text):
    kept = []
    for char in text.lower():
        if char in '-_':
            kept.append(char)
        elif char == ' ':
            kept.append('-')
        elif unicodedata.category(char)[0] in 'LNM':
            kept.append(char)
    return ''.join(kept)


anchors_of = {}


def anchors(path):
    if path not in anchors_of:
        with open(path, encoding='utf-8') as page:
            text = page.read()
        found = set()
        seen = {}
        previous = ''
        for _, line in lines_outside_code(text):
            heading = None
            match = ATX.match(line)
            if match:
                heading = match.group(2) or ''
            elif SETEXT.match(line) and previous.strip() and not previous.lstrip().startswith(('|', '-', '*', '>', '#')):
                heading = previous
            previous = '' if match else line
            if heading is None:
                continue
            name = slug(heading_text(heading))
            count = seen.get(name, 0)
            seen[name] = count + 1
            found.add(name if count == 0 else f'{name}-{count}')
        anchors_of[path] = found
    return anchors_of[path]


def problem(page, target):
    """Why target, a link of page, is broken; None when it is not."""
    if target.startswith('<') and target.endswith('>'):
        target = target[1:-1]
    if re.match(r'^[A-Za-z][A-Za-z0-9+.-]*:', target) or target.startswith('//'):
        return None  # the web, mail: not fetched
    path_part, _, anchor = target.partition('#')
    path_part = unquote(path_part)
    anchor = unquote(anchor)
    if path_part:
        if path_part.startswith('/'):
            return 'a path from the root of the file system'
        resolved = os.path.realpath(os.path.join(os.path.dirname(page), path_part))
        if resolved != root and not resolved.startswith(root + os.sep):
            return 'leads out of the tree'
        if not os.path.exists(resolved):
            return 'no such file'
    else:
        resolved = os.path.realpath(page)
    if not anchor:
        return None
    if os.path.isdir(resolved):
        return 'an anchor on a folder'
    if not resolved.endswith('.md'):
        return None if re.fullmatch(r'L\d+(-L\d+)?', anchor) else 'an anchor on a file that has no headings'
    if anchor not in anchors(resolved):
        return f'no heading "#{anchor}" in {os.path.relpath(resolved, root)}'
    return None


broken = 0
checked = 0
for page in files:
    with open(page, encoding='utf-8') as source:
        text = source.read()
    for number, line in lines_outside_code(text):
        plain = blank_code_spans(line)
        targets = [m.group(1) for m in INLINE.finditer(plain)]
        targets += [m.group(1) for m in REFERENCE.finditer(plain)]
        targets += [m.group(1) for m in HTML.finditer(plain)]
        for target in targets:
            checked += 1
            reason = problem(page, target)
            if reason:
                broken += 1
                print(f'{page}:{number}: {target}: {reason}')

if broken:
    print(f'check-links: {broken} of {checked} links broken', file=sys.stderr)
    sys.exit(1)
print(f'check-links: {checked} links in {len(files)} files lead where they say')
PYTHON
