#pragma once
#include <QString>
#include <QStringList>

// What `zintara --info FILE...` prints: one line per file, "FILE: good: <frames>" with the
// frame a cell shows marked, or "FILE: bad: <reason>". With `json`, one JSON document: an
// array with an object per file (path, verdict, reason, frames). Relative names are read
// from `currentDir` and printed as given, their control characters escaped (as \u and four
// hex digits, rt::escapedControls) so that nothing reaches a terminal to act on or splits a
// line. Needs no display and no application object.
struct IconInfo {
    QString text;    // file names keep the bytes that are not UTF-8 (rt::nameToBytes gives them)
    int status = 0;  // 0 when every file is a good icon, 1 otherwise
};
IconInfo APP_IconInfo(const QStringList& files, const QString& currentDir, bool json = false);

// `text` as a JSON string, quotes included. The control characters of rt::isControlCharacter
// (C0, DEL, C1, the bidirectional embeddings, overrides and isolates, U+2028 and U+2029) are
// escaped; a byte of a name that is not UTF-8 (held as U+DC80..U+DCFF) is written as the
// escape \udc80..\udcff, as Python's "surrogateescape" holds it, so that no byte is lost.
QString APP_JsonString(const QString& text);
