/*
 * Writes an account set's tables to a script file and reads such a file back. writeBackup hands
 * each table name that is not skipped to BackupWriter. The writer streams the table's rows through
 * a cursor in packets of 2000, turns every value into a literal by its Written class, and converts
 * each packet to GB 18030 with iconv before writing it to a QSaveFile. The file replaces its
 * target only on commit, after every table is written. readBackupFile reverses the encoding, and
 * backupFolder and backupFileName derive the destination from BackInfo.ini and a time.
 */
#include "server/Backup.h"

#include "common/DayNumber.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "schema/Ddl.h"

#include <QDir>
#include <QSaveFile>

#include <iconv.h>

namespace qv::server {

namespace {

enum class Written { Quoted, Plain, YesNo, Null };

// Text, memo and both date types are quoted, yes/no becomes True/False, blobs are never written,
// and every other type is written bare.
Written writtenAs(schema::ColumnType type)
{
    switch (type) {
    case schema::ColumnType::Text:
    case schema::ColumnType::Memo:
    case schema::ColumnType::Date:
    case schema::ColumnType::DateTime:
        return Written::Quoted;
    case schema::ColumnType::YesNo:
        return Written::YesNo;
    case schema::ColumnType::Blob:
        return Written::Null;
    default:
        return Written::Plain;
    }
}

// This is the fallback for columns the schema does not declare, classified by the kind of value
// the engine reports.
Written writtenAs(db::ValueKind kind)
{
    switch (kind) {
    case db::ValueKind::Text:
    case db::ValueKind::DateTime:
        return Written::Quoted;
    case db::ValueKind::Bool:
        return Written::YesNo;
    case db::ValueKind::Blob:
        return Written::Null;
    default:
        return Written::Plain;
    }
}

QString literal(const db::Value &value, Written how)
{
    // A null value is written as Null whatever its class, and a blob column as Null whatever its
    // value.
    if (db::isNull(value) || how == Written::Null)
        return QStringLiteral("Null");
    switch (how) {
    case Written::Quoted: {
        // Date-time values go through common::toDateText. Embedded single quotes are doubled, so
        // O'Brien becomes 'O''Brien'.
        QString text = value.typeId() == QMetaType::QDateTime ? common::toDateText(value.toDateTime())
                                                              : value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    case Written::YesNo:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // Doubles keep 17 significant digits, enough for the same double to be read back.
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 17);
        return value.toString();
    }
}

// Memo text may hold line breaks; one statement must stay on one line. A NUL
// is written as chr(0) too: no reader takes it raw inside a quoted text.
QString oneLine(QString statement)
{
    // CR LF is replaced before the single characters, so the pair becomes one splice: a<CR><LF>b
    // inside quotes becomes 'a' & chr(13) & chr(10) & 'b'. Each replacement closes the quoted
    // text, adds the chr() call and reopens the quote.
    statement.replace(QStringLiteral("\r\n"), QStringLiteral("' & chr(13) & chr(10) & '"));
    statement.replace(QLatin1Char('\n'), QStringLiteral("' & chr(10) & '"));
    statement.replace(QLatin1Char('\r'), QStringLiteral("' & chr(13) & '"));
    statement.replace(QChar(u'\0'), QStringLiteral("' & chr(0) & '"));
    return statement;
}

} // namespace

bool isSkippedByBackup(const QString &table)
{
    // These are case-sensitive substring tests anywhere in the name, while QY3 and QY1 must match
    // exactly.
    return table.contains(QLatin1String("MSys")) || table.contains(QLatin1String("rpt_"))
           || table.contains(QLatin1String("vi_")) || table == QLatin1String("QY3") || table == QLatin1String("QY1");
}

QString backupFolder(const QString &programFolder)
{
    common::IniFile ini(common::joinPath(programFolder, u"BackInfo.ini"));
    QString dir = ini.readString(u"Back", u"Dir");
    if (dir.isEmpty())
        dir = QStringLiteral("backup");
    // Backslashes become slashes so that a Windows-style setting resolves here. For example, Dir
    // bak\day with program folder /opt/qv gives /opt/qv/bak/day/, and an absolute Dir is only
    // cleaned.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative folder lies in the program folder, wherever the server was
    // started from.
    dir = QDir::cleanPath(QDir(programFolder).absoluteFilePath(dir));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString backupFileName(const QString &folder, const QDateTime &when)
{
    QDir().mkdir(folder); // one level, as the folder setting promises nothing more
    // Fourteen digits from year to second make the names sort by time; two backups within one
    // second get the same name.
    return folder + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("_备份数据.txt");
}

namespace {

// Converts between UTF-8 and GB 18030 a piece at a time.
class Gb18030 {
public:
    // A failed iconv_open still yields an object, with valid() false, so callers check it before
    // converting.
    explicit Gb18030(bool encode)
        : m_cd(encode ? iconv_open("GB18030", "UTF-8") : iconv_open("UTF-8", "GB18030"))
    {
    }
    ~Gb18030()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Gb18030(const Gb18030 &) = delete;
    Gb18030 &operator=(const Gb18030 &) = delete;
    bool valid() const { return m_cd != iconv_t(-1); }

    std::optional<QByteArray> convert(QByteArray in)
    {
        // Taking twice the input plus slack is enough, because converting between UTF-8 and GB
        // 18030 never more than doubles the byte count in either direction. The input is taken by
        // value since iconv needs a writable source pointer.
        QByteArray out(in.size() * 2 + 16, Qt::Uninitialized);
        char *src = in.data();
        size_t srcLeft = size_t(in.size());
        char *dst = out.data();
        size_t dstLeft = size_t(out.size());
        // A single iconv call converts the whole buffer; any failure discards the result.
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
            return std::nullopt;
        // dstLeft is the unused space, so the output is cut to exactly the bytes written.
        out.truncate(out.size() - qsizetype(dstLeft));
        return out;
    }

private:
    iconv_t m_cd;
};

class BackupWriter {
public:
    BackupWriter(db::Connection &connection, const schema::Schema &schema, QSaveFile &file)
        : m_connection(connection), m_schema(schema), m_file(file), m_encoder(true)
    {
    }

    bool writeTable(const QString &name, QString *error)
    {
        const schema::Table *known = m_schema.table(name);
        const QString table = known ? known->name : name;
        // A table of the schema is spelled as its script created it (PostgreSQL
        // folds the names); any other as the catalogue gave it.
        const QString engineTable = known ? schema::engineName(table, m_connection.traits().engine == db::Engine::Postgres
                                                                          ? schema::DdlEngine::Postgres
                                                                          : schema::DdlEngine::Sqlite)
                                          : m_connection.traits().quoteIdentifier(name);
        // A table the schema knows is spelled the same way in the query and in the script; any
        // other table is quoted for the query and written as given.
        auto cursor = m_connection.openCursor(QStringLiteral("select * from ") + engineTable);
        if (!cursor) {
            *error = m_connection.lastError().text();
            return false;
        }
        QString head;
        QList<Written> how;
        QList<db::Row> rows;
        // The delete line and insert head come with the first non-empty packet, so an empty table
        // writes nothing, not even its delete.
        while (!cursor->atEnd()) {
            rows.clear();
            // An empty fetch ends the loop even while atEnd() is still false.
            if (!cursor->fetch(2000, rows)) {
                *error = cursor->lastError().text();
                return false;
            }
            if (rows.isEmpty())
                break;
            QString text;
            if (head.isEmpty()) {
                head = insertHead(table, known, cursor->columns(), how);
                text += QStringLiteral("delete from ") + table + QStringLiteral("\r\n");
            }
            for (const db::Row &row : std::as_const(rows)) {
                QStringList values;
                for (qsizetype c = 0; c < row.size(); ++c)
                    values << literal(row[c], how.value(c, Written::Null));
                // oneLine runs before the CR LF separators are appended, so the separators stay
                // real line breaks while breaks inside values are spliced.
                text += oneLine(head + values.join(QLatin1Char(',')) + QStringLiteral(") ")) + QStringLiteral("\r\n\r\n");
            }
            if (!put(text, error))
                return false;
        }
        return true;
    }

    bool encoderReady() const { return m_encoder.valid(); }

private:
    // Names and classes follow the cursor's column order, so how[c] matches row[c].
    static QString insertHead(const QString &table, const schema::Table *known, const QList<db::ColumnInfo> &columns,
                              QList<Written> &how)
    {
        QStringList names;
        for (const db::ColumnInfo &column : columns) {
            const schema::Column *declared = known ? known->column(column.name) : nullptr;
            names << (declared ? declared->name : column.name);
            how << (declared ? writtenAs(declared->type) : writtenAs(column.kind));
        }
        return QStringLiteral("insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(','))
               + QStringLiteral(") Values(");
    }

    bool put(const QString &text, QString *error)
    {
        // Each packet's text is converted whole, so no character is ever split between iconv
        // calls.
        const auto bytes = m_encoder.convert(text.toUtf8());
        if (!bytes) {
            *error = QStringLiteral("the text cannot be written in code page 936");
            return false;
        }
        if (m_file.write(*bytes) != bytes->size()) {
            *error = m_file.errorString();
            return false;
        }
        return true;
    }

    db::Connection &m_connection;
    const schema::Schema &m_schema;
    QSaveFile &m_file;
    Gb18030 m_encoder;
};

} // namespace

bool writeBackup(db::Connection &connection, const QStringList &tables, const schema::Schema &schema,
                 const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and discards it when destroyed without commit(), so any
    // failure leaves an existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    BackupWriter writer(connection, schema, file);
    if (!writer.encoderReady()) {
        *error = QStringLiteral("code page 936 is not available");
        return false;
    }
    for (const QString &table : tables) {
        if (!isSkippedByBackup(table) && !writer.writeTable(table, error))
            return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString readBackupFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, or text that does not convert, gives the same empty string as
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Gb18030 decoder(false);
    const auto bytes = decoder.convert(file.readAll());
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

} // namespace qv::server
