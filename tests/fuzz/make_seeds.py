#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/. Run once by hand when a target's input form
changes; the seeds are committed. Needs python3-openpyxl and Spreadsheet::WriteExcel (scripts/setup.sh)."""
import io, os, struct, subprocess, sys, tempfile, zipfile

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


F, E, LF, LE, FOLDER = '■', '◎', '◇', '□', '⊙'


def entry(fields, fs=F, es=E):
    return ''.join(f + fs for f in fields) + es


# memo_lists: codec byte, choice byte, stored text.
memo = {
    'events': (0, entry(['体检', '去医院', '早去', '2024年3月7日', '3', '1', '待执行', '假']) +
               entry(['生日', '', '', '2023年12月30日', '0', '0', '已完成', '真'])),
    'events_short': (0, '会议■内容◎半个■'),
    'products': (1, entry(['P1', '茶叶', '500克', '盒', '120', '80', FOLDER + '/图片/茶.png', '明前龙井']) +
                 entry(['P2', '', '', '', '', '', '', ''])),
    'orders': (2, entry(['D1', '年货', '2024年1月5日', '我', '张三', '300', '200',
                         entry(['P1', '茶叶', '500克', '盒', '120', '2', '240'], LF, LE) +
                         entry(['P2', '酒', '', '瓶', '60', '1', '60'], LF, LE)]) +
               entry(['D2', '', '2023年5月1日', '', '', '', '', ''])),
    'files': (3, FOLDER + '/合同.doc' + E + '/tmp/别处/照片.jpg' + E + E),
    'evaluation': (4, '80■ 70■100■-5■abc■66.6■■1e2■'),
    'categories': (5, '3 1１0 9'),
}
for name, (codec, text) in memo.items():
    put('memo_lists', name, bytes([codec, 3]) + text.encode('utf-8'))
# The same kind of text as raw UTF-16 units (leading byte 1, odd length).
put('memo_lists', 'events_utf16', bytes([0, 0, 1]) + memo['events'][1].encode('utf-16-le'))

# child_list: operation, number, target, position, then the list.
def groups(*numbers):
    return b''.join(struct.pack('<i', n) for n in numbers)
put('child_list', 'append', bytes([0, 5, 3, 4]) + groups(1, 2, 3))
put('child_list', 'insert_before', bytes([3, 7, 2, 2]) + groups(2, 9, 2) + b'\x01\x02')
put('child_list', 'insert_at', bytes([5, 250, 0x34, 0x12, 1, 9]) + groups(-1, 65536, 4))
put('child_list', 'remove', bytes([2, 4, 1, 0]) + groups(4, 4, 5, 4))

# settings_file: section index, entry choice, value length, value, then the file in GBK.
def settings(section, other, value, text, line_end='\r\n'):
    v = value.encode('utf-8')
    return bytes([section, other, len(v)]) + v + text.replace('\n', line_end).encode('gbk')
put('settings_file', 'general', settings(0, 0, '-16777216', '[JMYS]\nSET=255\n\n[ZDTX]\nSET=真\n[SJKML]\nSET=▲数据/缘网簿\n'))
put('settings_file', 'mail', settings(8, 1, '张三', '[mail]\nname=李四\nmail=li@example.com\nserver=smtp.example.com\nport=465\n', '\n'))
put('settings_file', 'odd_lines', settings(9, 0, '  新值 ', '[fz\nSET = 旧值 \n[FZ]\nset=1\r\r\n  [ 最近打开 ] x\nSET=\n=\n'))
put('settings_file', 'empty', settings(3, 0, '假', ''))

# xls_roundtrip: op, row, column, length, text (see the target).
def cell(op, row, column, text, word_row=False):
    t = text.encode('utf-8')
    r = struct.pack('<H', row) if word_row else bytes([row])
    return bytes([op]) + r + bytes([column, len(t)]) + t
put('xls_roundtrip', 'cells', cell(0, 0, 0, '姓名') + cell(0, 0, 1, '电话') + cell(0, 1, 0, '张三') +
    cell(0, 1, 1, '13800000000') + cell(0, 1, 0, '李四') + cell(0x0E, 2, 3, 'x\ny'))
put('xls_roundtrip', 'cleared', cell(0, 5, 5, 'a') + cell(0, 5, 5, '') + cell(0, 1, 1, 'b'))
put('xls_roundtrip', 'long', cell(0x30, 0, 0, '长文本😀') + cell(0x80, 700, 2, '远', word_row=True))
put('xls_roundtrip', 'outside', cell(0x3F, 1, 0, 'x'))

# xls_reader: workbooks written by Spreadsheet::WriteExcel.
perl = r'''
use strict; use utf8; use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $s = $wb->add_worksheet('人员');
my $date = $wb->add_format(num_format => 'yyyy-mm-dd');
my $pct = $wb->add_format(num_format => '0.00%');
$s->write_string(0, 0, '姓名'); $s->write_string(0, 1, '生日'); $s->write_string(0, 2, '数');
$s->write_string(1, 0, '张三'); $s->write_number(1, 1, 36526, $date); $s->write_number(1, 2, 0.125, $pct);
$s->write_number(2, 2, 12345678901); $s->write_formula(2, 0, '="A"&"B"'); $s->write_formula(2, 1, '=1+2');
$s->write_formula(3, 0, '=1>2'); $s->write_blank(4, 4);
my $t = $wb->add_worksheet('Sheet2');
$t->write_string(0, 0, 'x' x 300);
$wb->close();
'''
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, 'a.xls')
    subprocess.run(['/usr/bin/perl', '-e', perl, path], check=True)
    put('xls_reader', 'writeexcel.xls', open(path, 'rb').read())

# xlsx_reader: an openpyxl workbook as parts (the target's own form) and once as a zip.
import datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '人员'
ws['A1'] = '姓名'; ws['B1'] = '生日'; ws['C1'] = '数'
ws['A2'] = '张三'; ws['B2'] = datetime.date(2000, 1, 1); ws['C2'] = 3.5
ws['A3'] = True; ws['B3'] = '=1+2'
ws2 = wb.create_sheet('第二')
ws2['D4'] = '远处'
buffer = io.BytesIO()
wb.save(buffer)
raw = buffer.getvalue()
parts = []
with zipfile.ZipFile(io.BytesIO(raw)) as z:
    for info in z.infolist():
        if info.filename.startswith('docProps/') or 'theme' in info.filename:
            continue
        parts.append(b'====' + info.filename.encode() + b'\n' + z.read(info))
put('xlsx_reader', 'openpyxl_parts', b'\n'.join(parts))
put('xlsx_reader', 'openpyxl.xlsx', raw)
# A hand-written package with inline strings, a shared formula result and rich text.
hand = '''====_rels/.rels
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>
====xl/workbook.xml
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="表" sheetId="1" r:id="rId1"/></sheets></workbook>
====xl/_rels/workbook.xml.rels
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/s.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/></Relationships>
====xl/sharedStrings.xml
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>甲</t></si><si><r><t>富</t></r><r><t xml:space="preserve"> 文本</t></r></si></sst>
====xl/worksheets/s.xml
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>内联</t></is></c><c r="C1" t="str"><f>"x"</f><v>x</v></c></row><row r="3"><c r="AB3" t="s"><v>1</v></c><c t="b"><v>1</v></c><c r="XFD3" t="e"><v>#N/A</v></c></row></sheetData></worksheet>'''
put('xlsx_reader', 'hand_parts', hand)

# backup_manifest: form byte (0 manifest, 1 archive, 2 parts), then for parts a flag byte (1: the target sets the
# listed sizes and checksums, 2: unpack).
import hashlib, json


def backup_manifest(files, database='家人.edb'):
    return json.dumps({'format': 'yuanwangbu-backup', 'formatVersion': 1, 'programVersion': '2.5',
                       'made': '2026-12-13T22:00:00', 'database': database, 'records': 3, 'protected': False,
                       'files': [{'name': n, 'size': len(d), 'sha256': hashlib.sha256(d).hexdigest()}
                                 for n, d in files]}, ensure_ascii=False, indent=1).encode('utf-8')


backup_files = [('家人.edb', b'SQLite format 3\x00' + bytes(48)), ('相关资料/张三/简历.txt', '简历'.encode('utf-8')),
                ('相关资料/照片1.jpg', b'\xff\xd8\xff' + b'j' * 40), ('相关资料/空.doc', b'')]
put('backup_manifest', 'manifest', b'\x00' + backup_manifest(backup_files))
put('backup_manifest', 'manifest_odd_names',
    b'\x00' + backup_manifest([('a.edb', b'x'), ('相关资料/换行\n名.txt', b'y'), ('相关资料/制表\t符', b'')],
                              database='a.edb'))
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
    for n, d in backup_files:
        z.writestr(n, d)
    z.writestr('缘网簿备份.json', backup_manifest(backup_files))
put('backup_manifest', 'archive', b'\x01' + buffer.getvalue())


def backup_parts(files, manifest):
    return b''.join(b'====' + n.encode('utf-8') + b'\n' + d for n, d in files + [('缘网簿备份.json', manifest)])


put('backup_manifest', 'parts_unpacked', b'\x02\x03' + backup_parts(backup_files, backup_manifest(backup_files)))
# The manifest lists fewer bytes than an entry holds.
put('backup_manifest', 'parts_longer_than_listed',
    b'\x02\x02' + backup_parts(backup_files[:1] + [('相关资料/大.bin', bytes(3000))],
                               backup_manifest(backup_files[:1] + [('相关资料/大.bin', bytes(2))])))
# Names that must be refused: a way out, a backslash, an absolute path, a name given twice.
put('backup_manifest', 'parts_unsafe_names',
    b'\x02\x03' + backup_parts([('家人.edb', b'd'), ('相关资料/../../出去.txt', b'o'), ('相关资料\\..\\x.edb', b'b')],
                               backup_manifest([('家人.edb', b'd'), ('相关资料/../../出去.txt', b'o'),
                                                ('/etc/家人.edb', b'a'), ('相关资料/a', b''), ('相关资料/a', b'')])))
# vcard_reader and csv_reader: a first byte of 0 reads the rest as a file (the contact tests' fixtures, each in the
# dialect of its writer); 1 writes a person or a table from the rest and reads it back.
contacts = os.path.join(here, '..', 'contacts', 'data')
for name in sorted(os.listdir(contacts)):
    with open(os.path.join(contacts, name), 'rb') as f:
        data = f.read()
    if name.endswith('.vcf'):
        put('vcard_reader', name, b'\x00' + data)
    elif name.endswith(('.csv', '.txt')):
        put('csv_reader', name, b'\x00' + data)
# A person for the writer: each field's length and text, then a portrait's length and bytes, then the exact flag.
values = ['张三', '男', '', '', '', '13800000000', '', '010-1\r\n2', '', 'a@example.com', '', '', '',
          'http://x.example/a;b,c\\', '', '', '', '', '', '昵称', '', '', '', '', '北京\nEND:VCARD', '100000', '', '',
          '某单位;部门', '', '备注■◎\r第二行', '树上的名字']
person = b'\x01'
for v in values:
    b = v.encode('utf-8')[:47]
    person += bytes([len(b)]) + b
put('vcard_reader', 'writer_person', person + bytes([6]) + b'\x89PNG\r\n' + b'\x01')
put('vcard_reader', 'writer_nameless', b'\x01\x00' + bytes([0] * 30) + bytes([3]) + b'\xe6\xa0\x91')
# A table for the writer: width, height, then each cell's length and text.
cells = ['姓名', '备注', '张三', '=HYPERLINK("http://evil.example")', '李四', '+86 138 0013 8000', '王五', "'-2+3",
         '赵六', 'a\tb', '钱七', '"引号"\r\n两行']
table = b'\x01' + bytes([0, 5])
for c in cells:
    b = c.encode('utf-8')[:23]
    table += bytes([len(b)]) + b
put('csv_reader', 'writer_table', table)
# A quote that is never closed, and one closed only by a later field's quote.
put('csv_reader', 'stray_quotes', b'\x00' + '姓名,备注\r\n张三,"5寸\r\n李四,x\r\n王五,"a""b"\r\n赵六,"c\r\n'.encode('utf-8'))
# Elapsed-time formats (custom and built-in), a row without a name, a named row after five empty ones, cells listed
# out of order and twice: the forms the import's reasons and summaries are built on.
elapsed = '''====_rels/.rels
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>
====xl/workbook.xml
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="名单" sheetId="1" r:id="rId1"/></sheets></workbook>
====xl/_rels/workbook.xml.rels
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/s.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>
====xl/styles.xml
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="[hh]:mm:ss"/><numFmt numFmtId="165" formatCode="[mm]:ss"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="46"/><xf numFmtId="165"/></cellXfs></styleSheet>
====xl/worksheets/s.xml
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c><c r="B1" t="inlineStr"><is><t>手机</t></is></c><c r="C1" t="inlineStr"><is><t>时长</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>甲</t></is></c><c r="C2" s="1"><v>10.632060185185185</v></c></row><row r="3"><c r="B3"><v>139</v></c><c r="C3" s="2"><v>1.5</v></c></row><row r="4"><c r="C4" s="3"><v>0.0105324</v></c><c r="A4" t="inlineStr"><is><t>乙</t></is></c><c r="A4" t="inlineStr"><is><t>丙</t></is></c></row><row r="10"><c r="A10" t="inlineStr"><is><t>丁</t></is></c></row></sheetData></worksheet>'''
put('xlsx_reader', 'elapsed_and_skipped_parts', elapsed)
perl = r'''
use strict; use utf8; use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $s = $wb->add_worksheet('名单');
$s->write_string(0, 0, '姓名'); $s->write_string(0, 1, '手机'); $s->write_string(0, 2, '时长');
$s->write_string(1, 0, '甲'); $s->write_number(1, 2, 10.632060185185185, $wb->add_format(num_format => '[hh]:mm:ss'));
$s->write_number(2, 1, 139); $s->write_number(2, 2, 1.5, $wb->add_format(num_format => 46));
$s->write_string(9, 0, '丁');
$wb->close();
'''
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, 'b.xls')
    subprocess.run(['/usr/bin/perl', '-e', perl, path], check=True)
    put('xls_reader', 'elapsed_and_skipped.xls', open(path, 'rb').read())
