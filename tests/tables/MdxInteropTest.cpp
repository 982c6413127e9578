// .mdx files exchanged with TDbf: we read the files TDbf writes in its order,
// and TDbf reads ours — every record once, in our order, with the keys TDbf
// computes itself — also after appends, edits and deletes.
#include "MdxCheck.h"
#include "MdxOracle.h"

#include "tables/DbfFile.h"
#include "tables/LanguageDriver.h"
#include "tables/MdxCursor.h"
#include "tables/MdxFile.h"
#include "tables/MdxKeyList.h"
#include "tables/MdxKeySource.h"
#include "tables/MdxTag.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace tables;

namespace {

// Runs the oracle's dbfmake tool in dir and fails the current test, printing the tool's output,
// when it exits non-zero. An ASSERT in a void helper returns only from the helper, so the caller
// goes on after a failure.
void make(const QString &dir, const QStringList &args)
{
    const mdx_oracle::Result r = mdx_oracle::run(QStringLiteral("dbfmake"), args, dir);
    ASSERT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
}

// Builds a TableSchema from the file header, always with code page 866 and without looking at the
// header's language byte.
TableSchema schemaOf(const DbfFile &dbf)
{
    TableSchema s;
    s.fields = dbf.header().fields;
    s.recordSize = dbf.header().recordSize;
    s.codePage = &CodePage::byNumber(866);
    return s;
}

// Index path beside the table with the same complete base name, e.g. "arch/ArchivPos.dbf" gives
// "arch/ArchivPos.mdx"; completeBaseName drops only the last suffix.
QString mdxPathOf(const QString &dbfPath)
{
    const QFileInfo fi(dbfPath);
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".mdx");
}

// Record numbers in the tag's key order, collected by walking a cursor from first() until next()
// fails; an empty tag yields an empty list.
QList<std::uint32_t> orderOf(MdxTag &tag)
{
    QList<std::uint32_t> out;
    MdxCursor c(tag);
    for (bool ok = c.first(); ok; ok = c.next())
        out << c.recno();
    return out;
}

// Reads 1-based record recno into a buffer of the header's record size; a failed read is reported,
// but the zero-filled buffer is still returned.
QByteArray recordOf(const DbfFile &dbf, std::uint32_t recno)
{
    QByteArray r(dbf.header().recordSize, '\0');
    EXPECT_TRUE(dbf.readRecord(recno, r.data()));
    return r;
}

struct TagDef {
    const char *name;
    const char *expression;
};

// Builds the production index of a table the way the engine does: keys of
// every record, deleted ones included, then the header flag.
void buildIndex(const QString &dbfPath, const std::vector<TagDef> &tags)
{
    DbfFile dbf(dbfPath, OpenMode::ReadWrite);
    const TableSchema schema = schemaOf(dbf);
    auto mdx = MdxFile::create(mdxPathOf(dbfPath), QFileInfo(dbfPath).completeBaseName(), dbf.header().languageId);
    for (const TagDef &t : tags) {
        const MdxKeySource source = MdxKeySource::compile(QString::fromLatin1(t.expression), schema);
        MdxKeyList keys(source.length());
        // Each key is paired with its 1-based record number and added in record order, from 1
        // through recordCount inclusive.
        for (std::uint32_t r = 1; r <= dbf.recordCount(); ++r)
            keys.add(source.key(recordOf(dbf, r).constData()), r);
        mdx->addTag(
            {QString::fromLatin1(t.name), source.expression(), source.type(), source.length(), source.isField()},
            std::move(keys));
    }
    // Marks the header as having a production index. This comes after the tag loop, so a tag
    // expression that fails to compile throws before the flag is set.
    dbf.setProductionIndexFlag(true);
}

bool nearlyEqualKeys(const QString &hexA, const QString &hexB)
{
    const QByteArray a = QByteArray::fromHex(hexA.toLatin1());
    const QByteArray b = QByteArray::fromHex(hexB.toLatin1());
    if (a.size() != mdxkey::kNumericLength || b.size() != mdxkey::kNumericLength)
        return false;
    const double x = mdxkey::numericValue(a.constData());
    const double y = mdxkey::numericValue(b.constData());
    return std::fabs(x - y) <= 1e-13 * std::max(std::fabs(x), std::fabs(y));
}

