/*
 * Tests the semicolon-delimited text of a properties.ini table entry. splitDelimited and
 * joinDelimited turn text into items and back, with quoting for spaces, tabs, delimiters and
 * quotes. TableEntry parses the seven items (name, position, title, visible, read-only, key,
 * width) into typed values and writes them back with toString. Damaged text throws ConfigError
 * naming the field and the file.
 */
#include "config/TableEntry.h"
#include "config/ConfigError.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

using config::TableEntry;

namespace {

// text is the input, and items is the exact list splitDelimited must return for it.
struct SplitCase {
    const char *label;
    const char16_t *text;
    QStringList items;
};

// The splitting rules these cases fix are as follows. A quote groups spaces and delimiters into
// one item, and a doubled quote inside it yields one quote. Blanks around items are dropped. Empty
// items are kept, except a blank last one. Empty or blank text gives no items. Text after a
// closing quote starts a new item, and an unclosed quote runs to the end.
const SplitCase kSplitCases[] = {
    {"column entry", u"Zak;5;Zak;Y;Y;N;0", {"Zak", "5", "Zak", "Y", "Y", "N", "0"}},
    {"quoted title", u"Name;2;\"Full name\";Y;Y;N;250", {"Name", "2", "Full name", "Y", "Y", "N", "250"}},
    // Unquoted, a space ends an item: the title splits and shifts the rest.
    {"unquoted title splits", u"Name;2;Full name;Y;Y;N;250", {"Name", "2", "Full", "name", "Y", "Y", "N", "250"}},
    {"doubled quotes", u"A;\"say \"\"hi\"\"\";B", {"A", "say \"hi\"", "B"}},
    {"quoted delimiter", u"A;\"x;y\";B", {"A", "x;y", "B"}},
    {"blanks around items", u"  \t A ;  B", {"A", "B"}},
    {"empty item between", u"A;;B", {"A", "", "B"}},
    {"empty first item", u";A", {"", "A"}},
    {"empty last item", u"A;", {"A", ""}},
    {"blank last item dropped", u"A; ", {"A"}},
    {"empty quoted item", u"\"\"", {""}},
    {"empty text", u"", {}},
    {"blank text", u"   ", {}},
    {"text after a closing quote", u"\"ab\"cd;e", {"ab", "cd", "e"}},
    {"unclosed quote", u"\"open to the end", {"open to the end"}},
    {"Cyrillic entry", u"Кол-во;2;Кол-во;Y;N;N;60", {"Кол-во", "2", "Кол-во", "Y", "N", "N", "60"}},
};

class SplitDelimited : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDelimited, ReadsItems)
{
    const SplitCase &c = GetParam();
    // On failure the input text is printed beside the lists.
    EXPECT_EQ(config::splitDelimited(QString::fromUtf16(c.text)), c.items) << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitDelimited, ::testing::ValuesIn(kSplitCases), kx::testsupport::byLabel);

struct JoinCase {
    const char *label;
    QStringList items;
    const char16_t *text;
};

// An item is quoted when it holds a space, tab, delimiter or quote, and quotes inside it are
// doubled. A lone empty item must be quoted: bare it would be empty text, which splits into no
// items, while "A;;B" splits back correctly unquoted.
const JoinCase kJoinCases[] = {
    {"column entry", {"Zak", "5", "Zak", "Y", "Y", "N", "0"}, u"Zak;5;Zak;Y;Y;N;0"},
    {"title with a space quoted", {"Name", "2", "Full name", "Y", "Y", "N", "250"}, u"Name;2;\"Full name\";Y;Y;N;250"},
    {"quotes doubled", {"A", "say \"hi\"", "B"}, u"A;\"say \"\"hi\"\"\";B"},
    {"delimiter quoted", {"A", "x;y"}, u"A;\"x;y\""},
    {"tab quoted", {"A", "tab\there"}, u"A;\"tab\there\""},
    {"empty item quoted", {""}, u"\"\""},
    {"empty item between", {"A", "", "B"}, u"A;;B"},
    {"no items", {}, u""},
    {"Cyrillic item", {"Название"}, u"Название"},
};

