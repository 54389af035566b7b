#!/usr/bin/python3
"""Writes a small .xlsx whose sheet unpacks to a great deal: the kind of file the reader must refuse in time.

    make_bomb.py <kind> <count> <path>

kinds:
  empty   <count> empty cells (<c/>), about 4 bytes each unpacked
  shared  <count> cells that all show the one shared string, about 22 bytes each
  names   a "姓名" header and <count> rows with a name each (a list too long to be real)
The sheet is streamed into the zip, so the script itself stays small in memory.
"""
import sys
import zipfile

MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'


def main():
    kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('[Content_Types].xml',
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="r1" Type="%s/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))
        z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" '
                   'r:id="s1"/></sheets></workbook>' % (MAIN, REL))
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s">'
                   '<Relationship Id="s1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="s2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                   '</Relationships>' % (PKG, REL, REL))
        z.writestr('xl/sharedStrings.xml', '<sst xmlns="%s"><si><t>甲</t></si></sst>' % MAIN)
        with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as sheet:
            sheet.write(('<worksheet xmlns="%s"><sheetData>' % MAIN).encode())
            if kind == 'names':
                sheet.write('<row><c t="inlineStr"><is><t>姓名</t></is></c></row>'.encode())
                row = '<row><c t="s"><v>0</v></c></row>'.encode()
                for start in range(0, count, 10000):
                    sheet.write(row * min(10000, count - start))
            else:
                cell = b'<c/>' if kind == 'empty' else b'<c t="s"><v>0</v></c>'
                per_row = 1000
                row = b'<row>' + cell * per_row + b'</row>'
                for start in range(0, count, per_row):
                    n = min(per_row, count - start)
                    sheet.write(row if n == per_row else b'<row>' + cell * n + b'</row>')
            sheet.write(b'</sheetData></worksheet>')


if __name__ == '__main__':
    main()
