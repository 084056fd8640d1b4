/*
 * A blocking client: openSocket makes a plain or TLS socket and checks a pinned certificate
 * fingerprint, connectTo can fall back from TLS to plain, greet trades the hello, and call sends
 * one Call frame and reads messages until its own Result arrives. Each operation runs every wait
 * against one QDeadlineTimer. Socket bytes feed the FrameReader, and each frame it yields is
 * decoded into a message. Failures pass through lose, which aborts and drops the socket, records
 * m_closeReason and sets m_lastError; protocolFailure first tries to tell the server why. Ids of
 * timed-out calls stay in m_abandoned so their late results can be skipped.
 */
#include "protocol/Channel.h"

#include "protocol/Tls.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace qv::protocol {

namespace {

// Caps a single read so large bursts reach the frame reader in pieces.
constexpr qint64 kReadChunk = 64 * 1024;

QDeadlineTimer deadlineFor(int timeoutMs)
{
    // Example: -1 never expires, while 2500 expires 2.5 s from now.
    return timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
}

// What the socket wait functions take: -1 waits without limit.
int waitTime(const QDeadlineTimer &deadline)
{
    if (deadline.isForever())
        return -1;
    // Clamped so an expired deadline waits 0 ms and can never turn into -1, which would mean no
    // limit.
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

QString seconds(int timeoutMs)
{
    // Example: 2500 gives "2.5" and 30000 gives "30".
    return QString::number(timeoutMs / 1000.0, 'g', 6);
}

} // namespace

Channel::Channel(FrameLimits limits)
    : m_limits(limits)
    , m_reader(limits)
{
    // The same reader setting is applied again in openSocket, where the reader is rebuilt.
    m_reader.keepResultRowsAsBytes(true);
}

Channel::~Channel()
{
    close();
}

bool Channel::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void Channel::close()
{
    if (!m_socket)
        return;
    m_socket->disconnectFromHost();
    // Gives queued outgoing data up to one second to leave before the socket is dropped.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(1000);
    m_socket.reset();
    // A reason already recorded by lose or a refused connect is kept.
    if (m_closeReason.isEmpty())
        m_closeReason = QStringLiteral("the connection was closed");
}

Channel::Opened Channel::openSocket(const QString &host, quint16 port, bool tls, const QDeadlineTimer &deadline)
{
    // A fresh reader and a cleared abandoned-id set keep bytes and ids from the previous
    // connection out of the new one.
    m_reader = FrameReader(m_limits);
    m_reader.keepResultRowsAsBytes(true);
    m_abandoned.clear();
    m_closeReason.clear();
    m_serverFingerprint.clear();
    // Sets the error and the close reason, drops the socket and reports Failed; used for each
    // failure except a changed fingerprint.
    const auto refuse = [&](const QString &why) {
        m_lastError = {QStringLiteral("无法连接到服务器 %1:%2：%3").arg(host).arg(port).arg(why),
                       QStringLiteral("connection")};
        m_closeReason = why;
        m_socket.reset();
        return Opened::Failed;
    };
    if (!tls) {
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->connectToHost(host, port);
        if (!m_socket->waitForConnected(waitTime(deadline)))
            return refuse(m_socket->errorString());
    } else {
        auto socket = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // Self-signed certificates: the fingerprint below decides, not an authority.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        socket->setSslConfiguration(configuration);
        // Records whether the TCP connection came up before the handshake failed: reached means
        // the host answers but does not speak TLS, and that is what allows the plain-text retry.
        bool reached = false;
        const QMetaObject::Connection connected =
            QObject::connect(socket.get(), &QSslSocket::connected, [&reached] { reached = true; });
        socket->connectToHostEncrypted(host, port);
        const bool encrypted = socket->waitForEncrypted(waitTime(deadline));
        // Disconnected before returning, because the slot captures a local variable by reference.
        QObject::disconnect(connected);
        m_socket = std::move(socket);
        if (!encrypted) {
            const QString why = m_socket->errorString();
            const Opened result = refuse(why);
            // refuse has already cleared the socket and set the error even when NotTls is
            // returned; connectTo clears that error before retrying.
            return reached ? Opened::NotTls : result;
        }
        auto *ssl = static_cast<QSslSocket *>(m_socket.get());
        // Storing the fingerprint is what makes isEncrypted() true.
        m_serverFingerprint = certificateFingerprint(ssl->peerCertificate());
        const QString &pinned = m_security.pinnedFingerprint;
        // An empty pin accepts any certificate. Fingerprints are compared ignoring case, so hex
        // text in either case matches.
        if (!pinned.isEmpty() && pinned.compare(m_serverFingerprint, Qt::CaseInsensitive) != 0) {
            const QString shown = m_serverFingerprint;
            m_socket->abort();
            m_socket.reset();
            // Cleared so a refused connection does not report itself as encrypted.
            m_serverFingerprint.clear();
            m_closeReason = QStringLiteral("certificate fingerprint changed");
            m_lastError = {QStringLiteral("服务器 %1:%2 的证书与上次不同，已拒绝连接。\n记录的指纹：%3\n现在的指纹：%4\n"
                                          "如果服务器确实换了证书，请向管理员核对新指纹，然后在 SysConfig.ini 的 "
                                          "[ServerFingerprints] 一节删除 %1:%2 这一行")
                               .arg(host)
                               .arg(port)
                               .arg(pinned, shown),
                           QStringLiteral("tls")};
            return Opened::Failed;
        }
    }
    // Turns off send batching so small request frames leave at once; keep-alive lets a dead peer
    // eventually surface as a socket error.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    return Opened::Ready;
}

bool Channel::connectTo(const QString &host, quint16 port, const QStringList &objects,
                        int timeoutMs, const QString &clientName)
{
    close();
    m_serverHello = {};
    m_lastError = {};

    // One deadline covers the TCP connect, the TLS handshake, any plain-text retry and the hello,
    // so together they never exceed timeoutMs.
    const QDeadlineTimer deadline = deadlineFor(timeoutMs);
    // A pinned fingerprint forces TLS whatever transport was chosen, so the pin cannot be bypassed
    // by a plain-text fallback.
    const Transport transport = m_security.pinnedFingerprint.isEmpty() ? m_security.transport : Transport::Tls;
    Opened opened = openSocket(host, port, transport != Transport::Plain, deadline);
    // A plain-text server answers a TLS greeting with garbage, or not at all.
    if (opened == Opened::NotTls && transport == Transport::TlsOrPlain && !deadline.hasExpired()) {
        close();
        m_lastError = {};
        opened = openSocket(host, port, false, deadline);
    }
    // greet runs only on a socket that reached Ready.
    return opened == Opened::Ready && greet(objects, clientName, timeoutMs, deadline);
}

bool Channel::greet(const QStringList &objects, const QString &clientName, int timeoutMs,
                    const QDeadlineTimer &deadline)
{
    const Hello hello{kProtocolVersion, objects, clientName};
    if (!send(encodeMessageFrame(hello, m_limits), deadline))
        return false;
    Message message;
    switch (readMessage(deadline, &message)) {
    case Wait::Lost:
        return false;
    case Wait::TimedOut:
        // Unlike a call, a hello that times out also drops the connection. lose sets the
        // lost-connection error first, and the timeout error then replaces it.
        lose(QStringLiteral("no answer to the hello within %1 s").arg(seconds(timeoutMs)));
        m_lastError = timeoutError(timeoutMs);
        return false;
    case Wait::Message:
        break;
    }
    if (const auto *refused = std::get_if<ProtocolError>(&message)) {
        lose(QStringLiteral("the server refused the connection: ") + refused->text);
        return false;
    }
    const auto *reply = std::get_if<HelloReply>(&message);
    if (!reply) {
        protocolFailure(QStringLiteral("the server did not answer the hello"));
        return false;
    }
    // The versions must match exactly; there is no negotiation.
    if (reply->version != kProtocolVersion) {
        protocolFailure(QStringLiteral("the server speaks protocol version %1, not %2")
                            .arg(reply->version)
                            .arg(kProtocolVersion));
        return false;
    }
    // The server must accept every object asked for; one missing object closes the connection.
    for (const QString &object : objects) {
        if (!reply->objects.contains(object)) {
            lose(QStringLiteral("the server did not accept the object %1").arg(object));
            return false;
        }
    }
    m_serverHello = *reply;
    return true;
}

Result Channel::call(RemoteObject object, const Arguments &arguments, int timeoutMs)
{
    // The id grows even when the call fails at once, so ids are never reused. Example: the first
    // call uses 1.
    const quint64 id = ++m_lastId;
    if (!isConnected())
        return Result::failure(id, m_socket ? lose(m_socket->errorString())
                                            : lostError());

    QString tooLarge;
    const QByteArray frame = encodeMessageFrame(Call{id, object, arguments}, m_limits, &tooLarge);
    // An empty frame means encoding refused the call under the frame limits; nothing was sent, so
    // the connection stays up.
    if (frame.isEmpty())
        return Result::failure(id, {QStringLiteral("请求太大，无法发送：") + tooLarge,
                                    QStringLiteral("protocol")});

    const QDeadlineTimer deadline = deadlineFor(timeoutMs);
    if (!send(frame, deadline))
        return Result::failure(id, m_lastError);
    for (;;) {
        Message message;
        switch (readMessage(deadline, &message)) {
        case Wait::TimedOut:
            // The connection is kept. The id is remembered so its result, if it arrives later, can
            // be told apart from a stray one.
            m_abandoned.insert(id);
            return Result::failure(id, timeoutError(timeoutMs));
        case Wait::Lost:
            return Result::failure(id, m_lastError);
        case Wait::Message:
            break;
        }
        if (const auto *result = std::get_if<Result>(&message)) {
            if (result->id == id)
                return *result;
            // Example: call 3 timed out and call 4 then receives result 3 first; it is dropped,
            // and the wait for 4 continues under the same deadline.
            if (m_abandoned.remove(result->id))
                continue; // the late answer to a call that timed out
            // A result for an id that is neither current nor abandoned means the stream is out of
            // step, so the connection is closed.
            return Result::failure(
                id, protocolFailure(QStringLiteral("a result for request %1, which is not waiting")
                                        .arg(result->id)));
        }
        if (const auto *error = std::get_if<ProtocolError>(&message))
            return Result::failure(
                id, lose(QStringLiteral("the server reported a protocol error: ") + error->text));
        return Result::failure(id, protocolFailure(QStringLiteral("a message other than a result")));
    }
}

bool Channel::send(const QByteArray &frame, const QDeadlineTimer &deadline)
{
    // A short write is treated as a lost connection, because part of a frame on the wire cannot be
    // resumed.
    if (m_socket->write(frame) != frame.size()) {
        lose(m_socket->errorString());
        return false;
    }
    // Out at once; waiting is only for what the socket could not take.
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        if (m_socket->waitForBytesWritten(waitTime(deadline)))
            continue;
        // A frame cut in the middle cannot be resumed: the stream is lost either way.
        lose(deadline.hasExpired() ? QStringLiteral("the request could not be sent in time")
                                   : m_socket->errorString());
        return false;
    }
    return true;
}

