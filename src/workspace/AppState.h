#pragma once

#include <QString>
#include <QStringList>

namespace yw
{

// Index of each page of the main tab "主选择夹".
namespace Page
{
enum Index : int {
    General = 0,
    Personal = 1,
    Career = 2,
    RelatedFiles = 3,
    Evaluation = 4,
    Customer = 5,
    Events = 6,
    Search = 7,
    Settings = 8,
    Print = 9,
    Tools = 10,
    Export = 11,
};
inline constexpr int Count = 12;
} // namespace Page

// The application state the main window keeps for its whole life; every part of the program reads it there.
// Folders end in "/".
struct AppState {
    QString runFolder;      // folder of the executable, without a trailing "/"
    QString runDriveRoot;   // mount point of the volume holding runFolder, "" when that is "/"
    QString settingsFolder; // where "SET.DLL" lives

    bool databaseOpen = false;
    QString databasePath;       // lower case and ending in ".edb" when created here; as chosen when opened
    QString databaseFolder;     // folder of databasePath
    QString relatedFilesFolder; // databaseFolder + "相关资料/"
    // The password itself is not kept: the store holds the key derived from it and checks a typed password.

    QStringList commonGroups;
    bool chooserShowing = false;
    bool firstIdleDone = false;
};

} // namespace yw
