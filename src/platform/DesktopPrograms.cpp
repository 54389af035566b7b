#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/DesktopPrograms.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace yw::desktopprograms
{

namespace
{

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using Owned = std::unique_ptr<T, ObjectUnref>;

struct FreeText {
    void operator()(gchar *text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, FreeText>;

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

bool launch(GAppInfo *program, const QString &filePath)
{
    const QByteArray local = QFile::encodeName(QFileInfo(filePath).absoluteFilePath());
    Owned<GFile> file(g_file_new_for_path(local.constData()));
    GList files = {file.get(), nullptr, nullptr};
    GError *error = nullptr;
    const bool started = g_app_info_launch(program, &files, nullptr, &error);
    if (error)
        g_error_free(error);
    return started;
}

} // namespace

QByteArray contentTypeOf(const QString &filePath)
{
    const QByteArray local = QFile::encodeName(filePath);
    Owned<GFile> file(g_file_new_for_path(local.constData()));
    // The type from the name and, where the name leaves it open, from the file's first bytes (GIO reads a
    // bounded amount).
    Owned<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                            nullptr, nullptr));
    OwnedText type;
    if (info) {
        if (const char *known = g_file_info_get_content_type(info.get()))
            type.reset(g_strdup(known));
    }
    if (!type) {
        const QByteArray name = QFile::encodeName(QFileInfo(filePath).fileName());
        type.reset(g_content_type_guess(name.constData(), nullptr, 0, nullptr));
    }
    OwnedText mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
    return mime ? QByteArray(mime.get()) : QByteArrayLiteral("application/octet-stream");
}

QList<ProgramChoice> programsFor(const QString &filePath)
{
    const QByteArray type = contentTypeOf(filePath);
    QList<ProgramChoice> choices;
    QSet<QString> seen;
    auto add = [&](GAppInfo *program) {
        const QString id = fromUtf8(g_app_info_get_id(program));
        if (id.isEmpty() || seen.contains(id))
            return;
        seen.insert(id);
        ProgramChoice choice{id, fromUtf8(g_app_info_get_display_name(program)), {}};
        if (GIcon *icon = g_app_info_get_icon(program)) {
            OwnedText iconText(g_icon_to_string(icon));
            choice.iconName = fromUtf8(iconText.get());
        }
        choices.append(choice);
    };
    if (Owned<GAppInfo> fallback{g_app_info_get_default_for_type(type.constData(), FALSE)})
        add(fallback.get());
    GList *all = g_app_info_get_all_for_type(type.constData());
    for (GList *item = all; item; item = item->next)
        add(G_APP_INFO(item->data));
    g_list_free_full(all, g_object_unref);
    return choices;
}

OpenOutcome openWithDefault(const QString &filePath)
{
    const QByteArray type = contentTypeOf(filePath);
    Owned<GAppInfo> program(g_app_info_get_default_for_type(type.constData(), FALSE));
    if (!program)
        return OpenOutcome::NoProgram;
    return launch(program.get(), filePath) ? OpenOutcome::Opened : OpenOutcome::Failed;
}

bool openWith(const QString &programId, const QString &filePath)
{
    const QByteArray id = programId.toUtf8();
    // Only an id of a desktop entry found in the XDG data folders names a program; nothing else is run.
    Owned<GDesktopAppInfo> program(g_desktop_app_info_new(id.constData()));
    return program && launch(G_APP_INFO(program.get()), filePath);
}

} // namespace yw::desktopprograms
