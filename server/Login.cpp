// Login: the user's code is found without regard to case and the password
// compared exactly against AppUser of the bound account set, here on the
// server, so the stored passwords never travel to a client that has not
// logged in. A failed login is answered late (LoginThrottle) and logged with
// the peer's address and the code, never the password.
#include "server/Operations.h"

namespace qv::server {

namespace {

// The password is not in the statement: it is compared here, not in SQL, so
// neither the statement log nor the database's own log can show it.
const QString kUsers = QStringLiteral("select ID, uCode, uName, uPassword, gID from AppUser");

QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A code as the log shows it: one line, not too long.
QString loggedCode(const QString &code)
{
    QString shown = code.left(40);
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return shown;
}

} // namespace

CallResult login(Session &session, RemoteObject, const protocol::LoginArgs &args)
{
    SessionDatabase &business = session.business();
    if (!business.isDescribed())
        return failure(QStringLiteral("没有连接帐套：请先调用 ConnectAct"), QStringLiteral("database"));
    protocol::ErrorInfo error;
    const auto users = business.run(kUsers, &error);
    if (!users)
        return failure(error);

    const db::Row *found = nullptr;
    for (const db::Row &row : users->rows) {
        if (row.size() >= 5 && textOf(row[1]).compare(args.user, Qt::CaseInsensitive) == 0) {
            found = &row;
            break;
        }
    }
    ServerContext &context = session.context();
    protocol::LoginReply reply;
    if (found && textOf((*found)[3]) == args.password) {
        SessionUser user;
        user.id = (*found)[0].toLongLong();
        user.code = textOf((*found)[1]);
        user.name = textOf((*found)[2]);
        user.groups = textOf((*found)[4]);
        reply.userId = user.id;
        reply.uCode = user.code;
        reply.uName = user.name;
        reply.gID = user.groups;
        session.setUser(user);
        context.loginThrottle.succeeded(session.address());
        context.events.add(QStringLiteral("%1 以 %2 登录").arg(session.peer(), user.code));
        return success(reply);
    }
    reply.status = found ? protocol::LoginStatus::WrongPassword : protocol::LoginStatus::UnknownUser;
    reply.message = QString::fromUtf8(found ? protocol::kWrongPasswordText : protocol::kUnknownUserText);
    const int delay = context.loginThrottle.failed(session.address());
    context.events.add(QStringLiteral("登录失败：%1 用户代码“%2”（%3，第 %4 次，%5 毫秒后应答）")
                           .arg(session.address(), loggedCode(args.user),
                                found ? QStringLiteral("密码错误") : QStringLiteral("没有这个用户"))
                           .arg(context.loginThrottle.failures(session.address()))
                           .arg(delay));
    CallResult result = success(reply);
    result.replyDelayMs = delay;
    return result;
}

} // namespace qv::server
