#pragma once

#include "ConfigError.h"
#include "IniDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace config {

// One INI file by name. Every call reads or writes one value: each reader
// sees the last write. A read looks at the file's inode, size and times and
// reads it again only when they changed since the last read in this process.
// A missing file, section or key reads as the default; a write creates the
// file and the section and raises ConfigError "Unable to write to <file>"
// when the file cannot be written, leaving it as it was.
//
// A file that exists but cannot be read, or is damaged (see
// IniDocument::damage), reads as an empty one: every value is its default,
// and the first such read of the run reports it (kx::reportNotice). Writing
// into it raises ConfigError of kind NotWritten: the file stays for the
// administrator instead of becoming the defaults with one value.
class IniFile {
public:
    // Longest value a read returns; longer values are cut.
    static constexpr int kMaxValueLength = 2047;
    // Files above this size are refused as damaged rather than read.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

    explicit IniFile(QString fileName);

    const QString &fileName() const { return fileName_; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    void writeString(const QString &section, const QString &key, const QString &value) const;
    // Several values of one section in one write of the file; a refused name
    // or value writes none of them.
    void writeStrings(const QString &section, const std::vector<std::pair<QString, QString>> &values) const;

    // Decimal or "0x" hexadecimal; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    void writeInteger(const QString &section, const QString &key, int value) const;

    // Stored as "1" and "0"; any integer other than 0 reads as true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    void writeBool(const QString &section, const QString &key, bool value) const;

    // The user's short date and long time format; empty or unparsable gives the default.
    QDateTime readDateTime(const QString &section, const QString &key, const QDateTime &defaultValue) const;
    void writeDateTime(const QString &section, const QString &key, const QDateTime &value) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSections() const;
    // Key names of a section, in file order.
    QStringList readSection(const QString &section) const;
    // Values of a section's key lines in file order, also of keys that repeat.
    QStringList readSectionValues(const QString &section) const;

    // Why the file is read as empty although it exists; empty when it is read.
    QString damage() const;

private:
    struct Loaded {
        std::shared_ptr<const IniDocument> doc;
        QString problem; // why the file is not understood, empty when it is
    };
    Loaded read() const;
    // The document to read values from: empty when the file is not understood.
    std::shared_ptr<const IniDocument> load() const;
    ConfigError unreadable(const QString &problem, bool writing) const;
    void store(const IniDocument &doc) const;
    [[noreturn]] void failWrite() const;

    QString fileName_;
};

// Runs writes of what the program keeps for itself (window places, column
// widths), which a file that is not understood does not take: that file was
// reported when it was read, so they leave it without another message.
template <typename Write> void writeLayout(Write &&write)
{
    try {
        write();
    } catch (const ConfigError &e) {
        if (e.kind() != ConfigErrorKind::NotWritten)
            throw;
    }
}

} // namespace config
