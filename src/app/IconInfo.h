#pragma once
#include <QString>
#include <QStringList>

// What `zintara --info FILE...` prints: one line per file, "FILE: good: <frames>" with the
// frame a cell shows marked, or "FILE: bad: <reason>". Relative names are read from
// `currentDir` and printed as given. Needs no display and no application object.
struct IconInfo {
    QString text;
    int status = 0;  // 0 when every file is a good icon, 1 otherwise
};
IconInfo APP_IconInfo(const QStringList& files, const QString& currentDir);
