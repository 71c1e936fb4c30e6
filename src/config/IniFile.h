#pragma once

// A small INI file held in memory: section header lines "[Name]" and key lines
// "Key=Value". Section and key names are compared ignoring ASCII case. Lines the
// program does not change (other sections, comments, unparsable lines, even bytes
// that are not UTF-8) are written back exactly as they were read, in their order.
//
// Values are UTF-8. A value is written as it is unless it has leading or trailing
// white space, begins with a quotation mark or contains a control character; then it
// is written in quotation marks, with \\ for a backslash, \" for a quotation mark and
// \xHH for a control character. So every value text reads back unchanged and a value
// can never start a new line. Reading removes white space around the value and one
// pair of enclosing quotation marks; unknown escapes inside them stay as they are.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

// Raised by UpdateFile when the file cannot be written; the message names the file.
class EIniFileError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

class TIniFile
{
  public:
    // Reads the file when it exists. An existing file that cannot be read leaves the
    // object empty and makes UpdateFile refuse, so that no section is lost.
    explicit TIniFile(const QString &AFileName);

    // Key names of the section in file order, spelt as in the file.
    [[nodiscard]] QStringList ReadSection(const QString &ASection) const;
    [[nodiscard]] QString ReadString(const QString &ASection, const QString &AKey,
                                     const QString &ADefault) const;
    // The default when the key is missing or its value is not a decimal integer.
    [[nodiscard]] int ReadInteger(const QString &ASection, const QString &AKey, int ADefault) const;
    // True for a non-zero integer value.
    [[nodiscard]] bool ReadBool(const QString &ASection, const QString &AKey, bool ADefault) const;

    // Section and key names are the program's own identifiers: no "=", "]" or line breaks.
    void WriteString(const QString &ASection, const QString &AKey, const QString &AValue);
    void WriteInteger(const QString &ASection, const QString &AKey, int AValue);
    void WriteBool(const QString &ASection, const QString &AKey, bool AValue);

    // Replaces the file atomically; it is readable and writable by its owner only.
    // Throws EIniFileError when that fails or when the file could not be read before.
    void UpdateFile() const;

  private:
    enum TLineKind { lkOther, lkSection, lkKey };

    struct TLine
    {
        TLineKind Kind = lkOther;
        QByteArray Raw; // the line without its line break, written back unchanged
        QString Name;   // section or key name
        QString Value;  // decoded value of a key line
    };

    void ReadFile();
    static TLine ParseLine(const QByteArray &ARaw, bool AInSection);
    static TLine KeyLine(const QString &AKey, const QString &AValue);
    static TLine SectionLine(const QString &ASection);
    qsizetype FindSection(const QString &ASection) const;
    // Indexes of the key lines below the section header AHeader; none for -1.
    QVector<qsizetype> KeyLines(qsizetype AHeader) const;
    qsizetype FindKey(const QString &ASection, const QString &AKey) const;
    qsizetype AppendSection(const QString &ASection);
    // AFormat names the file as %1 and the reason as %2.
    [[noreturn]] void RaiseError(const QString &AFormat, const QString &ADetail) const;

    QString FFileName;
    QVector<TLine> FLines;
#ifdef Q_OS_WIN
    QByteArray FLineBreak = QByteArrayLiteral("\r\n");
#else
    QByteArray FLineBreak = QByteArrayLiteral("\n");
#endif
    bool FHasBom = false;
    QString FReadError; // set when an existing file could not be read
};
