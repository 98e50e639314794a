#include "lists/ListStrings.h"

#include "platform/controls/ListBox.h"

namespace {

// Calls `visit` with each name of a list string in order. It never looks past the closing
// character 3, and stops at the end of a string that lacks one rather than running on.
template <typename Visit>
void forEachName(const QString& s, Visit visit)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) != LST_ListEnd) {
        const qsizetype p = s.indexOf(LST_NameEnd, i);
        if (p < 0)
            return;
        visit(s.mid(i, p - i));
        i = p + 1;
    }
}

} // namespace

void LST_ToListBox(const QString& s, rt::ListBox& list)
{
    list.clear();
    if (s.isEmpty())
        return;
    forEachName(s, [&](const QString& name) { list.addItem(name); });
}

QString LST_FromArray(const QStringList& names)
{
    // No names is the empty list, which is the empty string, as LST_FromListBox gives for
    // an empty box; a lone character 3 is no list string that the readers could take apart.
    if (names.isEmpty())
        return QString();
    QString s;
    for (const QString& name : names)
        s += name + LST_NameEnd;
    return s + LST_ListEnd;
}

void LST_FromListBox(const rt::ListBox& list, QString& s)
{
    s.clear();
    if (list.listCount() == 0)
        return;
    for (int i = 0; i < list.listCount(); ++i)
        s += list.list(i) + LST_NameEnd;
    s += LST_ListEnd;
}

int LST_ToArray(const QString& s, QStringList& names)
{
    if (s.isEmpty())
        return 0;
    QStringList found;
    forEachName(s, [&](const QString& name) { found.append(name); });
    names = found;
    return static_cast<int>(names.size());
}