Channel::Wait Channel::readMessage(const QDeadlineTimer &deadline, Message *message)
{
    for (;;) {
        QCborValue value;
        // Frames already buffered are handed out before the socket is read or waited on, so a
        // result that arrived together with an earlier one is not delayed.
        const FrameReader::Status status = m_reader.next(&value);
        if (status == FrameReader::Status::Error) {
            protocolFailure(m_reader.error());
            return Wait::Lost;
        }
        if (status == FrameReader::Status::Frame) {
            QString problem;
            auto decoded = decodeMessage(value, &problem);
            if (!decoded) {
                protocolFailure(QStringLiteral("malformed message: ") + problem);
                return Wait::Lost;
            }
            *message = std::move(*decoded);
            return Wait::Message;
        }
        if (m_socket->bytesAvailable() > 0) {
            // Drains everything available in chunks, stopping as soon as the reader reports an
            // error, then loops back to parse.
            while (m_socket->bytesAvailable() > 0 && !m_reader.hasError())
                m_reader.feed(m_socket->read(std::min(m_socket->bytesAvailable(), kReadChunk)));
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            QString reason = m_socket->errorString();
            // finish fails when the stream ended partway through a frame, and that reason is
            // appended to the socket's.
            if (!m_reader.finish())
                reason += QStringLiteral(" (") + m_reader.error() + QLatin1Char(')');
            lose(reason);
            return Wait::Lost;
        }
        if (deadline.hasExpired())
            return Wait::TimedOut;
        // waitForReadyRead returns false on a timeout or on an error; TimedOut is returned only
        // while the socket is still connected and the deadline has passed. Any other case loops
        // and checks the state and the buffered data again.
        if (!m_socket->waitForReadyRead(waitTime(deadline))
            && m_socket->state() == QAbstractSocket::ConnectedState && deadline.hasExpired())
            return Wait::TimedOut;
    }
}

