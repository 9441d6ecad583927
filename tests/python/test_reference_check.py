"""The check of the browsable reference (scripts/check_reference.py), on pages
of the shapes Doxygen writes: a front page, and the function tables of class
and file pages with their entries."""

import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import check_reference  # noqa: E402

FRONT = '''<div class="contents">
<div class="textblock"><p>The client SDK. Start at
<a class="el" href="classRpcClient.html">RpcClient</a> or
<a class="el" href="classRpcClient.html#a1">connect</a>.</p></div></div><!-- contents -->
'''

EMPTY_FRONT = '''<div class="contents">
</div><!-- contents -->
'''


def table(heading, *rows):
    return ('<table class="memberdecls">\n<tr class="heading"><td colspan="2"><h2 '
            'class="groupheader"><a id="%s" name="%s"></a>\nFunctions</h2></td></tr>\n%s'
            '</table>\n' % (heading, heading, "".join(rows)))


def row(anchor, cell):
    return ('<tr class="memitem:%s"><td class="memItemLeft" align="right" valign="top">int&#160;'
            '</td><td class="memItemRight" valign="bottom">%s</td></tr>\n' % (anchor, cell))


def linked(page, anchor, name):
    return '<a class="el" href="%s#%s">%s</a> (int handle)' % (page, anchor, name)


def entry(anchor, name):
    return ('<a id="%s" name="%s"></a>\n<h2 class="memtitle"><span class="permalink">'
            '<a href="#%s">&#9670;&nbsp;</a></span>%s()</h2>\n' % (anchor, anchor, anchor, name))


GOOD_CLASS = table("pub-methods", row("a1", linked("classRpcClient.html", "a1", "connect")),
                   row("a2", '<b>RpcClient</b> (const RpcClient &amp;)=delete')) + \
    table("friends", row("a3", "<b>struct Peer</b>")) + entry("a1", "connect")

# (what the pages hold, the offences the check reports).
CASES = [
    ("an entry for each function", {"classRpcClient.html": GOOD_CLASS}, []),
    ("an empty front page", {"index.html": EMPTY_FRONT, "classRpcClient.html": GOOD_CLASS},
     ["index.html: the front page is empty (Doxyfile: USE_MDFILE_AS_MAINPAGE)"]),
    ("a front page link to no page", {"classRpcClient.html": None},
     ["index.html: a link leads nowhere: classRpcClient.html",
      "index.html: a link leads nowhere: classRpcClient.html#a1"]),
    ("a name without an entry", {"rs__api_8h.html": table(
        "func-members", row("b1", "<b>rs_initialize</b> (void)"),
        row("b2", linked("", "b2", "rs_login")), row("b3", linked("", "b3", "rs_logout"))) +
        entry("b2", "rs_login"), "classRpcClient.html": GOOD_CLASS},
     ["rs__api_8h.html: rs_initialize: no entry of its own (ALWAYS_DETAILED_SEC)",
      "rs__api_8h.html: rs_logout: its link leads to no entry"]),
    ("tables of other members are not checked", {"rs__types_8h.html": table(
        "typedef-members", row("c1", "<b>Pos</b>")), "classRpcClient.html": GOOD_CLASS}, []),
]


@pytest.mark.parametrize("pages,found", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_offences(tmp_path, pages, found):
    pages = dict({"index.html": FRONT}, **pages)
    for name, text in pages.items():
        if text is not None:
            (tmp_path / name).write_text(text, encoding="utf-8")
    assert check_reference.offences(str(tmp_path)) == found
    assert check_reference.main([str(tmp_path)]) == (1 if found else 0)
