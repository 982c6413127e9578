/*
 * Tests that CreateOrder turns the ordered rows of a filtered price table into an order file,
 * archive header and position rows, and that each check refuses before anything is written. The
 * fixture lays out an installation with an archive, an order template and an Order.ini mapping Qnt
 * to Zak, then opens a price table filtered to Zak<>0 with an OrderPricing on it, as the window
 * has it. input() builds the OrderInput each CreateOrder call reads. Failures are checked through
 * the OrderError message text and through the files and quantities they leave.
 */
#include "tests/support/OrderFixtures.h"

#include "ordering/OrderArchive.h"
#include "ordering/OrderAssociation.h"
#include "ordering/OrderCreation.h"
#include "ordering/OrderError.h"
#include "ordering/OrderPricing.h"
#include "ordering/OrderWorkCopy.h"

#include "config/IniFile.h"
#include "schema/ArchiveLayout.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ordering;
using namespace kx::testsupport;

namespace {

// A fixed time keeps the archived date, YEAR/MONTH and the yearly number restart the same on every
// run; it falls in 2008, so the 2007 headers below count as another year.
const QDateTime kNow(QDate(2008, 3, 10), QTime(14, 30));

// The second argument, "Qnt", is the template field being mapped, so a blank or all-space value
// falls back to a price field of that name. Keys are matched in lower case, Cyrillic "@" keywords
// included; a "?" prefix, an unknown keyword or a bare "@" give Nothing.
TEST(OrderAssociation, ValuesAreLowerCasedBeforeTheyAreRead)
{
    using S = OrderAssociation::Source;
    // field is checked only for PriceTableField cases, so it is left empty for the rest.
    struct Case {
        const char *value;
        S source;
        const char *field;
    } cases[] = {
        {"", S::PriceTableField, "Qnt"}, // missing key: the same-named field
        {"  ", S::PriceTableField, "Qnt"},
        {"Zak", S::PriceTableField, "zak"},
        {"CODEPST", S::PriceTableField, "codepst"},
        {"@номер заказа", S::OrderNumber, ""},
        {"@Дата", S::Date, ""},
        {"@ЦЕНА", S::Price, ""},
        {"@Получатель", S::Consignee, ""},
        {"@код получателя", S::ConsigneeId, ""},
        {"@Код Наценки", S::MarkupId, ""},
        {"@КОММЕНТАРИЙ", S::Comment, ""},
        {"?Zak", S::Nothing, ""},
        {"@unknown", S::Nothing, ""},
        {"@", S::Nothing, ""},
    };
    for (const Case &c : cases) {
        const OrderAssociation a = associationOf(QString::fromUtf8(c.value), QStringLiteral("Qnt"));
        EXPECT_EQ(a.source, c.source) << c.value;
        // Other sources carry no price field, so only the source is compared.
        if (c.source == S::PriceTableField) {
            EXPECT_EQ(a.field, QString::fromUtf8(c.field)) << c.value;
        }
    }
}

// The first number is the sub-customer and the second the order number; the folder gets exactly
// one separator whether or not it ends in a slash.
TEST(OrderFileName, NoSeparatorsNoLeadingZeros)
{
    EXPECT_EQ(orderFileName(QStringLiteral("/o/"), 1234, 17), QStringLiteral("/o/Z1234_17.dbf"));
    EXPECT_EQ(orderFileName(QStringLiteral("/o"), 5, 1), QStringLiteral("/o/Z5_1.dbf"));
}

// An installation with a price table open in order mode, as the window has it.
class OrderCreationTest : public ::testing::Test {
public: // the failure cases arrange the fixture from lambdas
    // headers starts empty, so SetUp lays out an empty archive; reset() calls SetUp again to
    // rebuild the same layout.
    void SetUp() override
    {
        createArchive(inst.archive(), headers);
        createTemplate(inst.program());
        association(QStringLiteral("Qnt"), QStringLiteral("Zak"));
    }
    // The Zak<>0 filter is the order view, so only rows with a quantity are visible; RecountTotals
    // must follow attach so that orderSum and positionCount start from the rows as written.
    void openPrices(const std::vector<PriceRow> &rows)
    {
        const QString path = inst.price() + QStringLiteral("price.dbf");
        createPriceTable(path, rows);
        prices = std::make_unique<tables::Table>(path);
        prices->open();
        prices->setFilter(QStringLiteral("Zak<>0"));
        prices->setFiltered(true);
        prices->first();
        pricing = std::make_unique<OrderPricing>(*prices, QStringLiteral("Price1"));
        pricing->attach();
        pricing->RecountTotals();
    }
    // Бинт has no zak, so three of the four rows are ordered: 2×10.5 + 1×4 + 3×0.125 = 25.375.
    std::vector<PriceRow> threeRows()
    {
        return {{.name = QStringLiteral("Анальгин"), .zak = 2, .price1 = 10.5, .code = 101},
                {.name = QStringLiteral("Бинт"), .price1 = 3, .code = 102},
                {.name = QStringLiteral("Вата"), .zak = 1, .price1 = 4, .code = 103},
                {.name = QStringLiteral("Грелка"), .zak = 3, .price1 = 0.125, .code = 104}};
    }
    // Each call adds or replaces one key in the Association section of the program folder's
    // Order.ini.
    void association(const QString &field, const QString &value)
    {
        config::IniFile(inst.program() + QStringLiteral("Order.ini"))
            .writeString(QStringLiteral("Association"), field, value);
    }
    // subCustomerId 5 puts the "Z5_" prefix on every order file name these tests expect.
    OrderInput input()
    {
        OrderInput in;
        in.prices = prices.get();
        in.priceField = pricing->priceField();
        in.message = message;
        in.consignee = QStringLiteral("Аптека №1");
        in.consigneeId = 12;
        in.markupId = 3;
        in.subCustomerId = 5;
        in.programFolder = inst.program();
        in.archiveFolder = inst.archive();
        in.ordersFolder = inst.orders();
        in.now = kNow;
        return in;
    }
    // Empties the installation and lays it out again.
    void reset()
    {
        // The open table is dropped before its folder is deleted, and openPrices must run again
        // before the next input().
        prices.reset();
        for (const QString &f : {inst.program(), inst.archive(), inst.orders(), inst.price()}) {
            QDir(f).removeRecursively();
            QDir().mkpath(f);
        }
        // SetUp rewrites the archive, template and Qnt=Zak association into the emptied folders.
        SetUp();
    }
    std::vector<StoredRecord> headerRows() { return readAll(inst.archive() + QStringLiteral("Archiv.dbf")); }
    std::vector<StoredRecord> positionRows() { return readAll(inst.archive() + QStringLiteral("ArchivPos.dbf")); }
    // Under the Zak<>0 filter this counts the rows that still hold a quantity, so it shows whether
    // an order cleared them.
    int quantitiesInView() { return int(prices->visibleRecords().size()); }
    // The filled work copy is built here and moved to the orders folder; it must not remain after
    // a successful order.
    QString workCopy() { return inst.program() + QStringLiteral("orderN.dbf"); }

