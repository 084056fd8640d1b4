/*
 * Reads item labels, lays them out in a grid and paints them to a printer or a PDF, with a dialog
 * that edits and stores the grid size. itemLabels queries the items. printLabels opens a painter
 * on the printer, and paintPages places each label in its cell, starting a new page every
 * rows×columns labels. paintLabel draws the barcode through paintCode128 and four text rows under
 * it. The dialog loads the sheet on creation and saves it before each print, preview or PDF.
 */
#include "client/reports/BarcodeLabels.h"

#include "client/core/data/TData.h"
#include "client/core/shell/ClientSession.h"
#include "client/reports/Barcode.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv::client {

namespace {

QString settingsFile(const QString &programFolder)
{
    // load and save both use this INI file in the System subfolder.
    return QDir(programFolder).filePath(QStringLiteral("System/BarcodeLabels.ini"));
}

QString priceText(const QVariant &price)
{
    // A null price gives an empty row. Otherwise the price is shown with two decimals between ￥
    // and 元.
    return price.isNull() ? QString() : QStringLiteral("￥%1元").arg(price.toDouble(), 0, 'f', 2);
}

void paintLabel(QPainter &painter, const QRectF &cell, const BarcodeLabel &label)
{
    // Margins are 4% at the sides, 6% at the top and 4% at the bottom. The rest is split into
    // eight line heights.
    const QRectF inner = cell.adjusted(cell.width() * 0.04, cell.height() * 0.06, -cell.width() * 0.04, -cell.height() * 0.04);
    const double line = inner.height() / 8;
    paintCode128(painter, QRectF(inner.left(), inner.top(), inner.width(), line * 3.6), label.code);
    QFont font(QStringLiteral("宋体"));
    // The font is at least 4 pixels, so tiny cells still get a valid size.
    font.setPixelSize(qMax(4, int(line * 0.8)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Text row n sits 3.7+n lines down, just under the barcode's 3.6 lines, so rows 0 to 3 end at
    // 7.7 of the 8 lines. Text wider than the cell is cut with an ellipsis.
    const auto text = [&](int row, const QString &value, Qt::Alignment align = Qt::AlignHCenter) {
        const QRectF at(inner.left(), inner.top() + line * (3.7 + row), inner.width(), line);
        painter.drawText(at, align | Qt::AlignVCenter, painter.fontMetrics().elidedText(value, Qt::ElideRight, int(at.width())));
    };
    text(0, label.code);
    text(1, label.name);
    text(2, label.spec);
    text(3, priceText(label.price));
}

// Every page of labels onto the device; answers the pages.
int paintPages(QPagedPaintDevice &device, QPainter &painter, const QList<BarcodeLabel> &labels, const LabelSheet &sheet)
{
    // qMax keeps perPage at least 1, so the loop always advances.
    const int perPage = qMax(1, sheet.perPage());
    const QRectF page = QRectF(QPointF(0, 0), QSizeF(painter.viewport().size()));
    const double width = page.width() / qMax(1, sheet.columns);
    const double height = page.height() / qMax(1, sheet.rows);
    int pages = 0;
    for (qsizetype first = 0; first < labels.size(); first += perPage) {
        // Every page but the first needs newPage, since beginning the painter already opened one.
        if (pages > 0)
            device.newPage();
        ++pages;
        for (int k = 0; k < perPage && first + k < labels.size(); ++k) {
            // Fills row by row: with 3 columns, label k=4 lands in column 1, row 1, both counted
            // from 0.
            const QRectF cell(page.left() + (k % sheet.columns) * width, page.top() + (k / sheet.columns) * height, width,
                              height);
            painter.setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
            painter.drawRect(cell);
            paintLabel(painter, cell, labels.at(first + k));
        }
    }
    return pages;
}

} // namespace

LabelSheet LabelSheet::load(const QString &programFolder)
{
    QSettings file(settingsFile(programFolder), QSettings::IniFormat);
    LabelSheet sheet;
    // Missing keys keep the defaults, and stored values are clamped to the same ranges as the
    // dialog's spin boxes.
    sheet.rows = qBound(1, file.value(QStringLiteral("Labels/Rows"), sheet.rows).toInt(), 40);
    sheet.columns = qBound(1, file.value(QStringLiteral("Labels/Columns"), sheet.columns).toInt(), 10);
    return sheet;
}

bool LabelSheet::save(const QString &programFolder) const
{
    // Creates the System folder before writing. The result reflects the settings status after
    // sync.
    QDir().mkpath(QDir(programFolder).filePath(QStringLiteral("System")));
    QSettings file(settingsFile(programFolder), QSettings::IniFormat);
    file.setValue(QStringLiteral("Labels/Rows"), rows);
    file.setValue(QStringLiteral("Labels/Columns"), columns);
    file.sync();
    return file.status() == QSettings::NoError;
}

bool itemLabels(TData &data, const QList<qint64> &itemIds, QList<BarcodeLabel> &labels, QString *error)
{
    labels.clear();
    // No ids counts as success with no labels, and printItemBarcodes then reports that nothing is
    // chosen.
    if (itemIds.isEmpty())
        return true;
    QStringList ids;
    for (const qint64 id : itemIds)
        ids << QString::number(id);
    // The ids are integers rendered as text, so the IN list holds only numbers. An id with no item
    // row gives no label.
    const auto rows = data.selectRows(QStringLiteral("select BH, PM, GG, JQJ from HP where ID in (") + ids.join(u',')
                                      + QStringLiteral(") order by BH"));
    if (!rows) {
        if (error)
            *error = rows.error;
        return false;
    }
    for (const auto &row : rows.value)
        labels << BarcodeLabel{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3)};
    return true;
}

int printLabels(QPrinter &printer, const QList<BarcodeLabel> &labels, const LabelSheet &sheet)
{
    QPainter painter;
    // Empty labels, or a painter that cannot begin on the printer, give 0 pages.
    if (labels.isEmpty() || !painter.begin(&printer))
        return 0;
    const int pages = paintPages(printer, painter, labels, sheet);
    painter.end();
    return pages;
}

bool saveLabelsPdf(const QString &path, const QList<BarcodeLabel> &labels, const LabelSheet &sheet, int *pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // A4 with 8 mm margins. Success means at least one page was painted.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter);
    const int printed = printLabels(printer, labels, sheet);
    if (pages)
        *pages = printed;
    return printed > 0;
}

BarcodeLabelsDialog::BarcodeLabelsDialog(const QString &programFolder, QList<BarcodeLabel> labels, QWidget *parent)
    : QDialog(parent), m_programFolder(programFolder), m_labels(std::move(labels))
{
    setWindowTitle(QStringLiteral("打印条码"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_rows = new QSpinBox(this);
    m_rows->setRange(1, 40);
    m_columns = new QSpinBox(this);
    m_columns->setRange(1, 10);
    form->addRow(QStringLiteral("每页行数："), m_rows);
    form->addRow(QStringLiteral("每页列数："), m_columns);
    layout->addLayout(form);
    m_count = new QLabel(QStringLiteral("共 %1 个货品").arg(m_labels.size()), this);
    layout->addWidget(m_count);
    auto *buttons = new QDialogButtonBox(this);
    connect(buttons->addButton(QStringLiteral("打印"), QDialogButtonBox::AcceptRole), &QPushButton::clicked, this,
            [this] { print(); });
    connect(buttons->addButton(QStringLiteral("预览"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
            [this] { preview(); });
    // .pdf is appended unless the name already ends with it, in any letter case.
    connect(buttons->addButton(QStringLiteral("保存为PDF"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this, [this] {
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存为PDF"), QStringLiteral("货品条码.pdf"),
                                                    QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (!savePdf(path))
            QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
    });
    connect(buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);
    layout->addWidget(buttons);
    // The stored sheet fills the spin boxes once they exist.
    setSheet(LabelSheet::load(programFolder));
}

LabelSheet BarcodeLabelsDialog::sheet() const
{
    return {m_rows->value(), m_columns->value()};
}

void BarcodeLabelsDialog::setSheet(const LabelSheet &sheet)
{
    m_rows->setValue(sheet.rows);
    m_columns->setValue(sheet.columns);
}

void BarcodeLabelsDialog::remember()
{
    // The save result is ignored, so printing goes on even when the sheet could not be stored.
    sheet().save(m_programFolder);
}

bool BarcodeLabelsDialog::print()
{
    // The sheet is stored even when the print dialog is then cancelled.
    remember();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printLabels(printer, m_labels, sheet()) > 0;
}

void BarcodeLabelsDialog::preview()
{
    remember();
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { printLabels(*target, m_labels, sheet()); });
    dialog.exec();
}

bool BarcodeLabelsDialog::savePdf(const QString &path)
{
    remember();
    return saveLabelsPdf(path, m_labels, sheet());
}

bool printItemBarcodes(ClientSession &session, const QList<qint64> &itemIds, QWidget *parent)
{
    QList<BarcodeLabel> labels;
    QString error;
    if (!itemLabels(session.data(), itemIds, labels, &error)) {
        QMessageBox::warning(parent, QStringLiteral("提示"), error);
        return false;
    }
    // Reached when no ids were passed or none of them matched an item.
    if (labels.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"), QStringLiteral("请选择要打印条码的货品"));
        return false;
    }
    BarcodeLabelsDialog dialog(session.programFolder(), labels, parent);
    dialog.exec();
    return true;
}

} // namespace qv::client