// TDbf's view of every tag must be ours: same entries in the same order, the
// stored keys equal to what TDbf computes. Tags in `belowTenth` may fail
// TDbf's order check for the values TDbf sorts before 0; in `rounded` (float
// keys) TDbf's own float formatting may round the 16th digit of a few keys
// the other way.
void expectTDbfAgrees(const QString &dbfPath, const QStringList &belowTenth = {}, const QStringList &rounded = {})
{
    const mdx_oracle::DumpReport report = mdx_oracle::dump(dbfPath);
    ASSERT_TRUE(report.mdxOpened) << report.raw.toStdString();
    const mdx_check::FileCheck ours = mdx_check::check(mdxPathOf(dbfPath));
    EXPECT_TRUE(ours.problems.isEmpty()) << ours.problems.join(u'\n').toStdString();
    // Tag counts must match before any per-tag lookup; the ASSERT leaves the helper when TDbf
    // lists a different number of tags.
    ASSERT_EQ(report.tagNames.size(), int(ours.tags.size()));
    for (const mdx_check::TagCheck &tag : ours.tags) {
        SCOPED_TRACE(tag.name.toStdString());
        ASSERT_TRUE(report.tags.contains(tag.name));
        const mdx_oracle::TagReport &t = report.tags[tag.name];
        QList<std::uint32_t> order;
        QStringList keys;
        for (const auto &e : tag.entries) {
            order << e.recno;
            // Our keys are turned into uppercase hex so they compare equal as strings with the
            // keys in the report.
            keys << QString::fromLatin1(e.key.toHex().toUpper());
        }
        EXPECT_EQ(t.order, order);
        ASSERT_EQ(t.keys.size(), keys.size());
        int roundedKeys = 0;
        // Each differing key counts as rounded, and it is accepted only in a tag listed in
        // `rounded`, and only when both keys decode to nearly the same number.
        for (int i = 0; i < keys.size(); ++i) {
            if (t.keys[i] == keys[i])
                continue;
            ++roundedKeys;
            EXPECT_TRUE(rounded.contains(tag.name) && nearlyEqualKeys(t.keys[i], keys[i]))
                << "record " << order[i] << ": TDbf " << t.keys[i].toStdString() << ", ours " << keys[i].toStdString();
        }
        // Even accepted roundings are capped at one per hundred keys plus one, e.g. at most 16 for
        // 1500 keys.
        EXPECT_LE(roundedKeys, keys.size() / 100 + 1);
        // Every error TDbf reports must be of the kind tolerated for a list the tag is in; any
        // other error fails.
        for (const QString &e : t.errors) {
            const bool allowed =
                (belowTenth.contains(tag.name) && e.contains(QLatin1String("smaller than the previous")))
                || (rounded.contains(tag.name) && e.contains(QLatin1String("stored key differs")));
            EXPECT_TRUE(allowed) << e.toStdString();
        }
        // Tags in neither list must also pass TDbf's overall check.
        if (!belowTenth.contains(tag.name) && !rounded.contains(tag.name)) {
            EXPECT_TRUE(t.checkOk) << t.errors.join(u'\n').toStdString();
        }
    }
}

// Where TDbf's own index search (an exact Locate on the tag's field) lands.
std::uint32_t tdbfLocate(const QString &dbfPath, const QString &field, const QString &value)
{
    // Runs dbflocate and requires its output to name an index path on the field, so the answer is
    // known to come from the index. The record number is the last output line, and toUInt gives 0
    // when that line is not a number.
    const mdx_oracle::Result r = mdx_oracle::run(QStringLiteral("dbflocate"), {dbfPath, field, value});
    EXPECT_TRUE(r.out.contains(QStringLiteral("#path\tindex(%1)").arg(field))) << r.out.toStdString();
    return r.out.trimmed().split(u'\n').last().toUInt();
}

