#!/usr/bin/env bash
# scripts/check-links.sh on pages made for it: the links that lead where they say pass, each
# broken one is named by its page and line, and nothing else is.
#
#   check_links.sh CHECK_LINKS_SH
set -uo pipefail
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/tree/docs/sub"
: >"$folder/tree/docs/pic.png"
: >"$folder/outside.md"
tree=$folder/tree

cat >"$tree/docs/b.md" <<'PAGE'
# Page b

## 日本語の見出し

## The rename journal's cost

## `tarvolin-cli undo`: exit codes

## Notes

## Notes

## A – B (c/d)

Setext title
============

```sh
# not a heading
```
PAGE

cat >"$tree/docs/good.md" <<'PAGE'
# Good

[Japanese](b.md#日本語の見出し), [apostrophe](b.md#the-rename-journals-cost),
[code](b.md#tarvolin-cli-undo-exit-codes), [repeated](b.md#notes) and [again](b.md#notes-1),
[dash](b.md#a--b-cd), [setext](b.md#setext-title), [here](#good), [folder](sub/),
![picture](pic.png), [title](b.md "Page b"), [angle](<b.md>), [web](https://example.invalid/x),
[mail](mailto:someone@example.invalid), [escaped](b.md#%E6%97%A5%E6%9C%AC%E8%AA%9E%E3%81%AE%E8%A6%8B%E5%87%BA%E3%81%97)
and [`code` in the text](b.md).

Not links: `[x](missing.md)` and ``[y](missing.md)``.

```text
[z](missing.md)
```
PAGE

cat >"$tree/docs/bad.md" <<'PAGE'
# Bad

[file](missing.md)
![picture](missing.png)
[anchor](b.md#no-such-heading)
[own](#missing)
[case](b.md#The-rename-journals-cost)
[outside](../../outside.md)
[code block heading](b.md#not-a-heading)

[ref]: gone.md
PAGE

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

output=$(bash "$check" --root "$tree" "$tree/docs/good.md" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "good links: exit $status, expected 0: $output"

output=$(cd "$tree" && bash "$check" --root "$tree" docs/bad.md 2>/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "broken links: exit $status, expected 1"
expected="docs/bad.md:3: missing.md: no such file
docs/bad.md:4: missing.png: no such file
docs/bad.md:5: b.md#no-such-heading: no heading \"#no-such-heading\" in docs/b.md
docs/bad.md:6: #missing: no heading \"#missing\" in docs/bad.md
docs/bad.md:7: b.md#The-rename-journals-cost: no heading \"#The-rename-journals-cost\" in docs/b.md
docs/bad.md:8: ../../outside.md: leads out of the tree
docs/bad.md:9: b.md#not-a-heading: no heading \"#not-a-heading\" in docs/b.md
docs/bad.md:11: gone.md: no such file"
[ "$output" = "$expected" ] || fail "broken links named:
$output
expected:
$expected"

[ "$failures" -eq 0 ] && echo "check-links: every case as expected"
[ "$failures" -eq 0 ]
