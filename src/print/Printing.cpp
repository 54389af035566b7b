#include "print/Printing.h"

#include "print/PrintSheet.h"
#include "print/SheetPainter.h"
#include "workspace/DialogFolders.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace yw
{

void Printing::setUpPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
}

void Printing::setDocumentName(const QString &name)
{
    m_documentName = DialogFolders::safeFileName(name);
}

void Printing::prepare(QPrinter &printer) const
{
    setUpPage(printer);
    printer.setDocName(m_documentName);
}

void QtPrinting::preview(const PrintSheet &sheet, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&sheet](QPrinter *target) { sheetpainter::paint(sheet, *target); });
    dialog.exec();
}

bool QtPrinting::print(const PrintSheet &sheet, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // The dialog's list of printers also offers a PDF file.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return sheetpainter::paint(sheet, printer) > 0;
}

void PdfPrinting::preview(const PrintSheet &sheet, QWidget *)
{
    ++m_previews;
    write(sheet);
}

bool PdfPrinting::print(const PrintSheet &sheet, QWidget *)
{
    ++m_prints;
    return write(sheet);
}

bool PdfPrinting::write(const PrintSheet &sheet)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_path);
    prepare(printer);
    m_pages = sheetpainter::paint(sheet, printer);
    return m_pages > 0;
}

} // namespace yw
