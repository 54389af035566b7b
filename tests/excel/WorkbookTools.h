#pragma once

// Independent workbook programs for the tests: python3-openpyxl and Spreadsheet::WriteExcel write the inputs the
// program reads; python3-xlrd, openpyxl and Spreadsheet::ParseExcel read what the program writes. Each reader prints
// the sheets as JSON: [{"name": ..., "cells": [[row, column, text], ...], ...}], text cells only; a cell of any
// other kind that is not empty appears as "<kind>".
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

namespace yw::test
{

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    ToolRun run;
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// Debian's interpreter, where the packaged modules live (an interpreter earlier on the path may lack them).
inline ToolRun python(const char *script, const QStringList &arguments)
{
    return runTool(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

inline ToolRun perl(const char *script, const QStringList &arguments)
{
    return runTool(QStringLiteral("/usr/bin/perl"),
                   QStringList{QStringLiteral("-e"), QString::fromUtf8(script)} + arguments);
}

using CellMap = std::map<std::pair<int, int>, QString>;

// The cells of one sheet of a reader's JSON.
inline CellMap cellsOf(const QJsonObject &sheet)
{
    CellMap cells;
    for (const QJsonValue &v : sheet.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray c = v.toArray();
        cells[{c.at(0).toInt(), c.at(1).toInt()}] = c.at(2).toString();
    }
    return cells;
}

inline constexpr const char *XlrdDump = R"(
import sys, json, xlrd
path = sys.argv[1]
xls = path.endswith('.xls')
book = xlrd.open_workbook(path, formatting_info=xls)
out = []
for sh in book.sheets():
    cells = []
    fmt = None
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                cells.append([r, c, cell.value])
            elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                cells.append([r, c, '<%d>' % cell.ctype])
            if xls and fmt is None and cell.ctype == xlrd.XL_CELL_TEXT:
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                fmt = {'font': font.name, 'height': font.height, 'wrap': xf.alignment.text_wrapped}
    sheet = {'name': sh.name, 'cells': cells}
    if xls:
        sheet['format'] = fmt
        sheet['widths'] = {str(c): sh.colinfo_map[c].width for c in sh.colinfo_map}
    out.append(sheet)
json.dump(out, sys.stdout)
)";

inline constexpr const char *OpenpyxlDump = R"(
import sys, json, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in book.worksheets:
    cells = []
    fmt = None
    for row in ws.iter_rows():
        for cell in row:
            if isinstance(cell.value, str):
                cells.append([cell.row - 1, cell.column - 1, cell.value])
                if fmt is None:
                    fmt = {'font': cell.font.name, 'size': cell.font.sz, 'wrap': bool(cell.alignment.wrap_text)}
            elif cell.value is not None:
                cells.append([cell.row - 1, cell.column - 1, '<%s>' % type(cell.value).__name__])
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out.append({'name': ws.title, 'cells': cells, 'format': fmt, 'widths': widths})
json.dump(out, sys.stdout)
)";

inline constexpr const char *ParseExcelDump = R"(
use strict;
use Spreadsheet::ParseExcel;
use JSON::PP;
my $parser = Spreadsheet::ParseExcel->new;
my $book = $parser->parse($ARGV[0]) or die $parser->error;
my @out;
for my $ws ($book->worksheets) {
    my @cells;
    my ($rmin, $rmax) = $ws->row_range;
    my ($cmin, $cmax) = $ws->col_range;
    for my $r ($rmin .. $rmax) {
        for my $c ($cmin .. $cmax) {
            my $cell = $ws->get_cell($r, $c) or next;
            my $v = $cell->value;
            next if !defined $v || $v eq '';
            push @cells, [$r, $c, $cell->type eq 'Text' ? $v : '<' . $cell->type . '>'];
        }
    }
    push @out, {name => $ws->get_name, cells => \@cells};
}
print JSON::PP->new->ascii->encode(\@out);
)";

// The reader's sheets; empty when the reader failed (its message then goes into error).
inline QJsonArray readWith(const ToolRun &run, QString *error = nullptr)
{
    if (run.exitCode != 0) {
        if (error)
            *error = QString::fromUtf8(run.err);
        return {};
    }
    return QJsonDocument::fromJson(run.out).array();
}

} // namespace yw::test
