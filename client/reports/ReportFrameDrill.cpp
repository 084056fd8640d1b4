// Drilling from a report row: to the document behind it, or to another
// report that takes this one's filters plus one preset and runs at once.
#include "client/reports/ReportFrame.h"

#include "client/core/forms/BillWindows.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/views/DbGrid.h"
#include "client/reports/ReportFrameFilters.h"
#include "client/reports/ReportFrameRows.h"

#include <QDateEdit>

namespace qv::client {

namespace {

// Only these four controls keep ids beside their text, and the check ignores case; a preset for
// any other control sets plain text with empty ids.
bool isMultiSelect(const QString &control)
{
    const QString c = control.toUpper();
    return c == u"RZBUTTONEDIT_STOCK" || c == u"RZBUTTONEDIT_KH" || c == u"RZBUTTONEDIT_GYS" || c == u"RZBUTTONEDIT_VIP";
}

} // namespace

// Invalid indexes are ignored, and the drill outcome is dropped here, so activation gives no
// feedback of its own.
void ReportFrame::onActivated(const QModelIndex &index)
{
    if (index.isValid())
        drillRow(index.row());
}

// Controls are matched by name, so only the ones both frames have are copied. The department
// condition is copied on its own because it comes from the picker and cannot be rebuilt from the
// box's text.
void ReportFrame::copyFilters(const ReportFrame &source)
{
    setDateRange(source.dateFrom(), source.dateTo());
    for (const QString &control : source.m_filters->controlNames()) {
        if (!m_filters->hasControl(control))
            continue;
        m_filters->setText(control, source.m_filters->text(control), source.m_filters->ids(control));
        m_filters->setChecked(control, source.m_filters->checked(control));
        if (control.compare(QStringLiteral("RzButtonEdit_Dept"), Qt::CaseInsensitive) == 0)
            m_filters->setDepartmentCondition(source.m_filters->departmentCondition());
    }
}

void ReportFrame::applyPreset(const QString &preset)
{
    // A preset reads "control:value". No colon, or a colon in the first place (an empty control
    // name), leaves the filters as they were.
    const qsizetype colon = preset.indexOf(u':');
    if (colon <= 0)
        return;
    const QString control = preset.left(colon);
    const QString value = preset.mid(colon + 1);
    // A multi-select value "ids|text" splits at the first bar, so "(3,7)|North,South" sets the
    // text "North,South" and the ids "(3,7)".
    if (isMultiSelect(control) && value.contains(u'|')) {
        const qsizetype bar = value.indexOf(u'|');
        m_filters->setText(control, value.mid(bar + 1), value.left(bar));
    } else {
        // Plain text serves as both the ids and the text.
        m_filters->setText(control, value, isMultiSelect(control) ? value : QString());
    }
}

ReportFrame::DrillOutcome ReportFrame::drillRow(int row, QWidget **opened)
{
    // The out value is cleared first, so every path that opens no report leaves it null.
    if (opened)
        *opened = nullptr;
    if (!m_definition || !m_rows || row < 0 || row >= rowCount() || m_definition->drill.none)
        return DrillOutcome::Nothing;
    const DataSetRow access(*m_rows, row);
    const ReportDrill &drill = m_definition->drill;

    if (drill.report.isSet()) {
        const ReportDrillTarget &target = drill.report;
        // A value from the callback wins over valueField; an empty value gives nothing to preset,
        // so no window opens.
        const QString value = target.value ? target.value(access) : access.value(target.valueField).toString();
        if (value.isEmpty())
            return DrillOutcome::Nothing;
        const auto create = [this, &target]() -> QWidget * {
            return createReportFrame(m_session, target.windowKind, target.argument);
        };
        ReportFrame *frame = nullptr;
        // qobject_cast gives null when the child that openChild returns is not a ReportFrame, and
        // that ends in Nothing below.
        if (MainWindow *main = m_session.mainWindow()) {
            frame = qobject_cast<ReportFrame *>(main->openChild(target.windowKind, create, target.argument));
        } else {
            frame = createReportFrame(m_session, target.windowKind, target.argument);
            if (!openWindow(frame, this))
                frame = nullptr;
            else {
                frame->setAttribute(Qt::WA_DeleteOnClose);
                frame->show();
            }
        }
        if (!frame)
            return DrillOutcome::Nothing;
        // The filters are copied first and the preset applied after, so the preset overrides the
        // copied value of its own control.
        frame->copyFilters(*this);
        frame->applyPreset(target.control + u':' + value);
        frame->setRunOnTitle(true);
        frame->setBillType(target.argument);
        if (opened)
            *opened = frame;
        return DrillOutcome::Report;
    }

    QString typeField = drill.document.typeField;
    if (typeField.isEmpty()) {
        // Only detail reports open documents, and only with a type column.
        if (!windowTitle().contains(QStringLiteral("明细")) || !access.hasField(QStringLiteral("LX")))
            return DrillOutcome::Nothing;
        typeField = QStringLiteral("LX");
    }
    if (!access.hasField(typeField))
        return DrillOutcome::Nothing;
    QVariant id;
    if (drill.document.id) {
        id = drill.document.id(access);
        if (!id.isValid())
            return DrillOutcome::Nothing;
    } else {
        QString idField = drill.document.idField;
        // With no id field named, ZBID is used when the row has one, else ID.
        if (idField.isEmpty())
            idField = access.hasField(QStringLiteral("ZBID")) ? QStringLiteral("ZBID") : QStringLiteral("ID");
        id = access.value(idField);
    }
    // Opened and Loaded both count as a document shown; Refused and NotAvailable pass through so
    // the caller can tell them apart.
    switch (openBill(m_session.billWindows(), access.value(typeField).toString(), id, this)) {
    case OpenBillOutcome::Refused:
        return DrillOutcome::Refused;
    case OpenBillOutcome::Opened:
    case OpenBillOutcome::Loaded:
        return DrillOutcome::Document;
    case OpenBillOutcome::NotAvailable:
        return DrillOutcome::NotAvailable;
    }
    // Reached only if openBill returns a value outside the cases listed.
    return DrillOutcome::Nothing;
}

} // namespace qv::client