    // Expects CreateOrder to fail with a message holding every part.
    void expectFailure(const QStringList &parts)
    {
        // CreateOrder must throw OrderError; returning normally fails the test, and any other
        // exception escapes to gtest.
        try {
            CreateOrder(input());
            ADD_FAILURE() << "no error";
        } catch (const OrderError &e) {
            for (const QString &p : parts)
                EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString() << " lacks " << p.toStdString();
        }
    }

    Installation inst;
    std::vector<ArchiveHeader> headers;
    std::unique_ptr<tables::Table> prices;
    std::unique_ptr<OrderPricing> pricing;
    QString message;
};

// The first order in an empty archive gets number 1 and id 1, and its file is named after
// sub-customer 5 and that number.
TEST_F(OrderCreationTest, FirstOrderArchivesHeaderAndPositionsAndClearsTheOrder)
{
    openPrices(threeRows());
    const CreatedOrder created = CreateOrder(input());
    EXPECT_EQ(created.number, 1);
    EXPECT_EQ(created.archiveId, 1);
    EXPECT_EQ(created.positions, 3);
    EXPECT_EQ(created.filePath, inst.orders() + QStringLiteral("Z5_1.dbf"));
    EXPECT_TRUE(QFileInfo::exists(created.filePath));
    EXPECT_FALSE(QFileInfo::exists(workCopy()));

    const auto header = headerRows();
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].at("IDROW").toInt(), 1);
    EXPECT_EQ(header[0].at("NUMZ").toInt(), 1);
    EXPECT_EQ(header[0].at("DATEZ").toDate(), kNow.date());
    // The archived sum is the 25.375 of the three ordered rows, stored with two decimals.
    EXPECT_DOUBLE_EQ(header[0].at("SUMMA").toDouble(), 25.38); // 25.375 in a field of 2 decimals
    EXPECT_EQ(header[0].at("PODR").toString(), QStringLiteral("Аптека №1"));
    EXPECT_EQ(header[0].at("YEAR").toInt(), 2008);
    EXPECT_EQ(header[0].at("MONTH").toInt(), 3);

    const auto pos = positionRows();
    ASSERT_EQ(pos.size(), 3u);
    const QStringList names{QStringLiteral("Анальгин"), QStringLiteral("Вата"), QStringLiteral("Грелка")};
    const double prices1[] = {10.5, 4, 0.125};
    const double quantities[] = {2, 1, 3};
    // Positions keep the view's order and skip Бинт, so DRUG runs 101, 103, 104, which is what
    // `102 + i` gives for i = 1 and 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pos[i].at("IDROW").toInt(), i + 1);
        EXPECT_EQ(pos[i].at("PARENT").toInt(), 1);
        EXPECT_EQ(pos[i].at("NAME").toString(), names[i]);
        EXPECT_DOUBLE_EQ(pos[i].at("PRICE").toDouble(), prices1[i]);
        EXPECT_DOUBLE_EQ(pos[i].at("QNT").toDouble(), quantities[i]);
        EXPECT_EQ(pos[i].at("DRUG").toInt(), i == 0 ? 101 : 102 + i);
        EXPECT_EQ(pos[i].at("CNTR").toString(), QStringLiteral("Россия"));
    }

    // After a successful order the quantities are cleared, so the Zak<>0 view is empty.
    EXPECT_EQ(quantitiesInView(), 0);
    // Every post rounds to cents: half cents may leave one behind.
    EXPECT_NEAR(pricing->orderSum(), 0, 0.0101);
    EXPECT_EQ(pricing->positionCount(), 0);
}