class JoinDelimited : public ::testing::TestWithParam<JoinCase> {};

// Every case must also round-trip through splitDelimited.
TEST_P(JoinDelimited, WritesAndReadsBack)
{
    const JoinCase &c = GetParam();
    const QString text = config::joinDelimited(c.items);
    EXPECT_EQ(text, QString::fromUtf16(c.text));
    EXPECT_EQ(config::splitDelimited(text), c.items);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinDelimited, ::testing::ValuesIn(kJoinCases), kx::testsupport::byLabel);

TEST(TableEntry, DefaultEntryOfAField)
{
    // The default uses the field name as its title, the given position, Y;Y;N and width 0.
    const TableEntry entry = TableEntry::defaultFor(QStringLiteral("Zak"), 5);
    EXPECT_EQ(entry.toString(), QStringLiteral("Zak;5;Zak;Y;Y;N;0"));
    EXPECT_TRUE(entry.visible());
    EXPECT_TRUE(entry.readOnly());
    EXPECT_FALSE(entry.key());
    EXPECT_EQ(entry.position(), 5);
    EXPECT_EQ(entry.width(), 0);
}

TEST(TableEntry, ItemsAreInterpreted)
{
    // Flags are read case-insensitively, but only a single Y counts, so "yes" in the key item
    // gives false.
    const TableEntry entry = TableEntry::parse(QStringLiteral("Zak;2;Кол-во;y;N;yes;60"));
    EXPECT_EQ(entry.fieldName(), QStringLiteral("Zak"));
    EXPECT_EQ(entry.position(), 2);
    EXPECT_EQ(entry.title(), QStringLiteral("Кол-во"));
    EXPECT_TRUE(entry.visible()); // "y" in any case
    EXPECT_FALSE(entry.readOnly()); // "N"
    EXPECT_FALSE(entry.key()); // only "Y" counts
    EXPECT_EQ(entry.width(), 60);
}

TEST(TableEntry, ChangedPositionAndWidthAreWrittenWithQuotingAndExtraItemsKept)
{
    // The eighth item survives the rewrite. The width set as 0x40 is written as 64, and the title
    // is quoted again because of its space.
    TableEntry entry = TableEntry::parse(QStringLiteral("Name;2;\"Full name\";Y;Y;N;250;extra"));
    entry.setPosition(3);
    entry.setWidth(0x40);
    EXPECT_EQ(entry.toString(), QStringLiteral("Name;3;\"Full name\";Y;Y;N;64;extra"));
}

TEST(TableEntry, HexPositionAndWidthAreIntegers)
{
    // Position and width accept a 0x prefix, so 0x10 gives 16.
    EXPECT_EQ(TableEntry::parse(QStringLiteral("A;0x2;A;Y;Y;N;0x10")).width(), 16);
}

TEST(TableEntry, DamagedEntriesAreReportedWithTheirNames)
{
    // Each text is rejected for its own reason. The unquoted title splits into eight items, which
    // shifts "N" into the width. Six items are too few. "x" is not a number, the width is empty,
    // and empty text has no items.
    const QString bad[] = {
        QStringLiteral("Name;2;Full name;Y;Y;N;250"), // width "N" after the split
        QStringLiteral("A;1;A;Y;Y;N"), // six items
        QStringLiteral("A;x;A;Y;Y;N;0"),
        QStringLiteral("A;1;A;Y;Y;N;"),
        QString(),
    };
    for (const QString &text : bad) {
        try {
            // The field and file names passed here must both appear in the error message.
            TableEntry::parse(text, QStringLiteral("Fld"), QStringLiteral("price.dbf"));
            ADD_FAILURE() << "accepted: " << text.toStdString();
        } catch (const config::ConfigError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Fld"))
                        && e.message().contains(QStringLiteral("price.dbf")))
                << e.message().toStdString();
        }
    }
}

} // namespace
