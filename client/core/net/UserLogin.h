// The login on the server: the user's code and password are checked there
// against the account set the connection has open, and the server's session
// is bound to the user. The stored passwords never come to the client.
#pragma once

#include "client/core/net/ServerConnection.h"

namespace qv::client {

// The server's answer (which of the two login messages applies, or the user
// with ID, uCode, uName and gID); a failed call when the server could not
// check (no account set open, a lost connection).
protocol::Outcome<protocol::LoginReply> logIn(ServerConnection &connection, const QString &userCode,
                                              const QString &password);

// Whether the server refuses every call but a few until a login succeeds.
bool serverRequiresLogin(const ServerConnection &connection);

} // namespace qv::client