// The id follows the largest archived one whatever its year; the number follows the largest of
// this year or starts again at 1. Case two: ids 40 and 41 from 2007 give id 42 and number 1; case
// three: number 57 from January 2008 gives 58.
TEST_F(OrderCreationTest, NumbersRestartYearlyAndIdsKeepGrowing)
{
    struct Case {
        std::vector<ArchiveHeader> archive;
        int id;
        int number;
    } cases[] = {
        {{}, 1, 1},
        {{{40, 56, QDate(2007, 12, 1)}, {41, 57, QDate(2007, 12, 30)}}, 42, 1},
        {{{41, 57, QDate(2008, 1, 3)}}, 42, 58},
        {{{9, 3, QDate()}}, 10, 1}, // an empty date is another year
    };
    for (const Case &c : cases) {
        // Each case starts from its own archive, so both tables are removed before createArchive.
        QFile::remove(inst.archive() + QStringLiteral("Archiv.dbf"));
        QFile::remove(inst.archive() + QStringLiteral("ArchivPos.dbf"));
        createArchive(inst.archive(), c.archive);
        OrderArchive archive(inst.archive());
        // Only the next numbers are read; no order is created here.
        const ArchiveNumbers next = archive.nextNumbers(kNow);
        EXPECT_EQ(next.id, c.id);
        EXPECT_EQ(next.number, c.number);
    }
}

TEST_F(OrderCreationTest, PositionIdsFollowTheLastPosition)
{
    openPrices(threeRows());
    // The first order clears every quantity, so one row is given a quantity again to make a second
    // order of one position.
    CreateOrder(input());
    // The filter is lifted so that first() reaches Анальгин, whose Zak is now 0.
    prices->setFiltered(false);
    prices->first();
    prices->edit();
    prices->field(QStringLiteral("Zak")).setFloat(4);
    prices->post();
    prices->setFiltered(true);
    const CreatedOrder second = CreateOrder(input());
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.filePath, inst.orders() + QStringLiteral("Z5_2.dbf"));
    const auto pos = positionRows();
    ASSERT_EQ(pos.size(), 4u);
    // The single new position gets id 4, following the three of order 1, and points to header 2.
    EXPECT_EQ(pos[3].at("IDROW").toInt(), 4);
    EXPECT_EQ(pos[3].at("PARENT").toInt(), 2);
}

