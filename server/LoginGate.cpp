// What a session may do before it has logged in, where [Server] RequireLogin
// is 1: read the account-set list, bind an account set, read the user list's
// codes and names, look for and download a newer client, and log in.
// Everything else is refused with "请先登录" and changes nothing. After the
// login, storing a client for the self-update is the super-user's alone.
//
// A read is recognised from the statement's tokens: it must be a SELECT whose
// every name is the one table the dataset is for or one of the columns allowed
// from it, so no other table, no function and no hidden column (uPassword in
// a WHERE or a sub-query) can be named.
#include "server/Operations.h"

#include "sql/Lexer.h"

namespace qv::server {

namespace {

const QString kLoginFirst = QStringLiteral("请先登录");
const QString kPhase = QStringLiteral("login");

struct AllowedRead {
    const char *dataset;
    const char *table;
    QStringList columns; // empty: every column of the table, and "*"
};

const QList<AllowedRead> &allowedReads()
{
    static const QList<AllowedRead> reads{
        {"dspAccounts", "Act_QVSys", {}},
        {"pVersionInfor", "VersionInfor", {}},
        {"pAccountTemp", "VersionInfor", {}},
        {"pAppUser", "AppUser", {QStringLiteral("ID"), QStringLiteral("uCode"), QStringLiteral("uName")}},
    };
    return reads;
}

const QStringList &readKeywords()
{
    static const QStringList words{
        QStringLiteral("select"), QStringLiteral("distinct"), QStringLiteral("from"), QStringLiteral("where"),
        QStringLiteral("and"),    QStringLiteral("or"),       QStringLiteral("not"),  QStringLiteral("order"),
        QStringLiteral("by"),     QStringLiteral("asc"),      QStringLiteral("desc"), QStringLiteral("is"),
        QStringLiteral("null"),   QStringLiteral("like"),     QStringLiteral("in"),   QStringLiteral("between"),
    };
    return words;
}

std::optional<std::vector<sql::Token>> tokensOf(const QString &statement)
{
    try {
        return sql::Lexer(statement).tokenize();
    } catch (const sql::TranslateException &) {
        return std::nullopt;
    }
}

bool isName(const sql::Token &token)
{
    if (token.kind == sql::TokenKind::BracketIdentifier)
        return true;
    return token.kind == sql::TokenKind::Identifier && !readKeywords().contains(token.text, Qt::CaseInsensitive);
}

// Whether the statement only reads the allowed columns of the read's table.
bool isAllowedRead(Session &session, const AllowedRead &read, const QString &statement)
{
    const auto tokens = tokensOf(statement);
    if (!tokens || tokens->empty() || !tokens->front().isKeyword(u"select"))
        return false;
    const QString table = QString::fromLatin1(read.table);
    QStringList columns = read.columns;
    if (columns.isEmpty()) {
        if (const schema::Table *t = session.context().schema.table(table)) {
            for (const schema::Column &c : t->columns)
                columns.append(c.name);
        }
    }
    bool namesTable = false;
    for (const sql::Token &token : *tokens) {
        switch (token.kind) {
        case sql::TokenKind::End:
        case sql::TokenKind::String:
        case sql::TokenKind::Integer:
        case sql::TokenKind::Number:
        case sql::TokenKind::Date:
            continue;
        case sql::TokenKind::Symbol:
            if (token.text == QLatin1String(";"))
                return false;
            if (token.text == QLatin1String("*") && !read.columns.isEmpty())
                return false;
            continue;
        case sql::TokenKind::Identifier:
        case sql::TokenKind::BracketIdentifier:
            if (!isName(token))
                continue;
            if (token.text.compare(table, Qt::CaseInsensitive) == 0) {
                namesTable = true;
                continue;
            }
            if (!columns.contains(token.text, Qt::CaseInsensitive))
                return false;
            continue;
        }
    }
    return namesTable;
}

const AllowedRead *allowedReadOf(const Provider &provider)
{
    for (const AllowedRead &read : allowedReads()) {
        if (provider.name() == QLatin1String(read.dataset))
            return &read;
    }
    return nullptr;
}

CallResult loginFirst()
{
    return failure(kLoginFirst, kPhase);
}

// Cursors a session may hold before its login: the few lists of the login.
constexpr int kCursorsBeforeLogin = 16;

std::optional<CallResult> checkOpen(Session &session, RemoteObject object, const protocol::OpenArgs &args)
{
    const bool releases = args.release > 0 && session.cursor(args.release);
    if (session.cursorCount() - (releases ? 1 : 0) >= kCursorsBeforeLogin) {
        return failure(QStringLiteral("登录前最多打开 %1 个游标：请先关闭不用的数据集，或先登录").arg(kCursorsBeforeLogin),
                       kPhase);
    }
    const Provider *provider = object == RemoteObject::Business
                                   ? session.context().providers.find(object, args.dataset)
                                   : nullptr;
    const AllowedRead *read = provider ? allowedReadOf(*provider) : nullptr;
    if (!read)
        return loginFirst();
    const QString statement = args.statement ? *args.statement : session.currentStatement(*provider);
    if (!isAllowedRead(session, *read, statement))
        return loginFirst();
    return std::nullopt;
}

// Blob columns of the client versions only (the download of a newer client).
std::optional<CallResult> checkFetchBlobs(Session &session, RemoteObject object, const protocol::FetchBlobsArgs &args)
{
    const Provider *provider = object == RemoteObject::Business
                                   ? session.context().providers.find(object, args.dataset)
                                   : nullptr;
    const AllowedRead *read = provider ? allowedReadOf(*provider) : nullptr;
    if (!read || !read->columns.isEmpty())
        return loginFirst();
    CallResult failed;
    const auto statement = statementOfRows(session, object, *provider, args.cursor, &failed);
    if (!statement)
        return failed;
    if (!isAllowedRead(session, *read, *statement))
        return loginFirst();
    return std::nullopt;
}

std::optional<CallResult> beforeLogin(Session &session, RemoteObject object, const protocol::Arguments &arguments)
{
    switch (protocol::operationOf(arguments)) {
    case protocol::Operation::Login:
    case protocol::Operation::ConnectAct:
        return object == RemoteObject::Business ? std::nullopt : std::optional(loginFirst());
    case protocol::Operation::Fetch:
    case protocol::Operation::CloseCursor:
        // Cursors exist only for the reads allowed below.
        return std::nullopt;
    case protocol::Operation::Open:
        return checkOpen(session, object, std::get<protocol::OpenArgs>(arguments));
    case protocol::Operation::FetchBlobs:
        return checkFetchBlobs(session, object, std::get<protocol::FetchBlobsArgs>(arguments));
    default:
        return loginFirst();
    }
}

bool namesVersions(const QString &statement)
{
    const auto tokens = tokensOf(statement);
    if (!tokens)
        return true; // what cannot be read is not let through
    for (const sql::Token &token : *tokens) {
        if ((token.kind == sql::TokenKind::Identifier || token.kind == sql::TokenKind::BracketIdentifier)
            && token.text.compare(QLatin1String("VersionInfor"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSelect(const QString &statement)
{
    const auto tokens = tokensOf(statement);
    return tokens && !tokens->empty() && tokens->front().isKeyword(u"select");
}

// Whether the call would write the stored client versions.
bool writesVersions(Session &session, RemoteObject object, const QString &dataset, const QString &statement,
                    bool write)
{
    const Provider *provider = session.context().providers.find(object, dataset);
    if (!provider || !provider->onRegistry())
        return false;
    if (provider->baseTable && provider->baseTable->name.compare(QLatin1String("VersionInfor"), Qt::CaseInsensitive) == 0
        && write)
        return true;
    return (write || !isSelect(statement)) && namesVersions(statement);
}

bool itemWritesVersions(Session &session, RemoteObject object, const protocol::ExecuteArgs &args)
{
    return args.dataset && writesVersions(session, object, *args.dataset, args.statement, true);
}

bool itemWritesVersions(Session &session, RemoteObject object, const protocol::ApplyUpdatesArgs &args)
{
    const Provider *provider = session.context().providers.find(object, args.dataset);
    if (!provider)
        return false;
    CallResult failed;
    const auto statement = statementOfRows(session, object, *provider, args.cursor, &failed);
    return writesVersions(session, object, args.dataset, statement.value_or(QString()), true);
}

bool storesClient(Session &session, RemoteObject object, const protocol::Arguments &arguments)
{
    if (const auto *open = std::get_if<protocol::OpenArgs>(&arguments)) {
        const Provider *provider = session.context().providers.find(object, open->dataset);
        const QString statement = open->statement ? *open->statement
                                                  : (provider ? session.currentStatement(*provider) : QString());
        return writesVersions(session, object, open->dataset, statement, false);
    }
    if (const auto *execute = std::get_if<protocol::ExecuteArgs>(&arguments))
        return itemWritesVersions(session, object, *execute);
    if (const auto *apply = std::get_if<protocol::ApplyUpdatesArgs>(&arguments))
        return itemWritesVersions(session, object, *apply);
    if (const auto *batch = std::get_if<protocol::BatchArgs>(&arguments)) {
        for (const protocol::BatchItem &item : batch->items) {
            if (std::visit([&](const auto &args) { return itemWritesVersions(session, object, args); }, item))
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<CallResult> refuseByLogin(Session &session, RemoteObject object, const protocol::Arguments &arguments)
{
    if (!session.loginRequired())
        return std::nullopt;
    const std::optional<SessionUser> &user = session.user();
    if (!user)
        return beforeLogin(session, object, arguments);
    if (user->code.compare(QLatin1String("SYS"), Qt::CaseInsensitive) != 0
        && storesClient(session, object, arguments))
        return failure(QStringLiteral("只有 SYS 用户可以上传客户端版本"), kPhase);
    return std::nullopt;
}

} // namespace qv::server
