// Program folders, databases and program runs for the upgrade tests. Every
// folder starts from the template and registry the build made.
#pragma once

#include "upgrade/UpgradeFolders.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <ostream>

// Readable failure messages for the texts the tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace qv::upgradetest {

QString binFile(const QString &name);
QString sourceFile(const QString &relative);

class ProgramFolder {
public:
    ProgramFolder();
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    upgrade::UpgradeFolders folders() const { return upgrade::UpgradeFolders(path()); }
    QString templateDatabase() const { return file(QStringLiteral("data/Sample/QvData.mdb")); }
    QString oldDatabase() const { return file(QStringLiteral("Setupbackup/QvData.mdb")); }
    // The demo account set 001, made by qvdemo.
    bool addDemo();
    // Setupbackup/QvData.mdb as a copy of the template, for a test to reshape.
    QString copyTemplateAsOld();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Runs statements on a SQLite file; the first error, empty when all ran.
QString exec(const QString &path, const QStringList &statements);
// Rows of a query, each value as text ("<null>" for NULL).
QList<QStringList> rows(const QString &path, const QString &sql);
QVariant scalar(const QString &path, const QString &sql);
QStringList tables(const QString &path);
QStringList columnNames(const QString &path, const QString &table);

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs a program to its end; without a display unless env says otherwise.
ProgramRun run(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env = QProcessEnvironment(), int timeoutMs = 120000);
// The environment of a run without any display.
QProcessEnvironment headlessEnvironment();

} // namespace qv::upgradetest