TEST_F(OrderCreationTest, PositionsEnterAnExistingProductionIndex)
{
    {
        // The archive window's statistics tag, made before any order.
        tables::Table positions(inst.archive() + "ArchivPos.dbf");
        // The index definition is made before the table is opened, so the file carries the Statist
        // tag before any order is written.
        positions.addIndexDef(QStringLiteral("Statist"), QStringLiteral("Drug"));
        positions.open();
    }
    openPrices(threeRows());
    CreateOrder(input());
    tables::Table positions(inst.archive() + "ArchivPos.dbf");
    positions.setIndexName(QStringLiteral("Statist"));
    positions.open();
    ASSERT_TRUE(positions.indexTagNames().contains(QStringLiteral("STATIST"), Qt::CaseInsensitive));
    // locate works only if the new positions entered the existing tag, which is ordered by Drug.
    ASSERT_TRUE(positions.locate(QStringLiteral("Drug"), 103));
    EXPECT_EQ(positions.field(QStringLiteral("Name")).asString(), QStringLiteral("Вата"));
    std::vector<int> drugs;
    for (positions.first(); !positions.eof(); positions.next())
        drugs.push_back(int(positions.field(QStringLiteral("Drug")).asInteger()));
    // Walking the Statist tag yields the ordered drugs in Drug order.
    EXPECT_EQ(drugs, (std::vector<int>{101, 103, 104}));
}

TEST_F(OrderCreationTest, TemplateFieldsAreFilledByTheirAssociation)
{
    // Keys and keywords are written in mixed case to show that both are matched
    // case-insensitively.
    association(QStringLiteral("NumZ"), QStringLiteral("@Номер заказа"));
    association(QStringLiteral("DateZ"), QStringLiteral("@ДАТА"));
    association(QStringLiteral("CodePst"), QString()); // blank: the same-named field
    association(QStringLiteral("PayID"), QStringLiteral("@код наценки"));
    // "?" is not a keyword, so Date stays null; "@прочее" below is also unknown, so Comment stays
    // null.
    association(QStringLiteral("Date"), QStringLiteral("?"));
    association(QStringLiteral("Podr"), QStringLiteral("@получатель"));
    association(QStringLiteral("Qnt"), QStringLiteral("ZAK"));
    association(QStringLiteral("Price"), QStringLiteral("@цена"));
    association(QStringLiteral("PodrCD"), QStringLiteral("@Код получателя"));
    association(QStringLiteral("Comment"), QStringLiteral("@прочее"));
    // Name has no key: the price table's Name.
    openPrices(threeRows());
    const CreatedOrder created = CreateOrder(input());
    const auto rows = readAll(created.filePath);
    ASSERT_EQ(rows.size(), 3u);
    // Row 1 is Вата, the second ordered row, with quantity 1, price 4 and code 103.
    const StoredRecord &r = rows[1];
    EXPECT_EQ(r.at("NUMZ").toInt(), 1);
    EXPECT_EQ(r.at("DATEZ").toDate(), kNow.date());
    EXPECT_EQ(r.at("CODEPST").toInt(), 103);
    EXPECT_EQ(r.at("PAYID").toInt(), 3);
    EXPECT_TRUE(r.at("DATE").isNull());
    EXPECT_EQ(r.at("PODR").toString(), QStringLiteral("Аптека №1"));
    EXPECT_DOUBLE_EQ(r.at("QNT").toDouble(), 1);
    EXPECT_DOUBLE_EQ(r.at("PRICE").toDouble(), 4);
    EXPECT_EQ(r.at("PODRCD").toInt(), 12);
    EXPECT_TRUE(r.at("COMMENT").isNull());
    EXPECT_EQ(r.at("NAME").toString(), QStringLiteral("Вата"));
}

// Only Qnt=Zak is in Order.ini here, so every other template field takes the price field of its
// own name when there is one.
TEST_F(OrderCreationTest, BlankKeysTakeTheSameNamedField)
{
    openPrices(threeRows());
    const auto rows = readAll(CreateOrder(input()).filePath);
    ASSERT_EQ(rows.size(), 3u);
    // CODEPST takes the price table's own CodePst, 101 for Анальгин.
    EXPECT_EQ(rows[0].at("CODEPST").toInt(), 101);
    EXPECT_DOUBLE_EQ(rows[0].at("QNT").toDouble(), 2); // Zak, as Order.ini says
    EXPECT_TRUE(rows[0].at("PRICE").isNull()); // no field "Price" in the price table
    EXPECT_TRUE(rows[0].at("NUMZ").isNull());
    EXPECT_EQ(rows[2].at("NAME").toString(), QStringLiteral("Грелка"));
}

