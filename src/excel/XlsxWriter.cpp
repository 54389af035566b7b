// .xlsx files written with libxlsxwriter. The cells are gathered in memory and handed to the library at save(),
// which writes the package into a temporary file beside the target; only a complete package is renamed over the
// target. (libxlsxwriter keeps each part in an unnamed temporary file while it builds the package.)
#include "excel/WorkbookFormats.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace yw::excel
{

namespace
{

constexpr int XlsxMaxRows = 1048576;
constexpr int XlsxMaxColumns = 16384;

// A text that looks like the package's escape for a character ("_x0041_") would be read back as that character, so
// its underscore is escaped itself.
QString withEscapesProtected(const QString &text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression escape(QStringLiteral("_([xX][0-9A-Fa-f]{4}_)"));
    return QString(text).replace(escape, QStringLiteral("_x005F_\\1"));
}

class XlsxBook : public OutputBook
{
public:
    BookFormat format() const override { return BookFormat::Xlsx; }
    int maxRows() const override { return XlsxMaxRows; }
    int maxColumns() const override { return XlsxMaxColumns; }

    void setColumnWidth(int column, double characters) override
    {
        if (column >= 0 && column < XlsxMaxColumns)
            m_widths[column] = std::clamp(characters, 0.0, 255.0);
    }

    void writeText(int row, int column, const QString &text) override
    {
        if (row < 0 || column < 0 || row >= XlsxMaxRows || column >= XlsxMaxColumns) {
            m_outOfRange = true;
            return;
        }
        m_cells.push_back({row, column, cellLimited(text)});
    }

    bool save(const QString &path, QString *error) override
    {
        auto fail = [&](const QString &reason) {
            if (error)
                *error = reason;
            return false;
        };
        if (m_outOfRange)
            return fail(
                QStringLiteral("EXCEL 2007(*.xlsx)文件最多容纳%1行、%2列。").arg(XlsxMaxRows).arg(XlsxMaxColumns));
        const QFileInfo target(path);
        QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
        if (!temporary.open())
            return fail(writeFailedReason(path, temporary.errorString()));
        temporary.close();
        const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

        // Rows go to the library in order and are written out one by one, with their texts inline: a table of
        // shared strings costs a tree search per cell, which at a hundred thousand people takes seconds.
        const auto inOrder = [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        };
        if (!std::is_sorted(m_cells.begin(), m_cells.end(), inOrder))
            std::stable_sort(m_cells.begin(), m_cells.end(), inOrder);
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(temporaryName.constData(), &options);
        if (!workbook)
            return fail(writeFailedReason(path, QString()));
        // The first format of a workbook is its default ("Normal") style.
        lxw_format *normal = STAILQ_FIRST(workbook->formats);
        if (normal) {
            format_set_font_name(normal, "宋体");
            format_set_font_size(normal, 10);
        }
        lxw_format *text = workbook_add_format(workbook);
        format_set_font_name(text, "宋体");
        format_set_font_size(text, 10);
        format_set_text_wrap(text);
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "sheet1");
        lxw_error result = LXW_NO_ERROR;
        for (const auto &[column, width] : m_widths)
            if (result == LXW_NO_ERROR)
                result = worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        for (size_t i = 0; i < m_cells.size() && result == LXW_NO_ERROR; ++i) {
            const Cell &c = m_cells[i];
            // A later write to the same cell wins; an empty text leaves nothing.
            const bool replaced =
                i + 1 < m_cells.size() && m_cells[i + 1].row == c.row && m_cells[i + 1].column == c.column;
            if (replaced || c.text.isEmpty())
                continue;
            const QByteArray utf8 = withEscapesProtected(c.text).toUtf8();
            result = worksheet_write_string(sheet, lxw_row_t(c.row), lxw_col_t(c.column), utf8.constData(), text);
        }
        const lxw_error closed = workbook_close(workbook); // frees the workbook in every case
        if (result == LXW_NO_ERROR)
            result = closed;
        if (result != LXW_NO_ERROR)
            return fail(writeFailedReason(path, QString::fromUtf8(lxw_strerror(result))));

        // The new file gets the old one's permissions, or those of an ordinary document.
        QFile::setPermissions(temporary.fileName(), target.exists()
                                                        ? target.permissions()
                                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                              QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
        std::error_code renameError;
        std::filesystem::rename(temporaryName.toStdString(), QFile::encodeName(target.absoluteFilePath()).toStdString(),
                                renameError);
        if (renameError)
            return fail(writeFailedReason(path, QString::fromLocal8Bit(renameError.message())));
        temporary.setAutoRemove(false);
        return true;
    }

private:
    struct Cell {
        int row;
        int column;
        QString text;
    };

    std::vector<Cell> m_cells;
    std::map<int, double> m_widths;
    bool m_outOfRange = false;
};

} // namespace

std::unique_ptr<OutputBook> createXlsx()
{
    return std::make_unique<XlsxBook>();
}

} // namespace yw::excel
