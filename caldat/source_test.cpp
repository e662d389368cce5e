#include "caldat/source.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

const std::string kWeekdays =
    "weekdays = [\"Sunday\", \"Monday\", \"Tuesday\", \"Wednesday\", \"Thursday\", \"Friday\", "
    "\"Saturday\"]\n";

std::string Error(const std::string& doc) {
  SOURCE src;
  std::string err;
  if (ParseSource(doc, "src.toml", src, err)) return "(accepted)";
  return err;
}

std::string Repeat(const std::string& item, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + item;
  return s;
}

}  // namespace

TEST(SourceTest, ParsesEveryKey) {
  const std::string doc = "notice = \"(c) caf\u00e9\"\n" + kWeekdays +
                          "messages = [\"a\", \"b\\tc\"]\n"
                          "banner = [[\"\u2554\u2550\u2557\", \"two\"], [\"three\"]]\n"
                          "days = [\"na\u00efve\", \"\"]\n";
  SOURCE src;
  std::string err;
  ASSERT_TRUE(ParseSource(doc, "src.toml", src, err)) << err;
  EXPECT_EQ(src.notice, "(c) caf\x82");
  ASSERT_TRUE(src.weekdays);
  EXPECT_EQ(src.weekdays->at(3), "Wednesday");
  EXPECT_FALSE(src.months);
  EXPECT_EQ(*src.messages, (std::vector<std::string>{"a", "b\tc"}));
  EXPECT_EQ(*src.banner,
            (std::vector<std::vector<std::string>>{{"\xC9\xCD\xBB", "two"}, {"three"}}));
  EXPECT_EQ(*src.days, (std::vector<std::string>{"na\x8bve", ""}));
}

TEST(SourceTest, LiteralStringsKeepTheirText) {
  SOURCE src;
  std::string err;
  ASSERT_TRUE(
      ParseSource("days = ['a\\b\"c\u00e9', '''\nit's \"\"\"\\n'''', \"\"\"x\u00ef\"\"\"\"]\n",
                  "lit.toml", src, err))
      << err;
  EXPECT_EQ(*src.days, (std::vector<std::string>{"a\\b\"c\x82", "it's \"\"\"\\n'", "x\x8b\""}));
}

TEST(SourceTest, FormatParsesBackToTheSameContent) {
  SOURCE src;
  src.notice = "Quote \" and backslash \\";
  src.months = std::vector<std::string>(12, "M\xE1rz");
  src.messages = std::vector<std::string>{"", "tab\there", "line \\ break", "\"quoted\""};
  src.banner = std::vector<std::vector<std::string>>{{"\xDB\xDB\xB0", "# not a comment"}};
  src.days = std::vector<std::string>{"caf\x82", "100% sure", "'single'"};
  SOURCE back;
  std::string err;
  ASSERT_TRUE(ParseSource(FormatSource(src), "dumped.toml", back, err)) << err;
  EXPECT_EQ(back, src);
  // Leaving a key out leaves its section out.
  SOURCE bare;
  ASSERT_TRUE(ParseSource(FormatSource(SOURCE{}), "bare.toml", back, err)) << err;
  EXPECT_EQ(back, bare);
}