// Without a usable Order.ini every field would take the same-named price
// field: the stock Qnt sent as the ordered quantity. Refused instead, before
// anything is written.
TEST_F(OrderCreationTest, WithoutAUsableOrderIniNothingIsWritten)
{
    // The ASSERT inside the lambda ends only the lambda, so a failed open is reported but the case
    // goes on.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    struct Case {
        const char *what;
        std::function<void(const QString &ini)> arrange;
        const char *says;
    } cases[] = {
        {"missing", [](const QString &ini) { QFile::remove(ini); }, "Не найден файл"},
        {"empty", [&](const QString &ini) { write(ini, {}); }, "пуст или повреждён"},
        {"garbage",
         [&](const QString &ini) {
             // 600 bytes from a fixed formula, which is not an ini file.
             QByteArray bytes;
             for (int i = 0; i < 600; ++i)
                 bytes += char((i * 37 + 11) % 256);
             write(ini, bytes);
         },
         "пуст или повреждён"},
        {"other section only", [&](const QString &ini) { write(ini, "[Fields]\nQnt=Zak\n"); }, "пуст или повреждён"},
        {"no quantity source",
         [&](const QString &ini) { write(ini, "[Association]\nQnt=\nNumZ=@номер заказа\nPrice=@цена\n"); },
         "количество (Zak)"},
        {"quantity from an unknown keyword", [&](const QString &ini) { write(ini, "[Association]\nQnt=?Zak\n"); },
         "количество (Zak)"},
    };
    // Each case rebuilds the installation, since an earlier case may have removed or spoiled
    // Order.ini.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        openPrices(threeRows());
        const QString ini = inst.program() + QStringLiteral("Order.ini");
        c.arrange(ini);
        // The message must name the ini path, the case's reason and that the order was not
        // created.
        expectFailure({ini, QString::fromUtf8(c.says), "Заказ не сформирован"});
        EXPECT_TRUE(headerRows().empty());
        EXPECT_TRUE(positionRows().empty());
        EXPECT_TRUE(QDir(inst.orders()).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(workCopy()));
        // All three quantities are still in view, so the refusal came before the quantities were
        // cleared.
        EXPECT_EQ(quantitiesInView(), 3);
    }
}

// The key of the quantity may be written in any letter case, and the
// template's field may have any name.
TEST_F(OrderCreationTest, QuantityMappedUnderAnyNameIsEnough)
{
    // Both the default Order.ini and the template are replaced, so only "order.INI" and the Kolvo
    // field remain.
    QFile::remove(inst.program() + "Order.ini");
    QFile::remove(inst.program() + "order.dbf");
    createTemplate(inst.program(), {{QStringLiteral("Kolvo"), tables::FieldKind::Float, 12, 3}});
    QFile ini(inst.program() + "order.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Both the key and the price field name are in mixed case.
    ini.write("[Association]\nKOLVO=zAk\n");
    ini.close();
    openPrices(threeRows());
    const auto rows = readAll(CreateOrder(input()).filePath);
    ASSERT_EQ(rows.size(), 3u);
    // Row 2 is Грелка, whose Zak is 3.
    EXPECT_DOUBLE_EQ(rows[2].at("KOLVO").toDouble(), 3);
}

// The message is split into 50-character pieces, one per written row, and what does not fit into
// the rows is lost.
TEST_F(OrderCreationTest, MessageIsSpreadFiftyCharactersPerRow)
{
    QString text;
    // 120 letters give pieces of 50, 50 and 20.
    for (int i = 0; i < 120; ++i)
        text += QChar(u'а' + i % 32);
    struct Case {
        int rows;
        std::vector<QString> comments;
    } cases[] = {
        {3, {text.left(50), text.mid(50, 50), text.mid(100)}},
        {2, {text.left(50), text.mid(50, 50)}}, // the rest is dropped
    };
    // The association goes into Order.ini once; each case reopens only the price table.
    association(QStringLiteral("Comment"), QStringLiteral("@комментарий"));
    for (const Case &c : cases) {
        auto rows = threeRows();
        // With Грелка's quantity removed, only two rows are written, so the last 20 letters are
        // dropped.
        if (c.rows == 2)
            rows[2].zak.reset();
        // The table is closed before its file is removed and written anew.
        prices.reset();
        QFile::remove(inst.price() + QStringLiteral("price.dbf"));
        openPrices(rows);
        message = text;
        const auto written = readAll(CreateOrder(input()).filePath);
        ASSERT_EQ(written.size(), c.comments.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i].at("COMMENT").toString(), c.comments[i]) << c.rows << " " << i;
    }
}

