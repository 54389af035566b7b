// The settings file "SET.DLL" (a GBK INI file): the fuzzer's bytes are the file, a few leading bytes choose an
// entry to write. Every reader must cope with any file; a write must read back and leave every other entry reading
// as it did.

#include "FuzzInput.h"

#include "platform/GbkCodec.h"
#include "workspace/AppSettings.h"

#include <QStringList>

using namespace yw;

namespace
{

const QStringList &sections()
{
    static const QStringList names = {
        SettingKey::InterfaceColour,    SettingKey::HideEvaluation,  SettingKey::AutoReminder,
        SettingKey::ReminderOncePerDay, SettingKey::ChartColour,     SettingKey::CommonGroups,
        SettingKey::DatabaseFolder,     SettingKey::BirthdayAdvance, QStringLiteral("mail"),
        QStringLiteral("fz"),           QStringLiteral("最近打开"),
    };
    return names;
}

QStringList readAll(const AppSettings &settings)
{
    QStringList values;
    for (const QString &section : sections()) {
        values << settings.read(section, QStringLiteral("SET"), QStringLiteral("<none>"));
        values << settings.read(section, QStringLiteral("name"), QStringLiteral("<none>"));
    }
    return values;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const int written = in.byte() % int(sections().size());
    const bool otherEntry = in.byte() & 1;
    QString value = in.text(in.bytes(in.byte() % 24));
    const QByteArray content = in.rest();

    const QString path = fuzz::writeScratch(QStringLiteral("SET.DLL"), content);
    const AppSettings constSettings(fuzz::scratchFolder(), QStringLiteral("/media/用户/"));
    AppSettings settings(fuzz::scratchFolder(), QStringLiteral("/media/用户/"));

    // Every typed reader on whatever the file holds.
    const QStringList before = readAll(constSettings);
    for (const QString &key : sections()) {
        (void)constSettings.readSetting(key);
        (void)constSettings.readLogical(key);
        (void)constSettings.readColour(key);
    }
    (void)constSettings.readDatabaseFolder();
    const MailAccount account = constSettings.readMailAccount();
    (void)account;

    const QString section = sections().at(written);
    const QString entry = otherEntry ? QStringLiteral("name") : QStringLiteral("SET");
    settings.write(section, entry, value);

    bool decodes = false;
    GbkCodec::decode(content, &decodes);
    // The value as a read gives it back: on one line, without surrounding blanks, and through the file's encoding
    // (a lone surrogate is written as "?").
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    bool encodes = false;
    value = GbkCodec::decode(GbkCodec::encode(value, &encodes));
    while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
        value.remove(0, 1);
    while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
        value.chop(1);

    if (!decodes || !encodes) {
        FUZZ_CHECK(fileBytes(path) == content);
        return 0;
    }
    FUZZ_CHECK(settings.read(section, entry, QStringLiteral("<none>")) == value);
    const QStringList after = readAll(settings);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const bool same = i / 2 == written && (i % 2 == 1) == otherEntry;
        if (!same)
            FUZZ_CHECK(after.at(i) == before.at(i));
    }
    return 0;
}
