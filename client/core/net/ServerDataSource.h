// The rows of a client dataset from the application server, and its changes back
// to it, over one ServerConnection: the DataSource every shared dataset of the
// client uses.
//
// It translates between the wire and the dataset engine: the server's field
// metadata becomes field definitions (a computed column of no settled type takes
// the type of the values in its first packet), blob and memo columns arrive as
// null until fetched for one row, and a change packet goes out as the wire's
// inserted / modified / deleted lists and comes back as failures and saved rows
// in the dataset's own numbering.
//
// A source bound to one dataset (bindToServer) holds the server cursor of the
// dataset's last open, so that the dataset's blob fetches and saves name the
// statement its rows came from: any number of datasets may read the same
// server dataset with statements of their own, and a look-up opened inside a
// loop over a list neither cuts the list short nor changes what it saves. A
// source shared by several datasets cannot tell them apart and leaves the
// choice to the server (the dataset's last statement).
#pragma once

#include "client/core/dataset/DataSet.h"
#include "client/core/dataset/DataSource.h"
#include "client/core/net/ServerConnection.h"

#include "protocol/DatasetOperations.h"

#include <QHash>

namespace qv::client {

// A dataset change packet in the wire's form, with the way back from the wire's
// (kind, index) pairs to the dataset's row indexes.
struct WirePacket {
    protocol::ChangePacket packet;
    QList<int> insertedRows; // wire index -> dataset packet index
    QList<int> modifiedRows;
    QList<int> deletedRows;
    QList<ChangeRow> rows; // the dataset's rows, by dataset packet index
};

class ServerDataSource : public DataSource {
public:
    // Packets of the all-rows reads (openAll).
    static constexpr int kAllRowsPacket = 2000;

    // bound: the source serves one dataset and holds its last open's cursor.
    explicit ServerDataSource(ServerConnection &connection, bool bound = false);
    ~ServerDataSource() override;

    ServerConnection &connection() const { return m_connection; }
    bool isBound() const { return m_bound; }
    // The held cursor of the last open (bound sources); 0 when none.
    qint64 heldCursor() const { return m_held; }
    void setAllRowsPacket(int rows) { m_allRowsPacket = rows > 0 ? rows : kAllRowsPacket; }

    OpenResult open(const OpenRequest &request) override;
    FetchResult fetch(int cursor, int count) override;
    void closeCursor(int cursor) override;
    ApplyResult applyUpdates(const ChangePacket &packet, int maxErrors) override;
    ExecResult execute(const QString &provider, const QString &statement) override;
    BlobResult fetchBlobs(const QString &provider, const RowValues &rowKey) override;

    // Reads every row of the statement, without a dataset, in packets (no
    // reply has to hold a whole table): for computations that walk a whole
    // result. The rows come from one cursor, so they are one consistent read.
    OpenResult openAll(const QString &provider, const QString &statement);

    // The conversions, shared with SaveBatch.
    static FieldDef fieldDef(const protocol::FieldInfo &info);
    static WirePacket toWire(const ChangePacket &packet, int maxErrors);
    static ApplyResult fromWire(const protocol::ApplyUpdatesReply &reply, const WirePacket &sent);
    // The error as a user reads it: the server's text and, for a statement, the
    // place in it.
    static QString errorText(const protocol::ErrorInfo &error);

private:
    OpenResult openWith(protocol::OpenArgs args);
    void releaseHeld();

    ServerConnection &m_connection;
    std::weak_ptr<const void> m_connectionLifetime;
    const bool m_bound;
    qint64 m_held = 0;
    int m_allRowsPacket = kAllRowsPacket;
    QHash<int, FieldDefs> m_cursors;            // open cursor -> its fields
    QHash<QString, FieldDefs> m_providerFields; // upper-case provider -> fields of its last open
};

// Gives the dataset a source of its own on the connection, owned by the
// dataset (it goes with it); answers the source.
ServerDataSource *bindToServer(DataSet &dataSet, ServerConnection &connection);

} // namespace qv::client
