#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace yw
{

class PrintSheet;

// How a built sheet reaches paper: the print page asks for a preview or a print and never talks to printers
// itself, so that tests put the sheets into PDF files without dialogs.
class Printing
{
public:
    virtual ~Printing() = default;

    // Shows the sheet as it will print; the user may print from there.
    virtual void preview(const PrintSheet &sheet, QWidget *parent) = 0;
    // Prints the sheet after the print dialog (which also offers a PDF file); false when the user cancels or the
    // printer could not be started.
    virtual bool print(const PrintSheet &sheet, QWidget *parent) = 0;

    // The page set-up every sheet gets: A4 portrait with margins of 15 mm.
    static void setUpPage(QPrinter &printer);

    // The name of what is printed (the person's name): the print job's and the PDF's title, and the file name the
    // print dialog proposes for a PDF, made one safe file name.
    void setDocumentName(const QString &name);
    QString documentName() const { return m_documentName; }

protected:
    // setUpPage and the document name.
    void prepare(QPrinter &printer) const;

private:
    QString m_documentName;
};

// Qt's print preview and print dialogs.
class QtPrinting : public Printing
{
public:
    void preview(const PrintSheet &sheet, QWidget *parent) override;
    bool print(const PrintSheet &sheet, QWidget *parent) override;
};

// Writes every preview and print into one PDF file, without dialogs; the last one is kept.
class PdfPrinting : public Printing
{
public:
    explicit PdfPrinting(const QString &path) : m_path(path) {}

    void preview(const PrintSheet &sheet, QWidget *parent) override;
    bool print(const PrintSheet &sheet, QWidget *parent) override;

    QString path() const { return m_path; }
    int previews() const { return m_previews; }
    int prints() const { return m_prints; }
    // Pages of the last file written.
    int lastPageCount() const { return m_pages; }

private:
    bool write(const PrintSheet &sheet);

    QString m_path;
    int m_previews = 0;
    int m_prints = 0;
    int m_pages = 0;
};

} // namespace yw
