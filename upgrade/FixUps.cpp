/*
 * Holds a fixed list of update statements and runs them in list order through the target runner,
 * counting those that succeed; a statement that fails is reported to the log and does not stop the
 * rest.
 */
#include "upgrade/FixUps.h"

namespace qv::upgrade {

const QStringList &fixUpStatements()
{
    // Built once on the first call and shared by every later call.
    static const QStringList statements{
        QStringLiteral("update CGSHZB c,YG y set c.ygid=y.id where c.ywy=y.xm"),
        QStringLiteral("update LLZB c,YG y set c.ygid=y.id where c.jsr=y.xm"),
        QStringLiteral("update inv_itemlist c,YG y set c.ygid=y.id where c.Employee=y.xm"),
        QStringLiteral("update hp set zt=false"),
        QStringLiteral("update cgshzb set nzk=1 where nzk=0"),
        QStringLiteral("update cgsh set nzk=1 where nzk=0"),
        QStringLiteral("update xskdzb set nzk=1 where nzk=0"),
        QStringLiteral("update xskd set nzk=1 where nzk=0"),
    };
    return statements;
}

int runFixUps(sql::SqlRunner &runner, UpgradeLog &log)
{
    int ran = 0;
    for (const QString &statement : fixUpStatements()) {
        sql::RunError error;
        if (runner.execute(statement, &error))
            ++ran;
        else
            log.fixUpFailed(statement, error.text());
    }
    return ran;
}

} // namespace qv::upgrade
