#include "client/core/net/UserLogin.h"

#include <algorithm>

namespace qv::client {

protocol::Outcome<protocol::LoginReply> logIn(ServerConnection &connection, const QString &userCode,
                                              const QString &password)
{
    protocol::LoginArgs args;
    args.user = userCode;
    args.password = password;
    // A failed login is answered late on purpose (up to half a minute).
    return connection.request(args, std::max(connection.callTimeout(), 60'000));
}

bool serverRequiresLogin(const ServerConnection &connection)
{
    return connection.serverHello().loginRequired.value_or(false);
}

} // namespace qv::client
