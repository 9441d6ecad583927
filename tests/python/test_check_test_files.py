"""The test-file check: a test file's code stays in its namespace, so nothing
reaches the next file of its unity group; each fault planted alone fails it."""

import os
import sys

import pytest

from conftest import ROOT

sys.path.insert(0, os.path.join(ROOT, "scripts"))
import check_test_files  # noqa: E402

HEAD = """// What the file tests.

#include <string>

#include <gtest/gtest.h>
"""
BODY = """namespace test_planted {

TEST(Planted, Works) { EXPECT_EQ(1, 1); }

}  // namespace test_planted
"""
LEAK = "code outside the file's namespace at line 7, which reaches the next file of its group: "


def offences(tmp_path, text, friends=frozenset()):
    path = tmp_path / "test_planted.cpp"
    path.write_text(text)
    return check_test_files.offences(path, friends)


def test_the_tree_passes():
    assert check_test_files.main([ROOT]) == 0


@pytest.mark.parametrize("between", [
    "",
    "/* A comment\n   over two lines. */\n",
    "#define PLANTED(x) \\\n  (x + 1)\n#undef PLANTED\n",
    "#if defined(__linux__)\n#include <unistd.h>\n#endif\n",
])
def test_preprocessor_lines_and_comments_may_stand_before_the_namespace(tmp_path, between):
    assert offences(tmp_path, HEAD + "\n" + between + BODY) == []


@pytest.mark.parametrize("planted, first", [
    ("using namespace std;\n", "using namespace std;"),
    ("static int helper() { return 1; }\n", "static int helper() { return 1; }"),
    ("struct Helper {\n  int x;\n};\n", "struct Helper {"),
    ("namespace {\nint counter;\n}  // namespace\n", "namespace {"),
    ("/* a note */ using std::string;\n", "using std::string;"),
])
def test_code_before_the_namespace_fails(tmp_path, planted, first):
    found = offences(tmp_path, HEAD + "\n" + planted + BODY)
    assert found and found[0] == LEAK + first


def test_code_between_a_closing_and_a_reopening_fails(tmp_path):
    text = HEAD + "\n" + BODY + "using namespace std;\n" + BODY
    assert offences(tmp_path, text) == [
        "code outside the file's namespace at line 12, which reaches the next file of its group: "
        "using namespace std;"]


def test_a_class_the_library_befriends_may_stand_before_the_namespace(tmp_path):
    text = HEAD + "\nstruct PlantedPeer {\n  static int peek() { return 1; }\n};\n\n" + BODY
    assert offences(tmp_path, text, {"PlantedPeer"}) == []
    assert offences(tmp_path, text)[0] == LEAK + "struct PlantedPeer {"
    # The library's own friend declarations are found.
    assert "ServiceToolTestPeer" in check_test_files.library_friends(check_test_files.ROOT)
