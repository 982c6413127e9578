/*
 * Decodes the stored names of package entries and checks whether they may be written as files. A
 * pure ASCII name needs no decoding. Other names are decoded from code page 866 unless the UTF-8
 * flag is set, and invalid UTF-8 gives no name at all. entryTarget keeps only the last path part
 * and sets a refusal text for unusable names.
 */
#include "EntryNames.h"

#include "tables/LanguageDriver.h"

#include <QStringDecoder>

#include <algorithm>

namespace exchange {

namespace {

constexpr int kPackageCodePage = 866;

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

std::optional<QString> decodeEntryName(const QByteArray &raw, bool utf8Flag)
{
    // ASCII decodes the same under either flag, so the flag is not consulted.
    if (isAscii(raw))
        return QString::fromLatin1(raw);
    if (!utf8Flag)
        return codepages::CodePage::byNumber(kPackageCodePage).decode(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(raw);
    // The stateless decoder reports any invalid sequence in this single call.
    if (utf8.hasError())
        return std::nullopt;
    return name;
}

bool needsUtf8Flag(const QString &name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; });
}

EntryTarget entryTarget(const QString &storedName)
{
    EntryTarget target;
    if (storedName.endsWith(u'/') || storedName.endsWith(u'\\')) {
        target.isFolder = true;
        return target;
    }
    // Both separators count; with neither, cut is -1 and the whole name is kept.
    const qsizetype cut = std::max(storedName.lastIndexOf(u'/'), storedName.lastIndexOf(u'\\'));
    const QString name = storedName.mid(cut + 1);
    target.fileName = name;
    // An empty name, "." or ".." would name no file of its own.
    if (name.isEmpty() || name == u"." || name == u"..")
        target.refusal = QStringLiteral("недопустимое имя файла \"%1\"").arg(storedName);
    else if (name.contains(u':'))
        target.refusal = QStringLiteral("имя файла с диском или потоком \"%1\"").arg(storedName);
    else if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c == u'\x7f'; }))
        target.refusal = QStringLiteral("управляющие символы в имени файла \"%1\"").arg(storedName);
    return target;
}

} // namespace exchange
