// Random statements of the system's dialect over a few tables of an account
// set, for comparing the engines with each other. A statement is kept as a
// small tree of typed pieces, so that a statement on which the engines differ
// can be shrunk: each piece replaced by one of its parts of the same type, or
// by a plain column or constant, as long as the difference stays.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace qv::sql::test {

// The value types the generator reasons with.
enum class GenType { Number, Text, Date, Condition };

// A piece of an expression: its text with %1 .. %9 standing for its parts.
struct Piece {
    QString form;
    GenType type = GenType::Number;
    std::vector<Piece> parts;

    QString text() const;
    int size() const; // pieces in the tree
};

struct GenColumn {
    QString name;
    GenType type;
};

struct GenTable {
    QString name;
    std::vector<GenColumn> columns; // the first is the table's unique key
};

// One generated statement in one of a few shapes.
struct GenStatement {
    enum class Shape {
        Rows,      // select key, items from t [where] order by item, key
        Grouped,   // select group, count, sum, max from t [where] group by group
        Union,     // select item, key from t [where] union [all] select ... order by 1, 2
        Top,       // select top n key, items from t [where] order by item [desc]
        Distinct,  // select distinct item from t [where] order by item
        Derived,   // select x.a, x.k from (select item as a, key as k from t [where]) x order by x.a [desc], x.k
    };
    Shape shape = Shape::Rows;
    const GenTable *table = nullptr;
    const GenTable *other = nullptr; // Union: the second branch's table
    std::vector<Piece> items;        // Union: one item per branch
    std::optional<Piece> where;
    std::optional<Piece> otherWhere;
    bool descending = false;
    bool unionAll = false;
    int orderItem = 0; // Rows, Top: the item the rows are ordered by
    int top = 1;

    QString text() const;
    // Rows come in an order both engines must keep (else a multiset).
    bool ordered() const { return shape != Shape::Grouped && shape != Shape::Top; }
    // Texts that differ only in case count as one value, and the engine
    // chooses which spelling it keeps (UNION, DISTINCT, GROUP BY).
    bool anySpelling() const
    {
        return (shape == Shape::Union && !unionAll) || shape == Shape::Distinct || shape == Shape::Grouped;
    }
    // Every piece, for the shrinker to try replacements on.
    std::vector<Piece *> pieces();
};

class StatementGenerator {
public:
    explicit StatementGenerator(const std::vector<GenTable> &tables);

    // The statement of one seed: the same seed gives the same statement.
    GenStatement statement(quint64 seed);

    // Shrinks a statement while `differs` holds for it; returns the smallest
    // found within `attempts` tries.
    GenStatement shrink(GenStatement statement, const std::function<bool(const GenStatement &)> &differs,
                        int attempts = 400) const;

private:
    Piece expression(GenType type, int depth);
    Piece number(int depth);
    Piece text(int depth);
    Piece date(int depth);
    Piece condition(int depth);
    Piece leaf(GenType type);
    Piece literal(GenType type);
    Piece anyValue(int depth);
    QString otherTable();
    Piece fromOtherTable(GenType type, int depth);
    int pick(int n);
    bool chance(int percent);

    // The plainest pieces of a type.
    static std::vector<Piece> plainPieces(GenType type);

    const std::vector<GenTable> &m_tables;
    const GenTable *m_table = nullptr; // the table whose columns pieces use
    const GenTable *m_subqueryTable = nullptr;
    std::mt19937_64 m_random;
};

} // namespace qv::sql::test