// A view with no ordered row still archives a header with sum 0 and writes an order file with no
// rows.
TEST_F(OrderCreationTest, EmptyViewStillArchivesAHeaderAndWritesAnEmptyFile)
{
    openPrices({{.name = QStringLiteral("A"), .price1 = 1}});
    const CreatedOrder created = CreateOrder(input());
    EXPECT_EQ(created.positions, 0);
    EXPECT_TRUE(readAll(created.filePath).empty());
    ASSERT_EQ(headerRows().size(), 1u);
    EXPECT_DOUBLE_EQ(headerRows()[0].at("SUMMA").toDouble(), 0);
    EXPECT_TRUE(positionRows().empty());
}

// The view shows three new rows but only A has a nonzero quantity; B has none and C has 0, so one
// position is written.
TEST_F(OrderCreationTest, OnlyRowsWithAQuantityAreOrderedInAnyView)
{
    openPrices({{.name = QStringLiteral("A"), .zak = 1, .price1 = 1, .newFlag = 1},
                {.name = QStringLiteral("B"), .price1 = 1, .newFlag = 1},
                {.name = QStringLiteral("C"), .zak = 0, .price1 = 1, .newFlag = 1}});
    prices->setFilter(QStringLiteral("NewFlg=1"));
    const CreatedOrder created = CreateOrder(input());
    EXPECT_EQ(created.positions, 1);
    EXPECT_EQ(readAll(created.filePath).size(), 1u);
}

