#include "print/PrintEntries.h"

#include "pages/BirthdayBlock.h"
#include "pages/CareerTypes.h"
#include "pages/ContactFields.h"
#include "pages/StarRating.h"
#include "store/PersonRecord.h"

namespace yw::printsheet
{

namespace
{

const QString Age = QStringLiteral("年龄");
const QString Zodiac = QStringLiteral("生肖");
const QString StarSign = QStringLiteral("星座");

const QStringList &plainFields()
{
    // After "出生日" and its three computed entries.
    static const QStringList fields = {
        F::英文名,   F::网名,     F::昵称,      F::称呼称谓, F::与己关系,  F::居住地址, F::工作地址,  F::通讯地址,
        F::一般备注, F::身高体重, F::爱好,      F::特长,     F::学历,      F::毕业院校, F::配偶,      F::家庭成员,
        F::家庭住址, F::国家地区, F::家址邮编,  F::家庭电话, F::家庭电话2, F::个人电话, F::个人电话2, F::微信号,
        F::QQ号,     F::个人电邮, F::个人电邮2, F::个人主页, F::个人主页2, F::个人备注, F::职业类型,
    };
    return fields;
}

const QStringList &careerFields()
{
    static const QStringList fields = {
        F::单位名称, F::单位地址,  F::单位邮编, F::职业,      F::职位,      F::部门,     F::办公室,
        F::领导,     F::同事,      F::工作内容, F::单位电话,  F::单位电话2, F::客服微信, F::客服QQ,
        F::单位电邮, F::单位电邮2, F::单位主页, F::单位主页2, F::职业备注,
    };
    return fields;
}

const QStringList &closingFields()
{
    static const QStringList fields = {F::对方人格个性, F::我的人际策略, F::客户概况, F::客户特点, F::我的策略};
    return fields;
}

// Entries printed on a line of their own, across the value columns.
bool isLong(const QString &label)
{
    static const QStringList labels = {
        QStringLiteral("工作地址"), QStringLiteral("居住地址"), QStringLiteral("通讯地址"), QStringLiteral("家庭住址"),
        QStringLiteral("地址"),     QStringLiteral("工作内容"), QStringLiteral("专业简介")};
    return labels.contains(label);
}

// Entries printed as a block of four rows.
bool isMemo(const QString &label)
{
    static const QStringList labels = {QStringLiteral("一般备注"),     QStringLiteral("个人备注"),
                                       QStringLiteral("职业备注"),     QStringLiteral("对方人格个性"),
                                       QStringLiteral("我的人际策略"), QStringLiteral("客户概况"),
                                       QStringLiteral("客户特点"),     QStringLiteral("我的策略")};
    return labels.contains(label);
}

QString careerLabel(const QString &field, const CareerLabels &labels)
{
    if (field == F::单位名称)
        return labels.name;
    if (field == F::单位地址)
        return labels.address;
    if (field == F::单位邮编)
        return QStringLiteral("邮编");
    if (field == F::职业)
        return labels.occupation;
    if (field == F::部门)
        return labels.department;
    if (field == F::办公室)
        return labels.office;
    if (field == F::领导)
        return labels.leader;
    if (field == F::同事)
        return labels.colleagues;
    if (field == F::工作内容)
        return labels.workContent;
    return contact::captionOf(field, labels.prefix);
}

QString starText(const QString &stored)
{
    const std::optional<int> rating = StarRating::parse(stored);
    if (!rating || *rating == 0)
        return stored;
    const QString stars(qAbs(*rating), QChar(0x2605));
    return *rating > 0 ? stars : QStringLiteral("负") + stars;
}

} // namespace

const QStringList &sourceFields()
{
    static const QStringList fields = [] {
        QStringList list = {F::姓名, F::性别, F::头像, F::星级, F::婚姻, F::出生日, F::显示农历};
        list += plainFields();
        list += careerFields();
        list += closingFields();
        return list;
    }();
    return fields;
}

QList<PrintFieldEntry> fieldEntries(const PersonFields &person, bool allEntries, const QDate &today)
{
    QList<PrintFieldEntry> entries;
    auto text = [&person](const QString &field) { return person.value(field).toString(); };
    auto add = [&](const QString &field, const QString &label, const QString &value, bool present) {
        if (!allEntries && !present)
            return;
        entries.append({field, label, present ? HasDataState : NoDataState, value, false});
    };
    for (const QString &fixed : {F::姓名, F::性别})
        entries.append({fixed, fixed, FixedState, text(fixed), true});
    entries.append({F::头像, F::头像, FixedState, QString(), true});

    const QString star = text(F::星级);
    add(F::星级, F::星级, starText(star), !star.isEmpty());
    add(F::婚姻, F::婚姻, text(F::婚姻), !text(F::婚姻).isEmpty());

    const QString birthday = text(F::出生日);
    const BirthdayView view = BirthdayBlock::view(birthday, person.value(F::显示农历).toBool(), today);
    const bool hasBirthday = !birthday.isEmpty();
    const QString dateText =
        view.calendarCaption == QStringLiteral("农历") ? QStringLiteral("农历") + view.dateText : view.dateText;
    add(F::出生日, F::出生日, dateText, hasBirthday);
    if (allEntries || hasBirthday) {
        add(Age, Age, hasBirthday ? view.ageText + (view.showsAgeUnit ? QStringLiteral("岁") : QString()) : QString(),
            hasBirthday);
        add(Zodiac, Zodiac, view.zodiac, hasBirthday);
        add(StarSign, StarSign, view.constellation, hasBirthday);
    }

    for (const QString &field : plainFields())
        add(field, field, text(field), !text(field).isEmpty());

    const CareerLabels labels = CareerTypes::labels(text(F::职业类型)).value_or(*CareerTypes::labels(QString()));
    for (const QString &field : careerFields())
        add(field, careerLabel(field, labels), text(field), !text(field).isEmpty());

    for (const QString &field : closingFields())
        add(field, field, text(field), !text(field).isEmpty());
    return entries;
}

PrintSheet buildDataSheet(const QList<PrintFieldEntry> &entries, const QByteArray &portrait)
{
    PrintSheet sheet;
    sheet.setFontFamily(QStringLiteral("宋体"));
    sheet.setColumnWidths({160, 600, 160, 400, 280});
    sheet.setRowCount(6, DataRowHeight);

    auto valueOf = [&entries](const QString &field) {
        for (const PrintFieldEntry &e : entries)
            if (e.field == field)
                return e.value;
        return QString();
    };
    sheet.setText(0, 0, QStringLiteral("姓名"), true);
    sheet.setText(0, 1, valueOf(F::姓名));
    sheet.setText(0, 2, QStringLiteral("性别"), true);
    sheet.setText(0, 3, valueOf(F::性别));

    int q = 0; // the last row used
    int p = 5; // the last row of the portrait column
    bool newRow = true;
    for (qsizetype i = FixedCount; i < entries.size(); ++i) {
        const PrintFieldEntry &e = entries[i];
        if (!e.selected)
            continue;
        if (isLong(e.label)) {
            ++q;
            sheet.growTo(q + 1, DataRowHeight);
            sheet.setText(q, 0, e.label, true);
            sheet.setText(q, 1, e.value);
            sheet.merge(q, 1, q, q <= p ? 3 : 4);
            newRow = true;
        } else if (isMemo(e.label)) {
            const int first = q + 1;
            const int last = first + 3;
            // A block that starts beside the portrait stretches the portrait column down to its end.
            if (first >= 3 && first <= 5)
                p = last;
            sheet.growTo(last + 1, DataRowHeight);
            sheet.setText(first, 0, e.label, true);
            sheet.merge(first, 0, last, 0);
            sheet.setText(first, 1, e.value);
            sheet.merge(first, 1, last, first <= p ? 3 : 4);
            q = last;
            newRow = true;
        } else if (newRow) {
            ++q;
            newRow = false;
            if (q > p) {
                sheet.growTo(q + 1, DataRowHeight);
                sheet.merge(q, 3, q, 4);
            }
            sheet.setText(q, 0, e.label, true);
            sheet.setText(q, 1, e.value);
        } else {
            newRow = true;
            if (q > p)
                sheet.merge(q, 3, q, 4);
            sheet.setText(q, 2, e.label, true);
            sheet.setText(q, 3, e.value);
        }
    }
    sheet.setPictureData(0, 4, portrait);
    sheet.merge(0, 4, p, 4);
    return sheet;
}

PrintSheet buildPictureSheet(const QStringList &paths)
{
    PrintSheet sheet;
    sheet.setFontFamily(QStringLiteral("宋体"));
    sheet.setGridLines(false);
    sheet.setColumnWidths({PictureColumnWidth});
    sheet.setRowCount(int(paths.size()), PictureRowHeight);
    for (int row = 0; row < paths.size(); ++row)
        sheet.setPicture(row, 0, paths[row]);
    return sheet;
}

} // namespace yw::printsheet
