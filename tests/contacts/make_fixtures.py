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