// The archived sum is that of the archived positions, also where the view
// (the new arrivals) shows fewer ordered rows than the window's sum counts.
TEST_F(OrderCreationTest, ArchivedSumIsTheSumOfTheArchivedPositions)
{
    // Zak<>0 shows A, B and D: 2×1.25 + 3×4 + 1×0.1 = 14.6. NewFlg=1 shows A, C and D, and C has
    // no quantity: 2.5 + 0.1 = 2.6.
    const struct {
        const char *filter;
        double sum;
    } cases[] = {{"Zak<>0", 14.6}, {"NewFlg=1", 2.6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        // reset gives each case a fresh archive, so row 0 is that case's header.
        reset();
        openPrices({{.name = QStringLiteral("A"), .zak = 2, .price1 = 1.25, .newFlag = 1},
                    {.name = QStringLiteral("B"), .zak = 3, .price1 = 4},
                    {.name = QStringLiteral("C"), .price1 = 9, .newFlag = 1},
                    {.name = QStringLiteral("D"), .zak = 1, .price1 = 0.1, .newFlag = 1}});
        prices->setFilter(QString::fromLatin1(c.filter));
        // first() follows the new filter so that the view starts at its first row.
        prices->first();
        CreateOrder(input());
        double positions = 0;
        for (const StoredRecord &p : positionRows())
            positions += p.at("QNT").toDouble() * p.at("PRICE").toDouble();
        EXPECT_NEAR(positions, c.sum, 1e-9);
        EXPECT_DOUBLE_EQ(headerRows().at(0).at("SUMMA").toDouble(), c.sum);
    }
}

// Each failure found before writing leaves no archive row, no order file and
// every quantity in place, and says which file is the cause.
TEST_F(OrderCreationTest, ChecksStopBeforeAnythingIsWritten)
{
    // Each case arranges one fault after the prices are open; the two cases without an arrange
    // step put the fault into OrderInput further down.
    struct Case {
        const char *what;
        std::function<void(OrderCreationTest &)> arrange;
        std::function<QStringList(OrderCreationTest &)> message;
    } cases[] = {
        {"template missing", [](OrderCreationTest &t) { QFile::remove(t.inst.program() + "order.dbf"); },
         [](OrderCreationTest &t) {
             return QStringList{t.inst.program() + "order.dbf", "Заказ не сформирован"};
         }},
        {"archive missing", [](OrderCreationTest &t) { QFile::remove(t.inst.archive() + "ArchivPos.dbf"); },
         [](OrderCreationTest &t) {
             return QStringList{"Не найден файл", t.inst.archive() + "ArchivPos.dbf"};
         }},
        {"filled copy of an earlier order",
         [](OrderCreationTest &t) {
             // A template copy holding a record stands for an earlier order whose file was never
             // moved out.
             QFile::copy(t.inst.program() + "order.dbf", t.workCopy());
             tables::Table w(t.workCopy());
             w.open();
             w.append();
             w.field(QStringLiteral("NumZ")).setInteger(77);
             w.post();
         },
         [](OrderCreationTest &t) {
             return QStringList{t.workCopy(), "Перенесите"};
         }},
        {"no sub-customer", [](OrderCreationTest &) {},
         [](OrderCreationTest &) { return QStringList{"SubCustomer.dbf"}; }},
        {"price field missing", [](OrderCreationTest &) {},
         [](OrderCreationTest &) { return QStringList{"нет поля Price7"}; }},
    };
    // reset rebuilds the installation so that each case has exactly one fault.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        openPrices(threeRows());
        c.arrange(*this);
        // Any file already in the orders folder under this name in another letter case is read
        // first, so that it can be checked afterwards.
        const QByteArray earlierFile = [&] {
            QFile f(inst.orders() + "z5_1.DBF");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        OrderInput in = input();
        // -1 stands for a missing sub-customer, and the message must name SubCustomer.dbf.
        if (QString(c.what) == "no sub-customer")
            in.subCustomerId = -1;
        // Price7 is not a field of the price table.
        if (QString(c.what) == "price field missing")
            in.priceField = QStringLiteral("Price7");
        try {
            CreateOrder(in);
            ADD_FAILURE() << "no error";
        } catch (const OrderError &e) {
            for (const QString &p : c.message(*this))
                EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
        }
        // The header rows are read only where Archiv.dbf exists.
        if (QFileInfo::exists(inst.archive() + "Archiv.dbf")) {
            EXPECT_TRUE(headerRows().empty());
        }
        // No order file is created, and any earlier one must keep its bytes.
        EXPECT_FALSE(QFileInfo::exists(inst.orders() + "Z5_1.dbf"));
        QFile earlier(inst.orders() + "z5_1.DBF");
        if (earlier.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(earlier.readAll(), earlierFile) << "an order file was replaced";
        }
        // All three quantities are still in view after each refusal.
        EXPECT_EQ(quantitiesInView(), 3);
    }
}

// An order number is never given twice: a file of that number in the orders
// folder (any letter case) is passed over and left as it is.
TEST_F(OrderCreationTest, NumbersWhoseFileIsInTheOrdersFolderArePassedOver)
{
    // The orders folder already holds numbers 1 and 2 under different letter cases.
    for (const char *name : {"z5_1.DBF", "Z5_2.dbf"}) {
        QFile f(inst.orders() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    openPrices(threeRows());
    const CreatedOrder created = CreateOrder(input());
    // Numbers 1 and 2 are passed over because files with those names exist, so the order gets
    // number 3 and the header keeps that number.
    EXPECT_EQ(created.number, 3);
    EXPECT_EQ(created.filePath, inst.orders() + QStringLiteral("Z5_3.dbf"));
    EXPECT_EQ(readAll(created.filePath).size(), 3u);
    ASSERT_EQ(headerRows().size(), 1u);
    EXPECT_EQ(headerRows()[0].at("NUMZ").toInt(), 3);
    // The existing files keep their content.
    for (const char *name : {"z5_1.DBF", "Z5_2.dbf"}) {
        QFile f(inst.orders() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("earlier")) << name;
    }
}

// An archive table cut short (its header counts more records than the file
// holds) would give a number already sent: refused, naming the table.
TEST_F(OrderCreationTest, ArchiveTableCutShortIsRefused)
{
    // Each archive table in turn is cut short after a complete order.
    for (const char *table : {"Archiv.dbf", "ArchivPos.dbf"}) {
        SCOPED_TRACE(table);
        reset();
        openPrices(threeRows());
        // The second order gets one position from Анальгин, made by the edit below.
        CreateOrder(input()); // order 1: one header, three positions
        prices->setFiltered(false);
        prices->first();
        prices->edit();
        prices->field(QStringLiteral("Zak")).setFloat(4);
        prices->post();
        prices->setFiltered(true);
        const QString path = inst.archive() + table;
        QFile f(path);
        const qint64 size = f.size();
        tables::Table t(path);
        t.open();
        const qint64 recordSize = t.schema().recordSize;
        t.close();
        // Dropping one record plus the one-byte end mark leaves a file shorter than its header's
        // record count says.
        ASSERT_TRUE(f.resize(size - 1 - recordSize)); // the last record and the end mark gone
        const auto headersBefore = headerRows().size();
        // The message must name the cut table.
        expectFailure({path, "повреждена", "Заказ не сформирован"});
        EXPECT_EQ(headerRows().size(), headersBefore);
        EXPECT_FALSE(QFileInfo::exists(inst.orders() + "Z5_2.dbf"));
        // One quantity is in view, Анальгин's 4, which a refused order leaves in place.
        EXPECT_EQ(quantitiesInView(), 1);
    }
}

// A work copy with no records is replaced, not refused, and is gone after the move.
TEST_F(OrderCreationTest, EmptyCopyLeftBehindIsReplacedByAFreshOne)
{
    QFile::copy(inst.program() + "order.dbf", workCopy());
    openPrices(threeRows());
    EXPECT_EQ(readAll(CreateOrder(input()).filePath).size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(workCopy()));
}

// An Integer field one digit wide cannot hold 12, so filling the work copy fails.
TEST_F(OrderCreationTest, FillFailureWritesNothingToTheArchive)
{
    QFile::remove(inst.program() + "order.dbf");
    createTemplate(inst.program(), {{QStringLiteral("Qnt"), tables::FieldKind::Integer, 1}});
    association(QStringLiteral("Qnt"), QStringLiteral("Zak"));
    openPrices({{.name = QStringLiteral("A"), .zak = 12, .price1 = 1}});
    // The message names the work copy, says nothing went to the archive and that the order was not
    // created; the copy is removed and the quantity kept.
    expectFailure({workCopy(), "В архив ничего не записано", "Заказ не сформирован"});
    EXPECT_TRUE(headerRows().empty());
    EXPECT_FALSE(QFileInfo::exists(workCopy()));
    EXPECT_EQ(quantitiesInView(), 1);
}

// Writing the archive fails after the header: the second position's 12 does not fit a one-digit
// QNT.
TEST_F(OrderCreationTest, ArchiveFailureTellsWhatTheArchiveHolds)
{
    QFile::remove(inst.archive() + "Archiv.dbf");
    QFile::remove(inst.archive() + "ArchivPos.dbf");
    auto fields = archivePositionFields();
    for (tables::FieldSpec &f : fields)
        if (f.name == schema::archive::kQnt)
            f = {f.name, tables::FieldKind::Integer, 1}; // too small for 12
    createArchive(inst.archive(), {}, fields);
    openPrices(
        {{.name = QStringLiteral("A"), .zak = 2, .price1 = 1}, {.name = QStringLiteral("B"), .zak = 12, .price1 = 1}});
    // The message gives the order number, "1 из 2" for two ordered positions and the archive path,
    // and says no order file was made and the quantities were kept.
    expectFailure(
        {"№ 1", "1 из 2", inst.archive() + "Archiv.dbf", "Файл заказа не создан", "количества в заказе сохранены"});
    // The header row stays in the archive, while no order file or work copy is left.
    EXPECT_EQ(headerRows().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(inst.orders() + "Z5_1.dbf"));
    EXPECT_FALSE(QFileInfo::exists(workCopy()));
    EXPECT_EQ(quantitiesInView(), 2);
}

// Moving into /proc fails after the archive is written; the message names the work copy and the
// target, and both the filled copy and the quantities are kept.
TEST_F(OrderCreationTest, FailedMoveKeepsTheFilledCopyAndTheQuantities)
{
    // Nothing can be created in /proc, not even by root.
    if (!QFileInfo(QStringLiteral("/proc")).isDir())
        GTEST_SKIP() << "no /proc";
    openPrices(threeRows());
    OrderInput in = input();
    // Z5_1.dbf cannot be created in /proc, so the move step fails.
    in.ordersFolder = QStringLiteral("/proc/");
    try {
        CreateOrder(in);
        ADD_FAILURE() << "no error";
    } catch (const OrderError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("записан в архив"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(workCopy())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("/proc/Z5_1.dbf"))) << e.message().toStdString();
    }
    EXPECT_EQ(headerRows().size(), 1u);
    EXPECT_EQ(readAll(workCopy()).size(), 3u);
    EXPECT_EQ(quantitiesInView(), 3);
    // The next order refuses to overwrite that copy.
    in.ordersFolder = inst.orders();
    // The filled copy left by the failed move is refused, like any filled copy, and keeps its
    // three rows.
    expectFailure({workCopy()});
    EXPECT_EQ(readAll(workCopy()).size(), 3u);
}

} // namespace
