// The scan that answers find keys before the word indexes are read: it
// looks for the bytes a word can begin with sixteen at a time, so words at
// every place of a name are tried against the plain word-by-word reference,
// across the blocks' edges, in the last bytes and past the 64th.
#include "grid/NameScan.h"
#include "codepages/CodePage.h"
#include "grid/WordIndex.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

bool reference(const grid::WordFolding &folding, const std::vector<std::vector<std::string>> &readings,
               const QByteArray &text)
{
    return std::any_of(readings.begin(), readings.end(), [&](const std::vector<std::string> &reading) {
        return std::all_of(reading.begin(), reading.end(), [&](const std::string &word) {
            return folding.beginsWord(text.constData(), std::size_t(text.size()), word);
        });
    });
}

TEST(NameScan, FindsWhatTheWordByWordCheckFindsWhereverTheWordStands)
{
    const codepages::CodePage &cp866 = codepages::CodePage::byNumber(866);
    const grid::WordFolding folding(cp866);
    struct Case {
        const char *typed;
        const char *name;
        bool found;
    } cases[] = {
        {"аспирин", "Аспирин", true},
        {"аспирин", "АСПИРИН кардио", true},
        {"кардио", "Аспирин-кардио", true}, // after a hyphen
        {"кардио", "Аспиринкардио", false}, // inside a word
        {"ершик", "Ёршик", true},
        {"rfhlbj", "кардио", true}, // typed on the Latin layout
        {"кар асп", "аспирин кардио", true},
        {"кар вал", "аспирин кардио", false},
        {"а", "", false},
        {"   ", "аспирин", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto readings = folding.typedReadings(QString::fromUtf8(c.typed));
        const grid::NameScan scan(folding, readings);
        for (const int width : {0, 15, 16, 17, 63, 64, 65, 80, 254, 300}) {
            SCOPED_TRACE(width);
            // The name at every place of a field of this width, blanks around.
            const QByteArray name = cp866.encode(QString::fromUtf8(c.name));
            for (int at = 0; at + name.size() <= width; at += std::max(1, int(width / 40))) {
                QByteArray field(width, ' ');
                field.replace(at, name.size(), name);
                ASSERT_EQ(scan.matches(field.constData(), std::size_t(field.size())), c.found) << at;
            }
        }
    }
}

// Random names of words the typed words begin, or almost do, in every case
// and with a letter before them: the scan agrees with the reference, also
// with more first bytes than one block of comparisons holds.
TEST(NameScan, AgreesWithTheReferenceOnRandomNames)
{
    const codepages::CodePage &cp866 = codepages::CodePage::byNumber(866);
    const grid::WordFolding folding(cp866);
    std::mt19937 random(20261213);
    const QStringList words = {QStringLiteral("Кардио"), QStringLiteral("аспирин"), QStringLiteral("ТАБЛ."),
                               QStringLiteral("100мг"),  QStringLiteral("№28"),     QStringLiteral("но-шпа"),
                               QStringLiteral("ёж"),     QStringLiteral("к"),       QStringLiteral("Zz")};
    const QStringList typed = {
        QStringLiteral("к"),   QStringLiteral("кард"),   QStringLiteral("асп таб"),
        QStringLiteral("шпа"), QStringLiteral("еж 100"), QStringLiteral("zz"),
        QStringLiteral("№"),   QStringLiteral("rfhl"),   QStringLiteral("а б в г д е ж з и к л м н о п р с т")};
    for (const QString &text : typed) {
        const auto readings = folding.typedReadings(text);
        const grid::NameScan scan(folding, readings);
        for (int n = 0; n < 400; ++n) {
            const int width = 1 + int(random() % 120);
            QString name;
            while (name.size() < width) {
                QString word = words.at(int(random() % words.size()));
                if (random() % 4 == 0)
                    word = word.toUpper();
                name += (random() % 5 == 0 ? QStringLiteral("ы") : QString()) + word
                    + QStringLiteral(" -,/").at(int(random() % 4));
            }
            const QByteArray field = cp866.encode(name.left(width));
            ASSERT_EQ(scan.matches(field.constData(), std::size_t(field.size())), reference(folding, readings, field))
                << text.toStdString() << " in " << name.left(width).toStdString();
        }
    }
}

} // namespace
