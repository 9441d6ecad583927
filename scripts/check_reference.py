#!/usr/bin/python3
"""Checks the browsable reference Doxygen wrote (the target zudiro_doxygen
runs it after Doxygen, so the target fails as on a warning):

- the front page (index.html) has text, and each of its links leads to a
  page, and an anchor on it, that exist;
- every public function in the table of a class, namespace or file page has
  an entry of its own (its detailed section), which its name in the table
  links to. Doxygen leaves a name unlinked, or links it nowhere, when it
  thinks the summary says all. A deleted function is no function to call
  and is not counted.

  check_reference.py HTML_DIR

Prints each offence as page: name; exit 1 if any.
"""
import html
import os
import re
import sys

# The tables of public functions, by the anchor of their heading.
FUNCTION_TABLES = {"func-members", "pub-methods", "pub-static-methods"}
TABLE = re.compile(r'<table class="memberdecls">(.*?)</table>', re.S)
HEADING = re.compile(r'<h2 class="groupheader"><a id="([\w-]+)"')
ROW = re.compile(r'<tr class="memitem:(\w+)">(.*?)</tr>', re.S)
NAME_CELL = re.compile(r'<td class="memItemRight"[^>]*>(.*)', re.S)
LINK = re.compile(r'<a class="el" href="([^"#]*)(?:#(\w+))?"')
TEXT_BLOCK = re.compile(r'<div class="contents">(.*?)<!-- contents -->|<div class="contents">(.*)',
                        re.S)


def plain(fragment):
    return html.unescape(re.sub(r"<[^>]+>", "", fragment)).strip()


class Pages:
    """The pages of one HTML folder, read once each."""

    def __init__(self, folder):
        self.folder = folder
        self.texts = {}

    def text(self, page):
        if page not in self.texts:
            path = os.path.join(self.folder, page)
            try:
                with open(path, encoding="utf-8") as f:
                    self.texts[page] = f.read()
            except OSError:
                self.texts[page] = None
        return self.texts[page]

    def has_anchor(self, page, anchor):
        text = self.text(page)
        return text is not None and (anchor is None or f'id="{anchor}"' in text)

    def has_entry(self, page, anchor):
        """Whether `page` holds the detailed section of `anchor`."""
        text = self.text(page)
        return text is not None and re.search(
            r'<a id="%s"[^>]*></a>\s*<h2 class="memtitle">' % re.escape(anchor), text) is not None


def front_page_offences(pages):
    text = pages.text("index.html")
    if text is None:
        yield "index.html: no front page"
        return
    m = TEXT_BLOCK.search(text)
    body = (m.group(1) or m.group(2)) if m else ""
    if not plain(body):
        yield "index.html: the front page is empty (Doxyfile: USE_MDFILE_AS_MAINPAGE)"
    for page, anchor in LINK.findall(body):
        if not pages.has_anchor(page or "index.html", anchor or None):
            yield f"index.html: a link leads nowhere: {page}#{anchor}" if anchor else \
                f"index.html: a link leads nowhere: {page}"


def entry_offences(pages, page):
    text = pages.text(page)
    for table in TABLE.findall(text):
        heading = HEADING.search(table)
        if heading is None or heading.group(1) not in FUNCTION_TABLES:
            continue
        for _, row in ROW.findall(table):
            cell = NAME_CELL.search(row)
            name_part = cell.group(1) if cell else row
            shown = plain(name_part)
            if shown.endswith("=delete"):
                continue
            name = shown.split("(")[0].strip()
            link = LINK.match(name_part.strip())
            if link is None or link.group(2) is None:
                yield f"{page}: {name}: no entry of its own (ALWAYS_DETAILED_SEC)"
            elif not pages.has_entry(link.group(1) or page, link.group(2)):
                yield f"{page}: {name}: its link leads to no entry"


def offences(folder):
    pages = Pages(folder)
    found = list(front_page_offences(pages))
    for page in sorted(os.listdir(folder)):
        if page.endswith(".html") and not page.endswith("_source.html"):
            found += entry_offences(pages, page)
    return found


def main(argv):
    if len(argv) != 1:
        sys.exit("usage: check_reference.py HTML_DIR")
    found = offences(argv[0])
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} gaps in the reference of {argv[0]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