TEST(SourceTest, ErrorsNameTheirPlace) {
  struct CASE {
    std::string doc;
    std::string error;
  };
  const std::vector<CASE> cases = {
      {"notice = \"unterminated\n", "src.toml:1:"},  // the parser's own message follows
      {"colour = \"red\"\n", "src.toml:1:1: unknown key 'colour'"},
      {"notice = 12\n", "src.toml:1:10: notice must be a string"},
      {"weekdays = \"Sunday\"\n", "src.toml:1:12: weekdays must be an array of strings"},
      {"weekdays = [\"a\", 2, \"c\", \"d\", \"e\", \"f\", \"g\"]\n",
       "src.toml:1:18: weekdays[1] must be a string"},
      {"weekdays = [\"a\", \"b\"]\n", "src.toml:1:12: weekdays must hold exactly 7 names, not 2"},
      {"months = [" + Repeat("\"m\"", 13) + "]\n",
       "src.toml:1:10: months must hold exactly 12 names, not 13"},
      {"\ndays = [\"price: 5\u20ac\"]\n",
       "src.toml:2:18: days[0] holds the character U+20AC '\u20ac', which has no code page 437 "
       "form"},
      {"days = [\"ok\", \"x\u00e9\\u00e9\u20ac\"]\n",
       "src.toml:1:24: days[1] holds the character U+20AC '\u20ac', which has no code page 437 "
       "form"},
      {"days = [\"nul\\u0000here\"]\n",
       "src.toml:1:13: days[0] holds the control character U+0000, which a text may not hold"},
      {"notice = \"\\u001b]0;owned\\u0007\"\n",
       "src.toml:1:11: notice holds the control character U+001B, which a text may not hold"},
      {"days = [\"\"\"\nline one\nline two\"\"\"]\n",
       "src.toml:2:9: days[0] holds the control character U+000A, which a text may not hold"},
      {"days = [\"a\tb\"]\n",
       "src.toml:1:11: days[0] holds the control character U+0009, which a text may not hold"},
      {"messages = [\"0\t\", \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\", \"\\t9\"]\n",
       "src.toml:1:60: messages[9] holds the control character U+0009, which a text may not "
       "hold"},
      {"banner = [[\"tab\there\", \"cr\\r\"]]\n",
       "src.toml:1:27: banner[0][1] holds the control character U+000D; of these only a tab may "
       "stand here"},
      {"notice = \"" + std::string(128, 'x') + "\"\n",
       "src.toml:1:10: notice is 128 characters long; at most 127 fit"},
      {"days = [\"" + std::string(32767, 'x') + "\"]\n",
       "src.toml:1:9: days[0] is 32767 characters long; a day text holds at most 32766"},
      {"days = [" + Repeat("\"d\"", 367) + "]\n",
       "src.toml:1:8: days holds 367 texts; there are 366 day slots"},
      {"messages = [\"" + std::string(20000, 'm') + "\", \"" + std::string(20000, 'm') + "\"]\n",
       "src.toml:1:12: messages take 40002 bytes of text; at most 32767 fit"},
      {"messages = [" + Repeat("\"\"", 5462) + "]\n",
       "src.toml:1:12: messages holds 5462 entries; at most 5461 fit"},
      {"banner = [\"line\"]\n", "src.toml:1:11: banner[0] must be an array of strings"},
      {"banner = [[]]\n", "src.toml:1:11: banner[0] is a page without lines"},
      {"banner = [[\"" + std::string(33000, 'b') + "\"]]\n",
       "src.toml:1:10: banner takes 33001 bytes of text; at most 32767 fit"},
      {"[weekdays]\nfirst = \"Sunday\"\n", "src.toml:1:1: weekdays must be an array of strings"},
      {"days = [\"\u00e9\u00ef\", 5]\n", "src.toml:1:15: days[1] must be a string"},
      {"days = ['\u00e9', 5]\n", "src.toml:1:14: days[1] must be a string"},
      {"notice = \"a\x01\"\n", "src.toml:1:12: control character U+0001 in the source"},
      {"notice = \"\xff\"\n", "src.toml:1:11: malformed UTF-8"},
      {"notice = 1 \u00e9\n", "src.toml:1:12: unexpected character U+00E9 '\u00e9' outside a string"},
      {"# caf\u00e9\n\u20ac = 1\n", "src.toml:2:1: unexpected character U+20AC '\u20ac' outside a string"},
      {"notice = \"\"\"x\"\"\"\"\" \ufefb\n",
       "src.toml:1:20: unexpected character U+FEFB '\ufefb' outside a string"},
  };
  for (const CASE& c : cases) {
    const std::string err = Error(c.doc);
    if (c.error.back() == ':')
      EXPECT_EQ(err.substr(0, c.error.size()), c.error) << c.doc.substr(0, 60);
    else
      EXPECT_EQ(err, c.error) << c.doc.substr(0, 60);
  }
}

TEST(SourceTest, LimitsThatStillFit) {
  for (const std::string& doc : std::vector<std::string>{
           "notice = \"" + std::string(127, 'x') + "\"\n",
           "days = [\"" + std::string(32766, 'x') + "\"]\n",
           "days = [" + Repeat("\"d\"", 366) + "]\n", "messages = [" + Repeat("\"\"", 5461) + "]\n",
           "banner = [[\"" + std::string(32000, 'b') + "\"]]\n",
           "# comments may say caf\u00e9\nnotice = '''\nma\u00f1ana'''\n",
           "notice = \"\"\"\u00e9\"\"\"\"\n", "notice = \"a\\\"\u00e9\"\n",
           "notice = '\u00e9'  # caf\u00e9\n",
           "\xEF\xBB\xBFnotice = \"a BOM first\"\n",
           "messages = [\"\ttabbed\"]\nbanner = [[\"a\tb\"]]\n"}) {
    EXPECT_EQ(Error(doc), "(accepted)") << doc.substr(0, 40);
  }
}
