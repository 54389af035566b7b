#!/usr/bin/env python3
"""Writes the contact-file fixtures of the tests into data/: the dialects of phones and mail programs, made by hand
here so that every byte is known (quoted-printable with soft line breaks, base64 photos, GB18030)."""
import base64
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def png(width, height, rgb):
    """A small one-colour PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def qp(text):
    """Quoted-printable as Android writes it: every non-ASCII byte escaped, soft line breaks before 76 columns."""
    out = "".join(chr(b) if 32 < b < 127 and b not in (61,) else "=%02X" % b for b in text.encode("utf-8"))
    lines, line = [], ""
    # Split at whole escapes.
    i, pieces = 0, []
    while i < len(out):
        step = 3 if out[i] == "=" else 1
        pieces.append(out[i:i + step])
        i += step
    for p in pieces:
        if len(line) + len(p) > 73:
            lines.append(line + "=")
            line = ""
        line += p
    lines.append(line)
    return "\r\n".join(lines)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


os.makedirs(HERE, exist_ok=True)
photo_a = png(3, 2, (200, 30, 30))
photo_b = png(2, 2, (30, 30, 200))
write("android_photo.png", photo_a)
write("v40_photo.png", photo_b)

U8QP = "CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE"
b64 = base64.b64encode(photo_a).decode()
android = "\r\n".join([
    "BEGIN:VCARD",
    "VERSION:2.1",
    "N;%s:%s" % (U8QP, qp("张;三丰;;;")),
    "FN;%s:%s" % (U8QP, qp("张三丰")),
    "TEL;CELL:138-0013-8000",
    "TEL;CELL:139-0000-0001",
    "TEL;CELL:137-0000-0002",
    "TEL;HOME:010-12345678",
    "TEL;WORK:010-87654321",
    "TEL;WORK;FAX:010-87654322",
    "EMAIL;HOME:zhangsan@example.com",
    "EMAIL;WORK:zs@corp.example.com",
    "ADR;HOME;%s:%s" % (U8QP, qp(";;朝阳区幸福路一号院三号楼二单元五零一室;北京市;;100020;中国")),
    "ORG;%s:%s" % (U8QP, qp("武当山太极拳研究会;教学部")),
    "TITLE;%s:%s" % (U8QP, qp("掌门")),
    "NOTE;%s:%s" % (U8QP, qp("太极拳的创始人，喜欢在山上练功，每天早上五点起床，从不间断。")),
    "BDAY:1980-05-03",
    "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;小张;1;;;;;;;;;;;;;",
    "PHOTO;ENCODING=BASE64;PNG:" + b64[:40],
    ] + ["  " + b64[i:i + 72] for i in range(40, len(b64), 72)] + [
    "",
    "END:VCARD",
    "BEGIN:VCARD",
    "VERSION:2.1",
    "N:Smith;John;;;",
    "FN:John Smith",
    "TEL:+1 555 0100",
    "END:VCARD",
    "",
])
write("android_21.vcf", android.encode("utf-8"))

ios = "\r\n".join([
    "BEGIN:VCARD",
    "VERSION:3.0",
    "PRODID:-//Apple Inc.//iPhone OS 17.2//EN",
    "N:王;小明;;;",
    "FN:王小明",
    "NICKNAME:明明",
    "ORG:某某科技有限公司;研发部;",
    "TITLE:工程师",
    "ROLE:软件开发",
    "item1.EMAIL;type=INTERNET;type=HOME;type=pref:xm@example.com",
    "item2.EMAIL;type=INTERNET;type=WORK:wang.xm@corp.example.com",
    "TEL;type=CELL;type=VOICE;type=pref:+86 138 0000 0000",
    "TEL;type=HOME;type=VOICE:010-6000 0001",
    "TEL;type=WORK;type=VOICE:010-6000 0000",
    "item3.ADR;type=WORK;type=pref:;;中关村大街1号;海淀区;北京市;100080;中国",
    "item3.X-ABADR:cn",
    "item4.URL;type=pref:https://example.com/xm",
    "item4.X-ABLabel:_$!<HomePage>!$_",
    "URL;type=WORK:https://corp.example.com",
    "BDAY;value=date:--03-07",
    "NOTE:第一行\\n第二行\\, 带逗号\\; 还有分号。这一行很长，足以让写入的程序把它折成几行，",
    " 续行以一个空格开头。",
    "X-QQ:12345678",
    "IMPP;X-SERVICE-TYPE=WeChat;type=pref:weixin:wxid_abc",
    "END:VCARD",
    "",
])
write("ios_30.vcf", b"\xef\xbb\xbf" + ios.encode("utf-8"))

v40 = "\r\n".join([
    "BEGIN:VCARD",
    "VERSION:4.0",
    "FN:李四",
    "N:李;四;;;",
    "GENDER:F",
    "BDAY:19900102",
    'TEL;VALUE=uri;TYPE="cell,voice":tel:+86-139-0000-0002',
    "EMAIL;TYPE=work:lisi@corp.example.com",
    "IMPP:qq:87654321",
    "ROLE:教师",
    "CATEGORIES:朋友,同学",
    "PHOTO:data:image/png;base64," + base64.b64encode(photo_b).decode(),
    "END:VCARD",
    "",
])
write("card_40.vcf", v40.encode("utf-8"))

google = ("Name,Given Name,Additional Name,Family Name,Nickname,Birthday,Gender,Notes,"
          "E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,"
          "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,"
          "Address 1 - Type,Address 1 - Formatted,Address 1 - Postal Code,"
          "Organization 1 - Name,Organization 1 - Title,Organization 1 - Department,"
          "Website 1 - Type,Website 1 - Value,IM 1 - Service,IM 1 - Value\r\n"
          "赵六,六,,赵,小六,1985-11-30,female,\"第一行\r\n第二行，有“引号”和\"\"双引号\"\"\","
          "* Home,zl@example.com ::: zl2@example.com,Work,zhao@corp.example.com,"
          "Mobile,13600000006,Work,021-5555 0006,"
          "Home,上海市浦东新区世纪大道100号,200120,"
          "上海某某贸易公司,销售经理,华东区,"
          "Blog,https://blog.example.com/zl,QQ,66666666\r\n"
          ",五,,钱,,--07-15,,,,,,,Mobile,13500000005,,,,,,,,,,,,\r\n")
write("google.csv", google.encode("utf-8"))

outlook = ("First Name,Middle Name,Last Name,Title,Nickname,E-mail Address,E-mail 2 Address,Mobile Phone,"
           "Home Phone,Business Phone,Company,Department,Job Title,Home Street,Home City,Home State,"
           "Home Postal Code,Home Country/Region,Business Street,Business City,Business Postal Code,Birthday,"
           "Notes,Web Page\r\n"
           "七,,孙,先生,老孙,sun7@example.com,,13300000007,020-1111 2222,020-3333 4444,广州某某公司,财务部,会计,"
           "天河路1号,广州市,广东省,510000,中国,珠江新城2号,广州市,510620,6/15/1975,爱喝茶,"
           "http://sun.example.com\r\n"
           "Mary,,Brown,Ms.,,mary@example.com,,+1 555 0199,,,,,,,,,,,,,,0/0/00,,\r\n")
write("outlook.csv", b"\xef\xbb\xbf" + outlook.encode("utf-8"))

gb = ("姓名\t性别\t手机\t出生日期\t单位名称\t备注\r\n"
      "周八\t男\t13200000008\t1970年1月8日\t长城电器厂\t老朋友\r\n"
      "吴九\t女性\t13100000009\t1995-9-9\t\t\"两行\r\n备注\"\r\n")
write("gb18030.csv", gb.encode("gb18030"))


# ---- other programs' dialects ----

def noise_png(width, height, seed):
    """A PNG of pseudo-random pixels: it does not compress, so its base64 runs over many folded lines."""
    state, raw = seed, bytearray()
    for _ in range(height):
        raw.append(0)
        for _ in range(width * 3):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            raw.append(state >> 16 & 0xFF)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 0)) + chunk(b"IEND", b""))


def fold(line, first=75):
    """A content line folded at 75 octets as the writers do it: continuations begin with one space."""
    out, rest, room = [], line, first
    while len(rest) > room:
        out.append(rest[:room])
        rest, room = rest[room:], 74
    out.append(rest)
    return out


def qp_bytes(data):
    return "".join("=%02X" % b for b in data)


# Apple's Address Book on the Mac: vCard 3.0 in UTF-16 big endian without a byte-order mark.
apple = "\r\n".join([
    "BEGIN:VCARD",
    "VERSION:3.0",
    "PRODID:-//Apple Inc.//Mac OS X 10.8.5//EN",
    "N:陈;美玲;;;",
    "FN:陈美玲",
    "ORG:某某设计工作室;",
    "TEL;type=CELL;type=VOICE;type=pref:+86 139 1234 5678",
    "item1.EMAIL;type=INTERNET;type=pref:ml@example.com",
    "NOTE:苹果通讯录的名片",
    "END:VCARD",
    "",
])
write("apple_utf16be.vcf", apple.encode("utf-16-be"))

# Excel's "Unicode 文本": UTF-16 little endian with a byte-order mark, tab separated, CRLF.
excel_text = "姓名\t手机\t单位名称\t备注\r\n郑十\t13900000010\t某某书店\t常去买书\r\n"
write("excel_unicode.txt", b"\xff\xfe" + excel_text.encode("utf-16-le"))

# iOS 6: vCard 3.0 with CR CR LF line ends; a photo and a long note folded over many lines.
photo_ios = noise_png(12, 12, 6)
write("ios6_photo.png", photo_ios)
ios6_note = "这是一段很长的备注，记录了我们认识的经过：二零一二年在杭州的一次会议上相识，之后一起爬过黄山，也一起学过摄影。" * 2
ios6 = ["BEGIN:VCARD", "VERSION:3.0", "PRODID:-//Apple Inc.//iOS 6.1.4//EN", "N:蒋;小华;;;", "FN:蒋小华",
        "TEL;type=CELL;type=VOICE;type=pref:138 0000 0014"]
ios6_lines = [l.encode("utf-8") for l in ios6]
# Fold by octets, never inside a UTF-8 character.
note = ("NOTE:" + ios6_note).encode("utf-8")
start, room = 0, 75
while len(note) - start > room:
    end = start + room
    while note[end] & 0xC0 == 0x80:
        end -= 1
    ios6_lines.append((b" " if start else b"") + note[start:end])
    start, room = end, 74
ios6_lines.append((b" " if start else b"") + note[start:])
ios6_lines += [(" " if i else "").encode() + part.encode() for i, part in
               enumerate(fold("PHOTO;ENCODING=b;TYPE=PNG:" + base64.b64encode(photo_ios).decode()))]
ios6_lines += [b"END:VCARD", b""]
write("ios6_crcrlf.vcf", b"\r\r\n".join(ios6_lines))

# A Japanese feature phone: vCard 2.1 in Shift_JIS, raw and quoted-printable values naming their charset. "表" has
# the byte 0x5C (a backslash in ASCII) as its second byte.
sjis = b"\r\n".join([
    b"BEGIN:VCARD",
    b"VERSION:2.1",
    "N;CHARSET=SHIFT_JIS:山田;太郎;;;".encode("shift_jis"),
    "FN;CHARSET=SHIFT_JIS:山田太郎".encode("shift_jis"),
    b"TEL;CELL:090-1234-5678",
    b"ADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:"
    + qp_bytes(";;表参道1-2-3;港区;東京都;107-0061;".encode("shift_jis")).encode(),
    "NOTE;CHARSET=SHIFT_JIS:表計算ソフトの担当".encode("shift_jis"),
    b"END:VCARD",
    b"",
])
write("docomo_sjis.vcf", sjis)

# A Taiwanese phone: vCard 2.1, Big5 in quoted-printable; a second card in a charset nobody knows.
big5 = "\r\n".join([
    "BEGIN:VCARD",
    "VERSION:2.1",
    "N;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:" + qp_bytes("王;小明;;;".encode("big5")),
    "FN;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:" + qp_bytes("王小明".encode("big5")),
    "TEL;CELL:0912-345-678",
    "ADR;HOME;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:" + qp_bytes(";;信義路五段7號;台北市;;110;".encode("big5")),
    "END:VCARD",
    "BEGIN:VCARD",
    "VERSION:2.1",
    "FN:Lin",
    "NOTE;CHARSET=X-NO-SUCH-CHARSET;ENCODING=QUOTED-PRINTABLE:=A4=FD=A4=70",
    "END:VCARD",
    "",
])
write("big5_21.vcf", big5.encode("ascii"))

# A BlackBerry: vCard 2.1 whose base64 photo carries one "=" of padding too many.
photo_bb = noise_png(5, 3, 13)
while len(photo_bb) % 3 != 2:  # so that the photo ends in one "=" of its own
    photo_bb += b"\x00"
write("blackberry_photo.png", photo_bb)
bb64 = base64.b64encode(photo_bb).decode() + "="
blackberry = "\r\n".join(
    ["BEGIN:VCARD", "VERSION:2.1", "N:褚;十三", "FN:褚十三", "TEL;CELL:13600000013",
     "PHOTO;ENCODING=BASE64;TYPE=PNG:"] + ["  " + bb64[i:i + 64] for i in range(0, len(bb64), 64)]
    + ["", "END:VCARD", ""])
write("blackberry.vcf", blackberry.encode("utf-8"))

# Thunderbird's address book export: its 37 columns, a trailing comma on every line.
tb_header = ["First Name", "Last Name", "Display Name", "Nickname", "Primary Email", "Secondary Email",
             "Screen Name", "Work Phone", "Home Phone", "Fax Number", "Pager Number", "Mobile Number",
             "Home Address", "Home Address 2", "Home City", "Home State", "Home ZipCode", "Home Country",
             "Work Address", "Work Address 2", "Work City", "Work State", "Work ZipCode", "Work Country",
             "Job Title", "Department", "Organization", "Web Page 1", "Web Page 2", "Birth Year", "Birth Month",
             "Birth Day", "Custom 1", "Custom 2", "Custom 3", "Custom 4", "Notes"]
tb_rows = [
    ["十一", "冯", "冯十一", "小冯", "feng11@example.com", "feng.alt@example.com", "fengscreen", "0755-8888 0001",
     "0755-6666 0002", "0755-8888 0009", "95555", "13800000011", "南山区科技园", "A座101", "深圳市", "广东省",
     "518057", "中国", "深南大道", "1号楼", "深圳市", "广东省", "518000", "中国", "产品经理", "产品部",
     "深圳某某网络公司", "https://work.example.com", "https://home.example.com", "1988", "7", "15", "自定义一",
     "", "", "", "喜欢跑步"],
    ["Anna", "Lee", "Anna Lee", "", "anna@example.com", "", "", "", "", "", "", "", "12 Park Road", "Flat 3",
     "Leeds", "", "LS1 1AA", "UK", "", "", "", "", "", "", "", "", "", "", "", "", "3", "9", "", "", "", "", ""],
]
write("thunderbird.csv", "".join(",".join(r) + ",\r\n" for r in [tb_header] + tb_rows).encode("utf-8"))

# Outlook: the numbers and groups that have no field of their own.
outlook_fax = ("First Name,Last Name,Mobile Phone,Business Fax,Home Fax,Pager,Categories,Priority,Private\r\n"
               "十二,卫,13700000012,010-5555 0001,010-5555 0002,96666,朋友;同事,Normal,False\r\n")
write("outlook_fax.csv", outlook_fax.encode("utf-8"))
