// Item barcode labels ("打印条码"): each label carries the item's code as a
// Code 128 barcode with the code, name, size (GG) and price under it; a
// sheet holds rows x columns labels, set in a small dialog and remembered
// under the program folder; the sheets are printed or saved as a PDF.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QSpinBox;

namespace qv::client {

class ClientSession;
class TData;

struct BarcodeLabel {
    QString code;  // BH, the barcode's text
    QString name;  // PM
    QString spec;  // GG
    QVariant price; // null: no price printed
};

struct LabelSheet {
    int rows = 8;
    int columns = 3;
    int perPage() const { return rows * columns; }

    // "System/BarcodeLabels.ini" under the program folder.
    static LabelSheet load(const QString &programFolder);
    bool save(const QString &programFolder) const;
};

// The labels of the items, in code order; false with the reason.
bool itemLabels(TData &data, const QList<qint64> &itemIds, QList<BarcodeLabel> &labels, QString *error);

// Prints the labels page after page; answers the pages printed (0: failed).
int printLabels(QPrinter &printer, const QList<BarcodeLabel> &labels, const LabelSheet &sheet);
// The same into a PDF file.
bool saveLabelsPdf(const QString &path, const QList<BarcodeLabel> &labels, const LabelSheet &sheet, int *pages = nullptr);

class BarcodeLabelsDialog : public QDialog {
    Q_OBJECT

public:
    BarcodeLabelsDialog(const QString &programFolder, QList<BarcodeLabel> labels, QWidget *parent = nullptr);

    LabelSheet sheet() const;
    void setSheet(const LabelSheet &sheet);
    // "打印", "预览" and "保存为PDF"; each remembers the sheet first.
    bool print();
    void preview();
    bool savePdf(const QString &path);

private:
    void remember();

    QString m_programFolder;
    QList<BarcodeLabel> m_labels;
    QSpinBox *m_rows;
    QSpinBox *m_columns;
    QLabel *m_count;
};

// "打印条码" of the item list: the labels of the chosen items in the dialog;
// false (after a message) when the items cannot be read or none is chosen.
bool printItemBarcodes(ClientSession &session, const QList<qint64> &itemIds, QWidget *parent);

} // namespace qv::client
