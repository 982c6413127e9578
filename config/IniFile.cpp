/*
 * Reads and writes single values of an INI file through a process-wide table of parsed documents,
 * keyed by file name. A repeated read skips parsing while the file's device, inode, size and both
 * change times stay the same. Readers go through load, which calls read and turns any problem into
 * a one-time notice and the shared empty document. Writers check names and values, refuse a file
 * that read reports a problem for, change a copy of the parsed document and hand it to store.
 * store forgets the kept entry before writing, so the next read parses the new text.
 */
#include "IniFile.h"

#include "ConfigError.h"
#include "IniDateTime.h"
#include "IniDocument.h"
#include "IniNumbers.h"

#include "errors/Notices.h"
#include "files/FileWriteError.h"
#include "files/WholeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <memory>
#include <optional>
#include <sys/stat.h>

namespace config {

namespace {

bool hasLineBreak(const QString &text)
{
    // Carriage return, line feed and NUL all count here, and writeStrings refuses a section, key
    // or value that holds any of them.
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// Each unreadable file is reported once a run, however often it is read.
bool firstReport(const QString &path)
{
    // The set is shared by every thread, so each lookup and insert runs under this mutex. load
    // passes absolute paths, so two relative names of one file are reported once.
    static QMutex mutex;
    static QSet<QString> reported;
    const QMutexLocker lock(&mutex);
    if (reported.contains(path))
        return false;
    reported.insert(path);
    return true;
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

namespace {

// The file a read saw: while none of this changes, its text is what was read.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // Both times are compared to the nanosecond. The status-change time also moves on a write,
    // which catches a rewrite that kept the size and the modification time.
    timespec modified{};
    timespec changed{};

    explicit FileIdentity(const struct stat &st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {
    }
    // Two identities are equal only when all five fields match. timespec has no operator==, hence
    // the lambda.
    bool operator==(const FileIdentity &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified)
            && same(changed, other.changed);
    }
};

// One kept read holds three things: the identity taken before the bytes were read, the shared
// parsed document, and its damage text. Keeping the damage text means a damaged file is still seen
// as damaged without being parsed again.
struct KeptRead {
    FileIdentity identity;
    std::shared_ptr<const IniDocument> doc;
    QString problem;
};

// What was read of each settings file, kept while the file stays the same:
// the windows' idle rules read the settings on every pass of the event loop,
// and a look at the file's inode, size and times costs a twentieth of reading
// and parsing it. A write replaces the file (a new inode) or forgets it here.
class KeptReads {
public:
    // Returns a copy of the entry only while the file still matches the kept identity. A stale
    // entry stays in the table until the next keep replaces it or forget removes it.
    std::optional<KeptRead> find(const QString &fileName, const FileIdentity &identity)
    {
        const QMutexLocker lock(&mutex_);
        const auto it = kept_.constFind(fileName);
        if (it == kept_.constEnd() || !(it->identity == identity))
            return std::nullopt;
        return *it;
    }
    void keep(const QString &fileName, KeptRead read)
    {
        const QMutexLocker lock(&mutex_);
        // insert replaces any earlier entry for the same name.
        kept_.insert(fileName, std::move(read));
    }
    void forget(const QString &fileName)
    {
        const QMutexLocker lock(&mutex_);
        kept_.remove(fileName);
    }

private:
    QMutex mutex_;
    QHash<QString, KeptRead> kept_;
};

// This is a function-local static, so one table serves the whole process and is built on first
// use.
KeptReads &keptReads()
{
    static KeptReads reads;
    return reads;
}

std::shared_ptr<const IniDocument> emptyDocument()
{
    // Parsed once from empty bytes and handed out as const to every caller that has no usable
    // file.
    static const auto empty = std::make_shared<const IniDocument>(IniDocument::parse({}));
    return empty;
}

} // namespace

// The path is tried with stat first. When it is a regular file matching the kept identity, the
// kept document and problem return without opening the file. Otherwise the results are: a missing
// file gives the empty document and no problem; a failed open or read gives the empty document
// with a problem; an oversized file throws; any other file is parsed and kept.
IniFile::Loaded IniFile::read() const
{
    struct stat seen {};
    // stat follows links, so a link is matched by its target's identity. A failed stat or a
    // non-regular file goes on to the full read.
    if (::stat(QFile::encodeName(fileName_).constData(), &seen) == 0 && S_ISREG(seen.st_mode))
        if (std::optional<KeptRead> kept = keptReads().find(fileName_, FileIdentity(seen)))
            return {std::move(kept->doc), std::move(kept->problem)};
    QFile file(fileName_);
    // A missing file is not a problem: the defaults apply, and a write creates the file.
    if (!file.exists())
        return {emptyDocument(), {}};
    if (!file.open(QIODevice::ReadOnly))
        return {emptyDocument(), QStringLiteral("cannot be opened: %1").arg(file.errorString())};
    // This throws instead of returning a problem, so the error passes through load as well. For
    // example, a file of 9437184 bytes exceeds 8388608 and raises TooLarge.
    if (file.size() > kMaxFileSize) {
        const QString path = QFileInfo(fileName_).absoluteFilePath();
        throw ConfigError(ConfigErrorKind::TooLarge, path,
                          QStringLiteral("The settings file %1 is too large (%2 bytes)").arg(path).arg(file.size()));
    }
    // Taken before the bytes are read: a change while reading is read again next time.
    struct stat opened {};
    // fstat on the open handle identifies the file actually being read, not whatever the path
    // names by now. If fstat fails, nothing is kept and the next read parses again.
    const bool identified = ::fstat(file.handle(), &opened) == 0 && S_ISREG(opened.st_mode);
    // At most kMaxFileSize + 1 bytes are read, which bounds memory even if the file grew after the
    // size check.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return {emptyDocument(), QStringLiteral("cannot be read: %1").arg(file.errorString())};
    auto doc = std::make_shared<const IniDocument>(IniDocument::parse(bytes));
    // The parser's damage text becomes the problem. load then returns the empty document instead
    // of this partly understood one.
    QString damage = doc->damage();
    if (identified)
        keptReads().keep(fileName_, {FileIdentity(opened), doc, damage});
    return {std::move(doc), std::move(damage)};
}

// Builds the error without throwing it. writing selects NotWritten, which writeLayout swallows;
// otherwise Unreadable is built, which load only reports as a notice.
ConfigError IniFile::unreadable(const QString &problem, bool writing) const
{
    const QString path = QFileInfo(fileName_).absoluteFilePath();
    if (writing)
        return ConfigError(ConfigErrorKind::NotWritten, path,
                           QStringLiteral("Nothing is written to the settings file %1: %2").arg(path, problem));
    return ConfigError(ConfigErrorKind::Unreadable, path,
                       QStringLiteral("The settings file %1 is not read: %2").arg(path, problem));
}

std::shared_ptr<const IniDocument> IniFile::load() const
{
    Loaded loaded = read();
    // Any problem, whether from opening, reading or damage, makes every value fall back to its
    // default. The notice goes out only on the first such read of this absolute path in the run.
    if (loaded.problem.isEmpty())
        return std::move(loaded.doc);
    if (firstReport(QFileInfo(fileName_).absoluteFilePath()))
        kx::reportNotice(unreadable(loaded.problem, false));
    return emptyDocument();
}

// Goes through read, so an unchanged file is not parsed again.
QString IniFile::damage() const { return read().problem; }

void IniFile::failWrite() const
{
    throw ConfigError(ConfigErrorKind::Unwritable, QFileInfo(fileName_).absoluteFilePath(),
                      QStringLiteral("Unable to write to %1").arg(QFileInfo(fileName_).absoluteFilePath()));
}

void IniFile::store(const IniDocument &doc) const
{
    const QString path = QFileInfo(fileName_).absoluteFilePath();
    // Written in place the file may keep its inode, size and times' second.
    keptReads().forget(fileName_);
    try {
        // A writable file in a folder that refuses new files is still
        // written, in place; otherwise the new text replaces the old whole.
        files::writeFile(fileName_, doc.serialize(), files::InPlace::WhenFolderRefuses);
    } catch (const files::FileWriteError &e) {
        // A full disk is told apart as NoSpace. The writer's own message is passed along with the
        // error.
        throw ConfigError(e.noSpace() ? ConfigErrorKind::NoSpace : ConfigErrorKind::Unwritable, path,
                          QStringLiteral("Unable to write to %1").arg(path), e.message());
    }
}

// Stored and default values are both cut to kMaxValueLength characters. For example, a
// 3000-character value comes back as its first 2047.
QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QString> value = load()->value(section, key);
    if (!value)
        return defaultValue.left(kMaxValueLength);
    return value->left(kMaxValueLength);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    writeStrings(section, {{key, value}});
}

// Every pair is checked before the file is touched, so one bad name or value refuses the whole
// batch. Then the document is read once, copied, changed and stored at most once.
void IniFile::writeStrings(const QString &section, const std::vector<std::pair<QString, QString>> &values) const
{
    for (const auto &[key, value] : values) {
        // A ']' in the section or a '=' in the key would split the header or key line. A key that
        // trims to nothing is refused as well.
        if (hasLineBreak(section) || section.contains(u']') || hasLineBreak(key) || key.contains(u'=')
            || trimIniText(key).isEmpty())
            throw ConfigError(ConfigErrorKind::InvalidValue, QFileInfo(fileName_).absoluteFilePath(),
                              QStringLiteral("Invalid settings name [%1] %2 for %3")
                                  .arg(section, key, QFileInfo(fileName_).absoluteFilePath()));
        if (hasLineBreak(value))
            throw ConfigError(ConfigErrorKind::InvalidValue, QFileInfo(fileName_).absoluteFilePath(),
                              QStringLiteral("The value of %1 in [%2] holds a line break and cannot be written to %3")
                                  .arg(key, section, QFileInfo(fileName_).absoluteFilePath()));
    }
    const QFileInfo info(fileName_);
    // An existing path that is not a file, or is not writable, fails early as Unwritable. A
    // missing path passes, and store creates it.
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        failWrite();
    // Never a default text with one value in place of a file not understood.
    Loaded loaded = read();
    if (!loaded.problem.isEmpty())
        throw unreadable(loaded.problem, true);
    // A value stored already is not written again: nothing to lose on a full disk.
    bool changed = false;
    // A copy is taken because the kept document is shared with readers and is const.
    IniDocument doc = *loaded.doc;
    for (const auto &[key, value] : values) {
        // The stored value is compared with the trimmed new text. A value that differs only by
        // surrounding blanks therefore counts as unchanged.
        if (doc.value(section, key) == trimIniText(value))
            continue;
        doc.setValue(section, key, value);
        changed = true;
    }
    // When every value already matches, neither the file nor the kept read is touched.
    if (changed)
        store(doc);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> value = load()->value(section, key);
    if (!value)
        return defaultValue;
    // The text is cut before parsing. An unparsable value gives the default, the same as an absent
    // one; for example "0x1F" reads as 31.
    return parseIniInteger(QStringView(*value).left(kMaxValueLength)).value_or(defaultValue);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    writeString(section, key, QString::number(value));
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any nonzero integer reads as true. A non-integer such as "yes" fails to parse and gives the
    // default as 1 or 0.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QDateTime IniFile::readDateTime(const QString &section, const QString &key, const QDateTime &defaultValue) const
{
    const std::optional<QString> value = load()->value(section, key);
    if (!value)
        return defaultValue;
    // The text is cut before parsing. An unparsable date gives the default.
    return parseIniDateTime(value->left(kMaxValueLength)).value_or(defaultValue);
}

void IniFile::writeDateTime(const QString &section, const QString &key, const QDateTime &value) const
{
    writeString(section, key, formatIniDateTime(value));
}

bool IniFile::sectionExists(const QString &section) const { return load()->hasSection(section); }

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return load()->value(section, key).has_value();
}

QStringList IniFile::readSections() const { return load()->sectionNames(); }

QStringList IniFile::readSection(const QString &section) const { return load()->keyNames(section); }

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList values;
    // Gives the value of every key line in file order, repeated keys included, each cut to
    // kMaxValueLength.
    for (const auto &[key, value] : load()->entries(section))
        values << value.left(kMaxValueLength);
    return values;
}

} // namespace config