class MdxInterop : public ::testing::Test {
protected:
    void SetUp() override { KX_REQUIRE_MDX_ORACLE(); }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Each test gets a fresh temporary directory, which QTemporaryDir removes when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(MdxInterop, WeReadTagsTDbfWroteInItsOrder)
{
    make(dir.path(), {QStringLiteral("keys"), QStringLiteral("km.dbf"), QStringLiteral("--mdx")});
    make(dir.path(),
         {QStringLiteral("price"), QStringLiteral("p.dbf"), QStringLiteral("2500"), QStringLiteral("5"),
          QStringLiteral("--mdx"), QStringLiteral("--zak"), QStringLiteral("--deleted")});
    make(dir.path(), {QStringLiteral("archive"), QStringLiteral("arch"), QStringLiteral("300"), QStringLiteral("5")});
    struct Case {
        const char *dbf;
        QStringList tags;
    };
    // Expected tag names in the file's tag order; they are compared position by position with
    // tag(i).
    const Case cases[] = {
        {"km.dbf", {"NAME", "CODE", "AMOUNT"}}, {"p.dbf", {"NAME"}}, {"arch/ArchivPos.dbf", {"DETAIL", "STATIST"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dbf);
        const QString dbfPath = file(c.dbf);
        const mdx_oracle::DumpReport report = mdx_oracle::dump(dbfPath);
        ASSERT_TRUE(report.mdxOpened);
        // The .mdx is opened read-only, so the files TDbf wrote stay as they are while we read
        // them.
        auto mdx = MdxFile::open(mdxPathOf(dbfPath), MdxFile::Mode::ReadOnly);
        DbfFile dbf(dbfPath, OpenMode::ReadOnly);
        const TableSchema schema = schemaOf(dbf);
        ASSERT_EQ(mdx->tagCount(), c.tags.size());
        for (int i = 0; i < mdx->tagCount(); ++i) {
            MdxTag &tag = mdx->tag(i);
            SCOPED_TRACE(tag.name().toStdString());
            EXPECT_EQ(tag.name(), c.tags[i]);
            const mdx_oracle::TagReport &t = report.tags[tag.name()];
            EXPECT_EQ(tag.expression(), t.expression);
            // The key type is compared as a one-character string because the report holds it as
            // text.
            EXPECT_EQ(QString(QLatin1Char(char(tag.keyType()))), t.keyType);
            EXPECT_EQ(orderOf(tag), t.order);
            // The keys we compute for the records are the ones TDbf stored.
            const MdxKeySource source = MdxKeySource::compile(tag.expression(), schema);
            EXPECT_EQ(source.type(), tag.keyType());
            EXPECT_EQ(source.length(), tag.keyLength());
            MdxCursor cur(tag);
            int checked = 0;
            // Stops at the first key that differs from the one we compute and reports its record
            // number; the count check below then requires exactly one entry per record in the
            // table.
            for (bool ok = cur.first(); ok; ok = cur.next(), ++checked)
                ASSERT_EQ(source.key(recordOf(dbf, cur.recno()).constData()).toHex(), cur.key().toHex()) << cur.recno();
            EXPECT_EQ(checked, int(dbf.recordCount()));
        }
    }
}

TEST_F(MdxInterop, TDbfReadsTagsWeBuild)
{
    // Unmarked and 0x26-marked tables; character, numeric and expression
    // tags. AMOUNT holds 0.05 and 0.001, which TDbf's comparator puts
    // before 0: TDbf's own check flags that tag, by design.
    for (const char *lang : {"0", "0x26"}) {
        SCOPED_TRACE(lang);
        // lang[1] is nonzero only for "0x26", which picks k26.dbf and, below, the language value
        // expected in the .mdx header.
        const QString dbfPath = file(lang[1] ? "k26.dbf" : "k.dbf");
        make(dir.path(), {QStringLiteral("keys"), QFileInfo(dbfPath).fileName(), QStringLiteral("--lang=") + lang});
        buildIndex(dbfPath,
                   {{"NAME", "NAME"},
                    {"CODE", "CODE"},
                    {"AMOUNT", "AMOUNT"},
                    {"NAMEFIRM", "NAME+FIRM"},
                    {"DAYS", "DTOS(DAY)"},
                    {"CODE2", "CODE*2"}});
        EXPECT_EQ(mdx_check::check(mdxPathOf(dbfPath)).language, lang[1] ? 0x26 : 0);
        // AMOUNT is passed as belowTenth, so TDbf's order complaint about that tag is tolerated.
        expectTDbfAgrees(dbfPath, {QStringLiteral("AMOUNT")});
        // TDbf searches our trees. (With a 0x26 mark the oracle's TDbf finds
        // no text through any index, its own included.)
        EXPECT_EQ(tdbfLocate(dbfPath, QStringLiteral("CODE"), QStringLiteral("130")), 13u);
        if (!lang[1]) {
            EXPECT_EQ(tdbfLocate(dbfPath, QStringLiteral("NAME"), QStringLiteral("AB-C")), 13u);
        }
    }
}

TEST_F(MdxInterop, TDbfReadsTheIndexRebuiltByARestructure)
{
    // Our tags and TDbf's, through a dropped field, a longer key field and
    // an added field.
    struct Case {
        const char *what;
        QStringList makeArgs;
        std::vector<TagDef> ourTags; // none: TDbf built the index
        const char *dropField, *widenField;
        QStringList dropped;
    };
    // Each case drops one field, widens NAME by 6 and appends ZAK2. Dropping FIRM removes our
    // NAME+FIRM tag, which must be reported in `dropped`, while dropping CNTR from TDbf's index
    // removes no tag.
    const std::vector<Case> cases{
        {"our index",
         {"keys", "k.dbf"},
         {{"NAME", "NAME"}, {"CODE", "CODE"}, {"NAMEFIRM", "NAME+FIRM"}, {"DAYS", "DTOS(DAY)"}},
         "FIRM",
         "NAME",
         {"NAMEFIRM"}},
        {"TDbf's index", {"price", "p.dbf", "400", "5", "--mdx", "--deleted"}, {}, "CNTR", "NAME", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dbfPath = dir.filePath(c.makeArgs[1]);
        make(dir.path(), c.makeArgs);
        if (!c.ourTags.empty())
            buildIndex(dbfPath, c.ourTags);
        FieldSpecs specs;
        {
            const DbfFile dbf(dbfPath, OpenMode::ReadOnly);
            // FieldSpec is taken by value, so widening changes the copy that is pushed into specs.
            for (FieldSpec f : fieldSpecsOf(schemaOf(dbf))) {
                if (f.name == QLatin1String(c.dropField))
                    continue;
                if (f.name == QLatin1String(c.widenField))
                    f.size += 6;
                specs.push_back(f);
            }
        }
        specs.push_back({QStringLiteral("ZAK2"), FieldKind::Float});
        QStringList dropped;
        restructureTable(dbfPath, specs, &dropped);
        EXPECT_EQ(dropped, c.dropped);
        expectTDbfAgrees(dbfPath);
        if (!c.ourTags.empty()) {
            EXPECT_EQ(tdbfLocate(dbfPath, QStringLiteral("CODE"), QStringLiteral("130")), 13u);
        }
    }
}

TEST_F(MdxInterop, IndexesStayRightForTDbfThroughAppendsEditsAndDeletes)
{
    // Our tags, and a tag TDbf built, changed by us record by record.
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "our index" : "TDbf's index");
        const QString dbfPath = file(ours ? "price.dbf" : "tdbf.dbf");
        QStringList args{QStringLiteral("price"), QFileInfo(dbfPath).fileName(), QStringLiteral("1500"),
                         QStringLiteral("9"), QStringLiteral("--zak")};
        if (!ours)
            args << QStringLiteral("--mdx");
        make(dir.path(), args);
        if (ours)
            buildIndex(dbfPath, {{"NAME", "NAME"}, {"IDROW", "IDROW"}, {"PRICE1", "PRICE1"}});
        // A fixed seed makes the 900 operations repeat identically on each run.
        std::mt19937 rng(11);
        QList<std::uint32_t> probes;
        {
            DbfFile dbf(dbfPath, OpenMode::ReadWrite);
            const TableSchema schema = schemaOf(dbf);
            auto mdx = MdxFile::open(mdxPathOf(dbfPath), MdxFile::Mode::ReadWrite);
            std::vector<MdxKeySource> sources;
            for (int i = 0; i < mdx->tagCount(); ++i)
                sources.push_back(MdxKeySource::compile(mdx->tag(i).expression(), schema));
            const FieldDef &name = schema.fields[size_t(schema.indexOf(u"NAME"))];
            const FieldDef &idrow = schema.fields[size_t(schema.indexOf(u"IDROW"))];
            // pick reads recordCount on every call, so records appended earlier can be picked
            // later.
            auto pick = [&] { return std::uniform_int_distribution<std::uint32_t>(1, dbf.recordCount())(rng); };
            for (int op = 0; op < 900; ++op) {
                const std::uint32_t recno = pick();
                QByteArray rec = recordOf(dbf, recno);
                // op % 3 cycles through append (0), edit (1) and delete (2), 300 of each.
                const int what = op % 3;
                if (what == 2) {
                    // Deleting keeps the entries: only the flag changes.
                    dbf.setDeleted(recno, true);
                    continue;
                }
                // A new name (and for appends a new IDROW), made from another row's.
                const QByteArray other = recordOf(dbf, pick());
                std::memcpy(rec.data() + name.offset, other.constData() + name.offset, size_t(name.size));
                // One of the first six name bytes becomes a letter chosen from op, e.g. op 27
                // writes 'B', so the copied name usually differs from its source.
                rec[name.offset + std::uniform_int_distribution<int>(0, 5)(rng)] = char('A' + op % 26);
                // The first byte is set to a space, so a record read from a deleted row is
                // appended or written back as live.
                rec[0] = ' ';
                if (what == 0) {
                    // IDROW is 100000 plus op, right-justified to the field width, e.g. op 3 gives
                    // 100003.
                    const QByteArray id = QByteArray::number(100000 + op).rightJustified(idrow.size, ' ');
                    std::memcpy(rec.data() + idrow.offset, id.constData(), size_t(idrow.size));
                    const std::uint32_t added = dbf.appendRecord(rec.constData());
                    for (int i = 0; i < mdx->tagCount(); ++i)
                        ASSERT_TRUE(mdx->tag(i).insert(sources[size_t(i)].key(rec.constData()), added));
                    // op % 90 == 0 implies op % 3 == 0, so ops 0, 90, ..., 810 take 10 appended
                    // records as probes; likewise op % 90 == 1 takes 10 edited ones, 20 probes in
                    // all.
                    if (op % 90 == 0)
                        probes << added;
                } else {
                    // The old bytes are read before writeRecord, so update gets the old key of
                    // each tag along with the new one.
                    const QByteArray before = recordOf(dbf, recno);
                    dbf.writeRecord(recno, rec.constData());
                    for (int i = 0; i < mdx->tagCount(); ++i)
                        mdx->tag(i).update(sources[size_t(i)].key(before.constData()),
                                           sources[size_t(i)].key(rec.constData()), recno);
                    if (op % 90 == 1)
                        probes << recno;
                }
                // Flushes at ops 0, 150, ..., 750 write intermediate states of the open index.
                if (op % 150 == 0)
                    mdx->flush();
            }
        }
        if (ours) {
            expectTDbfAgrees(dbfPath, {}, {QStringLiteral("PRICE1")});
        } else {
            // TDbf's tree has its own layout (an abandoned first root, no
            // balance rule of ours): only TDbf's reading counts.
            const mdx_oracle::DumpReport report = mdx_oracle::dump(dbfPath);
            ASSERT_TRUE(report.tags.contains(QStringLiteral("NAME")));
            const mdx_oracle::TagReport &t = report.tags[QStringLiteral("NAME")];
            EXPECT_TRUE(t.checkOk) << t.errors.join(u'\n').toStdString();
            auto mdx = MdxFile::open(mdxPathOf(dbfPath), MdxFile::Mode::ReadOnly);
            // tag(0) is compared with TDbf's NAME order, so NAME must be the first tag in the file
            // TDbf wrote.
            EXPECT_EQ(orderOf(mdx->tag(0)), t.order);
        }
        // TDbf's index search in our trees finds the first live record of a name.
        DbfFile dbf(dbfPath, OpenMode::ReadOnly);
        const TableSchema schema = schemaOf(dbf);
        const FieldDef &name = schema.fields[size_t(schema.indexOf(u"NAME"))];
        auto mdx = MdxFile::open(mdxPathOf(dbfPath), MdxFile::Mode::ReadOnly);
        MdxTag &tag = *mdx->findTag(u"NAME");
        int found = 0;
        for (const std::uint32_t probe : probes) {
            const QByteArray rec = recordOf(dbf, probe);
            const QByteArray key = rec.mid(name.offset, name.size);
            std::uint32_t expected = 0;
            MdxCursor c(tag);
            // The expected answer walks entries with exactly the probe's key from the seek
            // position and takes the first whose record is not marked '*'; it stays 0 when every
            // such record is deleted.
            for (bool ok = c.seek(key); ok && c.key() == key; ok = c.next()) {
                if (recordOf(dbf, c.recno())[0] != '*') {
                    expected = c.recno();
                    break;
                }
            }
            // The key bytes are decoded and trimmed because dbflocate takes the field's text, not
            // its stored bytes.
            const QString text = schema.codePage->decode(key).trimmed();
            EXPECT_EQ(tdbfLocate(dbfPath, QStringLiteral("NAME"), text), expected) << text.toStdString();
            found += expected != 0;
        }
        // At least half of the 20 probes must find a live record, so a run in which every lookup
        // returns 0 fails.
        EXPECT_GE(found, probes.size() / 2);
    }
}

TEST_F(MdxInterop, TDbfReadsTheIndexAfterTableObjectsChangedTheRecords)
{
    // A table TDbf made without index, given tags by our table object, and a
    // table with TDbf's own index; records appended, edited and deleted
    // through two table objects.
    make(dir.path(), {QStringLiteral("keys"), QStringLiteral("k.dbf")});
    make(dir.path(),
         {QStringLiteral("price"), QStringLiteral("p.dbf"), QStringLiteral("600"), QStringLiteral("4"),
          QStringLiteral("--mdx")});
    for (const char *name : {"k.dbf", "p.dbf"}) {
        SCOPED_TRACE(name);
        const QString path = file(name);
        const bool keys = name[0] == 'k';
        // Only k.dbf, which dbfmake wrote without an index, gets index definitions from table a.
        Table a(path);
        if (keys) {
            a.addIndexDef(QStringLiteral("Name"), QStringLiteral("NAME"));
            a.addIndexDef(QStringLiteral("Code"), QStringLiteral("CODE"));
            a.addIndexDef(QStringLiteral("NameFirm"), QStringLiteral("NAME+FIRM"));
        }
        a.setIndexName(QStringLiteral("NAME"));
        a.open();
        // A second Table on the same file alternates with a on every op, so each object works on
        // records the other has changed.
        Table b(path);
        b.open();
        std::mt19937 rng(21);
        for (int op = 0; op < 120; ++op) {
            Table &t = op % 2 ? a : b;
            // Refreshes before each op so the object sees the records written through the other
            // one.
            t.refresh();
            const std::uint32_t n = t.recordCount();
            const std::uint32_t r = std::uniform_int_distribution<std::uint32_t>(1, n)(rng);
            // Names combine a letter, Cyrillic text and op, e.g. op 5 gives "F Имя 5", so they
            // pass through the code page.
            const QString newName = QStringLiteral("%1 Имя %2").arg(QChar(u'A' + op % 26)).arg(op);
            // op % 4 chooses the action: 0 appends, 3 deletes, and 1 and 2 edit; edits and deletes
            // are skipped when gotoBookmark fails for r.
            switch (op % 4) {
            case 0:
                t.append();
                t.field(u"NAME").setString(newName);
                // Only the keys table has a CODE field.
                if (keys)
                    t.field(u"CODE").setInteger(op);
                t.post();
                break;
            case 3:
                if (t.gotoBookmark(r))
                    t.deleteRecord();
                break;
            default:
                if (t.gotoBookmark(r)) {
                    t.edit();
                    t.field(u"NAME").setString(newName);
                    t.post();
                }
                break;
            }
        }
        // Both objects are closed before TDbf reads the files.
        a.close();
        b.close();
        if (keys) {
            expectTDbfAgrees(path);
        } else {
            const mdx_oracle::DumpReport report = mdx_oracle::dump(path);
            const mdx_oracle::TagReport &t = report.tags[QStringLiteral("NAME")];
            EXPECT_TRUE(t.checkOk) << t.errors.join(u'\n').toStdString();
            DbfFile dbf(path, OpenMode::ReadOnly);
            // For p.dbf only TDbf's check and the entry count are verified: the NAME tag must have
            // as many entries as the table has records.
            EXPECT_EQ(t.order.size(), int(dbf.recordCount()));
        }
    }
}
