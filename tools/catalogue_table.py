#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the translations of a message catalogue (po/es.po) as a C++ table,
for the browser build, which has no gettext: the page's messages in the
language of the page, from the same catalogue as the program's.

    catalogue_table.py CATALOGUE.po OUTPUT.hpp

Fuzzy and untranslated entries are left out; the table is sorted by the
English text, so a lookup can search it by halves.
"""

import ast
import re
import sys


def entries(text):
    for block in text.split("\n\n"):
        if re.search(r"^#,.*\bfuzzy\b", block, re.M):
            continue
        parts = dict(re.findall(r'^(msgid|msgstr) ((?:".*"\n?)+)', block + "\n", re.M))
        if "msgid" not in parts or "msgstr" not in parts:
            continue
        english, translated = ("".join(ast.literal_eval(line) for line in parts[key].split("\n")
                                       if line) for key in ("msgid", "msgstr"))
        if english and translated:
            yield english, translated


def literal(text):
    out = []
    for character in text:
        if character in '\\"':
            out.append("\\" + character)
        elif character == "\n":
            out.append("\\n")
        elif ord(character) < 0x20 or ord(character) == 0x7F:
            out.append("\\%03o" % ord(character))
        else:
            out.append(character)
    return '"' + "".join(out) + '"'


def main():
    catalogue, output = sys.argv[1:3]
    with open(catalogue, encoding="utf-8") as file:
        table = sorted(dict(entries(file.read())).items(), key=lambda item: item[0].encode())
    lines = [
        "// Generated from " + catalogue.rsplit("/", 1)[-1] + " by tools/catalogue_table.py.",
        "#pragma once",
        "#include <array>",
        "#include <string_view>",
        "namespace dalmoret {",
        "struct CatalogueEntry {",
        "  std::string_view english;",
        "  std::string_view translated;",
        "};",
        "inline constexpr std::array<CatalogueEntry, %d> kBuiltInCatalogue{{" % len(table),
    ]
    lines += ["    {%s, %s}," % (literal(english), literal(translated)) for english, translated in table]
    lines += ["}};", "}  // namespace dalmoret", ""]
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    main()
