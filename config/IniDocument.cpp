/*
 * Reads INI bytes into a list of lines, each keeping its original text along with a parsed kind,
 * name and value. serialize then writes unchanged lines back as they were, and setValue touches
 * only its key's line. The bytes decode as code page 1251 unless they begin with a UTF-8 byte
 * order mark, and serialize writes them back the same way. Parsing records only the first sign of
 * damage. The first line ending seen becomes the ending for every line on writing. Lookups scan
 * linearly: findSection locates a header, and sectionEnd bounds its lines at the next header.
 */
#include "IniDocument.h"

#include "codepages/CodePage.h"

#include <QStringDecoder>

namespace config {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Codes 0 to 32 cover space, tab, CR, LF and the other control characters.
bool isBlank(QChar c) { return c.unicode() <= 0x20; }

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const codepages::CodePage &windowsCyrillic() { return codepages::CodePage::byNumber(1251); }

} // namespace

// Example: "\t key \r" becomes "key".
QString trimIniText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    QString text;
    // Zero bytes are checked on the raw bytes. Every later damage check tests isEmpty first, so
    // only the first reason found is kept.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        doc.damage_ = QStringLiteral("a zero byte at offset %1").arg(zero);
    if (bytes.startsWith(kUtf8Bom)) {
        doc.utf8_ = true;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes.mid(kUtf8Bom.size()));
        if (decoder.hasError() && doc.damage_.isEmpty())
            doc.damage_ = QStringLiteral("text that is not UTF-8 after a UTF-8 byte order mark");
    } else {
        text = windowsCyrillic().decode(bytes);
    }

    // With mixed endings, the first one wins and all lines get it on writing. A file with no line
    // break keeps the default "\r\n", and a final line that had no break gets one.
    bool endingChosen = false;
    qsizetype pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        ++lineNumber;
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Line line;
        line.text = text.mid(pos, end - pos);
        qsizetype next = end;
        if (next < text.size()) {
            // "\r\n" ends one line, while "\r" or "\n" alone each end a line, so "a\r\rb" gives
            // "a", "", "b". A trailing break adds no empty last line, so serialize reproduces it.
            const bool crlf = text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n';
            if (!endingChosen) {
                doc.lineEnd_ = crlf ? QStringLiteral("\r\n") : QString(text[next]);
                endingChosen = true;
            }
            next += crlf ? 2 : 1;
        }
        pos = next;

        const QString trimmed = trimIniText(line.text);
        bool understood = trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#');
        if (trimmed.startsWith(u'[')) {
            // The last ']' closes the name, so "[a]b]" is named "a]b". "[abc" with no ']' still
            // takes "abc" as its name but is marked as damage.
            const qsizetype close = trimmed.lastIndexOf(u']');
            line.kind = Kind::Section;
            line.name = trimIniText(QStringView(trimmed).mid(1, close > 0 ? close - 1 : -1));
            understood = close > 0;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(u';')) {
            const qsizetype eq = trimmed.indexOf(u'=');
            // The line is split at the first '=', so the value may itself contain '='. A line
            // starting with '=' is not a key and counts as damage.
            if (eq > 0) {
                line.kind = Kind::Key;
                line.name = trimIniText(QStringView(trimmed).left(eq));
                line.value = trimIniText(QStringView(trimmed).mid(eq + 1));
                understood = true;
            }
        }
        if (!understood && doc.damage_.isEmpty())
            doc.damage_ = QStringLiteral("line %1 is neither a section, a key nor a comment").arg(lineNumber);
        // Every line is kept, parsed or not, so that serialize reproduces it.
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString text;
    for (const Line &line : lines_) {
        text += line.text;
        text += lineEnd_;
    }
    if (utf8_)
        return kUtf8Bom + text.toUtf8();
    return windowsCyrillic().encode(text);
}

// Only the first header of a name is found. Keys under a later header with the same name are never
// read or written.
qsizetype IniDocument::findSection(QStringView section) const
{
    const QString name = trimIniText(section);
    for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, name))
            return i;
    return -1;
}

// For the last section, this returns lines_.size().
qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(lines_.size()) && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const QString name = trimIniText(key);
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && sameName(lines_[i].name, name))
            return lines_[i].value;
    return std::nullopt;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = trimIniText(section);
    const QString keyName = trimIniText(key);
    Line keyLine;
    keyLine.kind = Kind::Key;
    keyLine.name = keyName;
    keyLine.value = trimIniText(value);
    // The key name is trimmed in the text, but the value is written as given; only the stored
    // value is trimmed. A new section goes at the very end of the text with no blank line before
    // it.
    keyLine.text = keyName + u'=' + value;

    qsizetype header = findSection(sectionName);
    if (header < 0) {
        Line headerLine;
        headerLine.kind = Kind::Section;
        headerLine.name = sectionName;
        headerLine.text = u'[' + sectionName + u']';
        lines_.push_back(std::move(headerLine));
        lines_.push_back(std::move(keyLine));
        return;
    }
    const qsizetype end = sectionEnd(header);
    qsizetype lastContent = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        Line &line = lines_[i];
        // Only the first matching key is replaced, the same one that value() returns; later
        // duplicates are left as they are.
        if (line.kind == Kind::Key && sameName(line.name, keyName)) {
            keyLine.name = line.name; // the key keeps its spelling in the file
            keyLine.text = line.name + u'=' + value;
            line = std::move(keyLine);
            return;
        }
        // Comments count as content. Example: a header at 0, a key at 1, a blank at 2 and the next
        // header at 3 put the new key at index 2.
        if (!trimIniText(line.text).isEmpty())
            lastContent = i;
    }
    // New keys go after the section's last non-blank line, before the blank
    // lines that separate it from the next section.
    lines_.insert(lines_.begin() + lastContent + 1, std::move(keyLine));
}

bool IniDocument::hasSection(QStringView section) const { return findSection(section) >= 0; }

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Line &line : lines_)
        if (line.kind == Kind::Section)
            names << line.name;
    return names;
}

QStringList IniDocument::keyNames(QStringView section) const
{
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            names << lines_[i].name;
    return names;
}

std::vector<std::pair<QString, QString>> IniDocument::entries(QStringView section) const
{
    std::vector<std::pair<QString, QString>> found;
    const qsizetype header = findSection(section);
    if (header < 0)
        return found;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            found.emplace_back(lines_[i].name, lines_[i].value);
    return found;
}

} // namespace config
