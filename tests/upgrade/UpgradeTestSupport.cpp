/*
 * Helpers for the upgrade tests that build a temporary program folder from the template and
 * registry the build produced, run programs without a display while capturing their output, and
 * read or change SQLite files through the db connection layer. Each database helper opens its own
 * connection per call, so no file stays open between calls. Failures come back as values instead
 * of exceptions: exec returns the error text, rows a single "<error>" row, scalar the text
 * "<error>", and tables and columnNames empty lists.
 */
#include "UpgradeTestSupport.h"

#include "db/ConnectionFactory.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qv::upgradetest {

QString binFile(const QString &name)
{
    // Joins the build-time binary folder and the name with "/".
    return QStringLiteral(QV_BIN_DIR "/") + name;
}

QString sourceFile(const QString &relative)
{
    // Joins the build-time source folder and the relative path with "/".
    return QStringLiteral(QV_SOURCE_DIR "/") + relative;
}

ProgramFolder::ProgramFolder()
{
    // A temporary folder that could not be made leaves the object invalid without copying
    // anything.
    if (!m_dir.isValid())
        return;
    QDir().mkpath(file(QStringLiteral("data/Sample")));
    // Valid only when both the template and the registry were copied. QFile::copy refuses an
    // existing destination, which the fresh temporary folder does not have.
    m_valid = QFile::copy(binFile(QStringLiteral("data/Sample/QvData.mdb")), templateDatabase())
        && QFile::copy(binFile(QStringLiteral("data/QvSys.mdb")), file(QStringLiteral("data/QvSys.mdb")));
}

bool ProgramFolder::addDemo()
{
    // qvdemo receives the folder path. Success means exit code 0, and its output is dropped.
    return run(binFile(QStringLiteral("qvdemo")), {path()}).exitCode == 0;
}

QString ProgramFolder::copyTemplateAsOld()
{
    QDir().mkpath(file(QStringLiteral("Setupbackup")));
    // The old file is removed first because QFile::copy does not overwrite. The old path is
    // returned on success and an empty string otherwise.
    QFile::remove(oldDatabase());
    return QFile::copy(templateDatabase(), oldDatabase()) ? oldDatabase() : QString();
}

namespace {

std::unique_ptr<db::Connection> open(const QString &path)
{
    return db::openConnection(db::ConnectionDescriptor::sqlite(path));
}

} // namespace

QString exec(const QString &path, const QStringList &statements)
{
    db::Error error;
    // Statements run one by one. The first failure returns that statement's error text and skips
    // the rest, and a connection that cannot be opened returns the open error.
    auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(path), &error);
    if (!connection)
        return error.text();
    for (const QString &sql : statements) {
        if (!connection->exec(sql))
            return connection->lastError().text();
    }
    return {};
}

QList<QStringList> rows(const QString &path, const QString &sql)
{
    QList<QStringList> result;
    auto connection = open(path);
    // A missing connection or a failed query gives one row holding "<error> " plus the error text,
    // or the path when no connection was made.
    const auto set = connection ? connection->query(sql) : std::nullopt;
    if (!set)
        return {{QStringLiteral("<error> ") + (connection ? connection->lastError().text() : path)}};
    for (const db::Row &row : set->rows) {
        QStringList texts;
        for (const db::Value &value : row) {
            // NULL becomes "<null>", bool "1" or "0", and bytes lowercase hex. A date-time at
            // midnight drops its time, so 2024-01-05 00:00 gives "2024-01-05" while 2024-01-05
            // 08:30 gives "2024-01-05 08:30:00".
            if (db::isNull(value))
                texts << QStringLiteral("<null>");
            else if (value.typeId() == QMetaType::Bool)
                texts << (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            else if (value.typeId() == QMetaType::QDateTime)
                texts << value.toDateTime().toString(value.toDateTime().time() == QTime(0, 0)
                                                         ? QStringLiteral("yyyy-MM-dd")
                                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (value.typeId() == QMetaType::QByteArray)
                texts << QString::fromLatin1(value.toByteArray().toHex());
            else
                texts << value.toString();
        }
        result << texts;
    }
    return result;
}

QVariant scalar(const QString &path, const QString &sql)
{
    auto connection = open(path);
    const auto value = connection ? connection->queryValue(sql) : std::nullopt;
    // On failure the text "<error>" comes back, so callers' toInt or toLongLong of it yield 0.
    return value ? *value : QVariant(QStringLiteral("<error>"));
}

QStringList tables(const QString &path)
{
    auto connection = open(path);
    const auto names = connection ? connection->tableNames() : std::nullopt;
    return names.value_or(QStringList());
}

QStringList columnNames(const QString &path, const QString &table)
{
    QStringList names;
    auto connection = open(path);
    const auto columns = connection ? connection->columns(table) : std::nullopt;
    for (const db::TableColumn &c : columns.value_or(QList<db::TableColumn>()))
        names << c.name;
    return names;
}

QProcessEnvironment headlessEnvironment()
{
    // The system environment without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM. Callers add
    // QT_QPA_PLATFORM back when they need a platform.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                QStringLiteral("QT_QPA_PLATFORM")})
        env.remove(name);
    return env;
}

ProgramRun run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
               int timeoutMs)
{
    QProcess process;
    // An empty env means the headless one, so a caller cannot start a program with no variables at
    // all.
    process.setProcessEnvironment(env.isEmpty() ? headlessEnvironment() : env);
    process.start(program, arguments);
    ProgramRun result;
    // A program that fails to start or outlives the timeout is killed and waited for. exitCode
    // stays -1 and err names the program and Qt's error text, while out stays empty.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not run to its end: %2").arg(program, process.errorString());
        return result;
    }
    // A crash also yields -1, so -1 never passes as a program's own exit code here.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both channels are read only after the end and decoded as UTF-8.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace qv::upgradetest
