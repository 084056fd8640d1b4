// The item quick-pick of the document lines: a character typed on a line's
// item code opens a list of the enabled items over the cell; each key narrows
// it to the items whose code or name starts with the text, or whose mnemonic
// starts with it upper-cased; Enter takes the first item listed.
#pragma once

#include <QFrame>
#include <QStringList>

class QLineEdit;
class QTableWidget;

namespace qv::client {

class TData;

class ItemQuickPick : public QFrame {
    Q_OBJECT

public:
    explicit ItemQuickPick(QWidget *parent);

    // Reads the list once: the enabled items of the categories the user may
    // see (categorySource is " Pub_ItemType  C" or a sub-query named C).
    bool load(TData &data, const QString &categorySource);
    bool isLoaded() const { return m_loaded; }

    // Shows the list at `at` (in the parent's coordinates) with the text typed so far.
    void popup(const QPoint &at, const QString &text);
    // Narrows the list; an empty text lists everything.
    void setFilterText(const QString &text);
    int shownCount() const;
    QString shownCode(int row) const;
    QLineEdit *searchBox() const { return m_search; }
    // Takes the first item listed (Enter).
    bool chooseFirst();

signals:
    void chosen(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        QString code, name, spec, mnemonic;
    };
    void fill();

    QLineEdit *m_search;
    QTableWidget *m_list;
    QList<Item> m_items;
    QList<int> m_shown;
    bool m_loaded = false;
};

} // namespace qv::client
