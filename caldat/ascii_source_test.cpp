#include "caldat/ascii_source.h"

#include <gtest/gtest.h>

#include <string>

// What the rewrite hands the TOML parser, or the fault it reports itself.
TEST(AsciiSourceTest, RewritesOrRefuses) {
  struct CASE {
    std::string doc;
    std::string out;  // the ASCII text, or "src:..." for a fault
  };
  for (const CASE& c : {
           CASE{"a = \"caf\u00e9\"\n", "a = \"caf\\u00E9\"\n"},
           CASE{"\xEF\xBB\xBF" "a = 1\n", "a = 1\n"},
           CASE{"a = 'c:\\\\x \"q\"'\n", "a = \"c:\\\\\\\\x \\\"q\\\"\"\n"},
           CASE{"a = '''x''''\n", "a = \"\"\"x'\"\"\"\n"},
           CASE{"a = '''x'''''\n", "a = \"\"\"x''\"\"\"\n"},
           CASE{"a = \"\"\"x\"\"\"\"\"\n", "a = \"\"\"x\"\"\"\"\"\n"},
           CASE{"a = \"\\U0001F600\" # \u00e9\n", "a = \"\\U0001F600\" # ?\n"},
           CASE{"a = \"\"\"\\\n  b\"\"\"\n", "a = \"\"\"\\\n  b\"\"\"\n"},
           CASE{"a = '\U0001F600'\n", "a = \"\\U0001F600\"\n"},
           // What TOML 1.0 refuses, at its place.
           CASE{"a = '''6 apostrophes: ''''''\n",
                "src:1:23: a multi-line string closes with at most five quotes"},
           CASE{"a = \"\"\"x\"\"\"\"\"\"\n",
                "src:1:9: a multi-line string closes with at most five quotes"},
           CASE{"a = '''x'''\"\n", "src:1:12: unexpected quote after a string"},
           CASE{"a = \"\xC0\xA2 # comment?\"\n", "src:1:6: malformed UTF-8"},
           CASE{"# \xED\xA0\x80\n", "src:1:3: malformed UTF-8"},
           CASE{"# \xF4\x90\x80\x80\n", "src:1:3: malformed UTF-8"},
           CASE{"a = \"\xE2\x82\"\n", "src:1:6: malformed UTF-8"},
           CASE{"a = 1\n\xEF\xBB\xBF", "src:2:1: a byte-order mark may only begin the source"},
           CASE{"a = \"\x1B[2J\"\n", "src:1:6: control character U+001B in the source"},
           CASE{"a = 1 \u00e9\n", "src:1:7: unexpected character U+00E9 '\u00e9' outside a string"},
       }) {
    ASCII_SOURCE a;
    std::string err;
    const bool ok = a.Convert(c.doc, "src", err);
    EXPECT_EQ(ok ? a.Text() : err, c.out) << c.doc;
  }
}

// Every character of a string value keeps its own place in the source, past
// escapes, wide characters and line ends.
TEST(AsciiSourceTest, KnowsWhereEachCharacterStood) {
  ASCII_SOURCE a;
  std::string err;
  ASSERT_TRUE(a.Convert("x = [\"\u00e9\\t\u20ac\", '''\nab\r\nc''']\n", "src", err)) << err;
  // The first string opens at column 6 of both texts.
  const auto* first = a.CharPlaces(1, 6);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->size(), 3u);
  EXPECT_EQ((*first)[0].column, 7u);
  EXPECT_EQ((*first)[1].column, 8u);   // the escape \t
  EXPECT_EQ((*first)[2].column, 10u);  // the euro sign, after the two-character escape
  // The second opens after the first's rewritten escapes: column 24 of the
  // ASCII text, 14 of the source. Its leading newline is no part of the value.
  const auto* second = a.CharPlaces(1, 24);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->size(), 4u);  // a, b, the CR LF line end, c
  EXPECT_EQ((*second)[0].line, 2u);
  EXPECT_EQ((*second)[0].column, 1u);
  EXPECT_EQ((*second)[3].line, 3u);
  EXPECT_EQ((*second)[3].column, 1u);
  EXPECT_EQ(a.Column(1, 24), 14u);
}
