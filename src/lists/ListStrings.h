#pragma once
#include <QString>
#include <QStringList>

namespace rt {
class ListBox;
}

// List strings: names each followed by the character 0, the list closed by the character 3;
// the empty list is the empty string.
inline constexpr QChar LST_NameEnd = QChar(0);
inline constexpr QChar LST_ListEnd = QChar(3);

void LST_ToListBox(const QString& s, rt::ListBox& list);
// An array without names gives the empty string (the empty list).
QString LST_FromArray(const QStringList& names);
void LST_FromListBox(const rt::ListBox& list, QString& s);
// Replaces `names` with the names of `s` (0-based) and returns their number; an empty `s`
// returns 0 and leaves `names` as it was.
int LST_ToArray(const QString& s, QStringList& names);
