// Text form: exact layout, round trips of awkward strings, the results of
// fromText, unique names of repeated elements, deep nesting, and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "serial/zx_pack.h"
#include "serial/zx_text_parser.h"
#include "zx_pack_support.h"

using namespace zx;

using namespace zx::test;

namespace {

// Wraps the source's text form with wrapped() before passing it to fromText, because
// FromTextResults shows that text without the <pack> root is refused as not well formed; returns
// fromText's result code.
int readBack(ZxPack& target, ZxPack& source) {
  std::string text = wrapped(textOf(source).c_str());
  return target.fromText(text.c_str(), static_cast<int>(text.size()));
}

// The expected text fixes every detail: the version element comes first, each nesting level adds
// one tab, a nested object sits inside its field's element, the char 'A' is written as its code
// 65, true as 1, & and < as entities, and no newline follows the last </object>.
TEST(PackText, ExactLayout) {
  Outer o;
  o.head = -3;
  o.inner.number = 7;
  o.inner.letter = 'A';
  o.inner.name = "a&b<c";
  o.inner.flag = true;
  o.tail = "t";
  const char* expected =
      "<version>1</version>\n"
      "<object type = 'outer'>\n"
      "\t<head>-3</head>\n"
      "\t<inner>\n"
      "\t\t<object type = 'sample'>\n"
      "\t\t\t<number>7</number>\n"
      "\t\t\t<letter>65</letter>\n"
      "\t\t\t<name>a&amp;b&lt;c</name>\n"
      "\t\t\t<flag>1</flag>\n"
      "\t\t</object>\n"
      "\t</inner>\n"
      "\t<tail>t</tail>\n"
      "</object>";
  ZxWriter out;
  EXPECT_STREQ(out.toText(o), expected);
  // used() counts exactly the characters of the text, so the reported length includes no
  // terminator and no trailing newline.
  EXPECT_EQ(out.used(), static_cast<int>(std::string(expected).size()));
  Outer back;
  // ASSERT rather than EXPECT, so the field checks below never run against an object that was not
  // read.
  ASSERT_EQ(readBack(back, o), ZxPack::kTextOk);
  EXPECT_EQ(back.head, -3);
  EXPECT_EQ(back.inner.number, 7);
  EXPECT_EQ(back.inner.letter, 'A');
  EXPECT_EQ(back.inner.name, "a&b<c");
  EXPECT_TRUE(back.inner.flag);
  EXPECT_EQ(back.tail, "t");
}

TEST(PackText, StringsAndCharactersRoundTrip) {
  std::string printable;
  for (int c = 32; c < 127; ++c) printable.push_back(static_cast<char>(c));
  // The cases include the empty string, CDATA closers such as ]]>, text that already looks like
  // entities or tags, leading and trailing spaces, a tab, both quote marks and every printable
  // ASCII character from 32 to 126.
  const char* strings[] = {"",        "plain",      "a&b",   "<",    "a<b>c",
                           "]]>",     "x]]>y]]]>",  "&amp;", "&lt;", "<object type = 'x'>",
                           "</name>", "  spaced  ", "\ttab", "'\"",  printable.c_str()};
  for (const char* s : strings) {
    Sample in, out;
    in.name = s;
    // The preset gives the empty-string case meaning: reading must overwrite the field, not leave
    // the old value in place.
    out.name = "preset";
    ASSERT_EQ(readBack(out, in), ZxPack::kTextOk) << s;
    EXPECT_EQ(std::string(out.name.c_str()), std::string(s)) << s;
  }
  // 0x80 and 0xFF are negative where char is signed, and 0x01 and 0x7F are control characters;
  // each must come back as the same char.
  const char letters[] = {'a', '0', '9', ' ', '<', '&', '\x01', '\x7F', '\x80', '\xFF'};
  for (char c : letters) {
    Sample in, out;
    in.letter = c;
    ASSERT_EQ(readBack(out, in), ZxPack::kTextOk);
    EXPECT_EQ(out.letter, c) << static_cast<int>(c);
  }
}

TEST(PackText, FromTextResults) {
  struct Case {
    const char* text;
    int result;
    int number;  // Sample.number afterwards (preset 42)
  };
  // Each case starts from number 42, so 42 afterwards means fromText left the field untouched. A
  // missing version gives kNoVersion and version 2 gives kTextBadVersion. An unclosed element, a
  // bare < in text, a missing <pack> root and empty input all give kNotWellFormed. The last case
  // reads an <object> with no type attribute without error.
  const Case cases[] = {
      {"<pack><version>1</version><object type = 'sample'><number>5</number></object></pack>", 0, 5},
      {"<pack><version>1</version></pack>", 0, 42},  // no object: unchanged
      {"<pack><object type = 'sample'><number>5</number></object></pack>", ZxPack::kNoVersion, 42},
      {"<pack><version>2</version><object><number>5</number></object></pack>", ZxPack::kTextBadVersion, 42},
      {"<pack><version>1</version><object><number>5</number></pack>", ZxPack::kNotWellFormed, 42},
      {"<pack><version>1</version><object><name>a<b</name></object></pack>", ZxPack::kNotWellFormed, 42},
      {"<version>1</version><object><number>5</number></object>", ZxPack::kNotWellFormed, 42},
      {"", ZxPack::kNotWellFormed, 42},
      // Entity declarations are refused outright.
      {"<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
       "<pack><version>1</version><object><name>&b;</name></object></pack>",
       ZxPack::kNotWellFormed, 42},
      // Unknown elements and absent fields change nothing.
      {"<pack><version>1</version><object><other>9</other></object></pack>", 0, 42},
  };
  for (const Case& c : cases) {
    Sample s;
    s.number = 42;
    EXPECT_EQ(s.fromText(c.text, static_cast<int>(std::string(c.text).size())), c.result) << c.text;
    EXPECT_EQ(s.number, c.number) << c.text;
  }
}

// In document order, each repeated sibling gets the first free name made by appending a number to
// its own name. The second <item> becomes item1, so the literal <item1> after it clashes and
// becomes item11, and the third <item> becomes item2.
TEST(PackText, RepeatedElementsGetUniqueNames) {
  int result = -1;
  const std::string text = "<r><item>a</item><item>b</item><item1>x</item1><item>c</item><v>1</v></r>";
  auto root = textparser::parse(text.c_str(), static_cast<int>(text.size()), 100, &result);
  ASSERT_EQ(result, 0);
  ASSERT_TRUE(root);
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {{"item", "a"}, {"item1", "b"}, {"item11", "x"}, {"item2", "c"}, {"v", "1"}};
  for (const Case& c : cases) {
    const ZxString* v = root->value(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_STREQ(v->c_str(), c.value) << c.name;
  }
  // Only three <item> elements exist, so the numbering stops at item2.
  EXPECT_EQ(root->value("item3"), nullptr);
}

// The text of a chain of `levels` nested nodes, built iteratively.
std::string nestedText(int levels) {
  std::string s = "<pack><version>1</version><object type = 'node'>";
  // Each outer level holds value 1 and then opens its child. With levels = 3 the text has three
  // node objects, and only the innermost holds value and after directly.
  for (int i = 1; i < levels; ++i) s += "<value>1</value><child><object type = 'node'>";
  s += "<value>1</value><after>1</after>";
  // Each closed child is followed by that level's after, so every level of a fully read chain has
  // after set to 1.
  for (int i = 1; i < levels; ++i) s += "</object></child><after>1</after>";
  s += "</object></pack>";
  return s;
}

TEST(PackText, NestingDepthIsBounded) {
  {
    // kMaxNesting + 1 levels still read without error, and depth() reports kMaxNesting.
    std::string text = nestedText(ZxPack::kMaxNesting + 1);
    Node n;
    ASSERT_EQ(n.fromText(text.c_str(), static_cast<int>(text.size())), ZxPack::kTextOk);
    EXPECT_EQ(n.depth(), ZxPack::kMaxNesting);
  }
  {
    // One more level is still not an error. The kept nodes stop at the same depth, and the node
    // holding the cut loses everything after it. The root's after, which follows the whole nested
    // element, is still read.
    std::string text = nestedText(ZxPack::kMaxNesting + 2);
    Node n;
    ASSERT_EQ(n.fromText(text.c_str(), static_cast<int>(text.size())), ZxPack::kTextOk);
    EXPECT_EQ(n.depth(), ZxPack::kMaxNesting);
    const Node* holder = &n;
    while (holder->child && holder->child->value == 1) holder = holder->child;
    EXPECT_EQ(holder->after, 0);  // the rest of the holder was dropped
    EXPECT_EQ(n.after, 1);
  }
  {
    // Each extra level adds 79 characters (46 opening, 33 closing), so 100000 levels make about
    // 7.9 MB. The depth bound and the root's after must hold even at this size.
    std::string text = nestedText(100000);  // about 8 MB
    Node n;
    ASSERT_EQ(n.fromText(text.c_str(), static_cast<int>(text.size())), ZxPack::kTextOk);
    EXPECT_EQ(n.depth(), ZxPack::kMaxNesting);
    EXPECT_EQ(n.after, 1);
  }
}

// ---- file forms ---------------------------------------------------------------

std::string tempPath(const char* name) { return testing::TempDir() + "zx_pack_" + name; }

std::string fileBytes(const std::string& path) {
  // Opens the file in binary mode so that text and packed bytes compare exactly, with no newline
  // translation.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Counts calls to countingReader, so the test can tell which job-form reads went through the
// registered reader.
int g_hookCalls = 0;
int countingReader(ZxPack& target, const ZxString& path) {
  ++g_hookCalls;
  // Reads as plain text, so a read through the hook yields the same object as a read in the text
  // form.
  return target.readFile(path, ZxPack::kFormText);
}

TEST(PackFile, BinaryAndTextForms) {
  Outer o;
  o.head = 12;
  o.inner.name = "in<&>";
  o.tail = "tail";
  const std::string bin = tempPath("bin"), txt = tempPath("txt");

  // writeFile returns the number of bytes written. It must equal the size of the packed form from
  // bytesOf and, for text, the length of textOf.
  int n = o.writeFile(bin.c_str(), ZxPack::kFormBinary);
  const Bytes packedForm = bytesOf(o);
  EXPECT_EQ(n, static_cast<int>(packedForm.size()));
  EXPECT_EQ(fileBytes(bin), std::string(packedForm.begin(), packedForm.end()));
  n = o.writeFile(txt.c_str(), ZxPack::kFormText);
  EXPECT_EQ(fileBytes(txt), textOf(o));
  EXPECT_EQ(n, static_cast<int>(textOf(o).size()));

  struct Case {
    const std::string* path;
    int form;
    bool ok;
  };
  // The job form reads either file. Asking a file for the other explicit form fails, and success
  // is judged only by a positive return value.
  const Case cases[] = {
      {&bin, ZxPack::kFormBinary, true}, {&txt, ZxPack::kFormText, true},    {&bin, ZxPack::kFormJob, true},
      {&txt, ZxPack::kFormJob, true},    {&txt, ZxPack::kFormBinary, false}, {&bin, ZxPack::kFormText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.path + " form " + std::to_string(c.form));
    Outer back;
    int r = back.readFile(c.path->c_str(), c.form);
    EXPECT_EQ(r > 0, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(back.head, 12);
    EXPECT_EQ(back.inner.name, "in<&>");
    EXPECT_EQ(back.tail, "tail");
    // A text read reports the length of the wrapped text it parsed, 15 more than the file's own
    // bytes.
    if (c.form == ZxPack::kFormText) {
      EXPECT_EQ(r, static_cast<int>(fileBytes(txt).size()) + 15);  // the wrapped length
    }
  }

  const std::string missing = tempPath("missing");
  // Removed first, so that a file left by an earlier run cannot make these reads succeed.
  std::remove(missing.c_str());
  Outer none;
  // A missing file reads as 0 for each of the form values 0, 1 and 2. Writing into a directory
  // that does not exist also returns 0.
  for (int form : {0, 1, 2}) EXPECT_EQ(none.readFile(missing.c_str(), form), 0);
  EXPECT_EQ(none.writeFile((testing::TempDir() + "no/such/dir/x").c_str(), 1), 0);

  // The job form hands text files to the registered reader.
  ZxPack::setJobTextReader(countingReader);
  Outer viaHook;
  EXPECT_GT(viaHook.readFile(txt.c_str(), ZxPack::kFormJob), 0);
  // In the job form the binary file does not reach the hook, so after both reads the counter
  // stands at 1.
  EXPECT_GT(viaHook.readFile(bin.c_str(), ZxPack::kFormJob), 0);
  // Unregistering keeps later job-form reads from going through countingReader.
  ZxPack::setJobTextReader(nullptr);
  EXPECT_EQ(g_hookCalls, 1);
  EXPECT_EQ(viaHook.tail, "tail");
  std::remove(bin.c_str());
  std::remove(txt.c_str());
}

}  // namespace
