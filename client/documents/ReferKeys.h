// The keys of the reference dialogs' lists: Space ticks the current row,
// Enter takes what is ticked. A cell being edited keeps both keys.
#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

namespace qv::client {

class ReferKeys : public QObject {
public:
    ReferKeys(QAbstractItemView *view, std::function<void()> tick, std::function<void()> take);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    std::function<void()> m_tick;
    std::function<void()> m_take;
};

} // namespace qv::client