ErrorInfo Channel::lose(const QString &reason)
{
    m_closeReason = reason;
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    // m_lastError is built from the reason just recorded, so the text says why the connection was
    // lost.
    m_lastError = lostError();
    return m_lastError;
}

ErrorInfo Channel::protocolFailure(const QString &reason)
{
    // Tell the server why before closing, when the stream still allows it.
    if (isConnected()) {
        // A best-effort notice: an empty frame is skipped, and the write gets at most 200 ms.
        const QByteArray frame = encodeMessageFrame(ProtocolError{reason}, m_limits);
        if (!frame.isEmpty()) {
            m_socket->write(frame);
            m_socket->waitForBytesWritten(200);
        }
    }
    lose(reason);
    // The phase from lostError is overwritten so callers can tell a protocol fault from a network
    // loss.
    m_lastError.phase = QStringLiteral("protocol");
    return m_lastError;
}

ErrorInfo Channel::lostError() const
{
    // Used when there is no recorded reason, for instance before any connect.
    const QString reason =
        m_closeReason.isEmpty() ? QStringLiteral("not connected") : m_closeReason;
    return {QString::fromUtf8(kConnectionLostText) + QStringLiteral("：") + reason,
            QStringLiteral("connection")};
}

ErrorInfo Channel::timeoutError(int timeoutMs) const
{
    return {QStringLiteral("服务器没有在 %1 秒内应答").arg(seconds(timeoutMs)),
            QStringLiteral("timeout")};
}

} // namespace qv::protocol
