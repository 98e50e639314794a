#include "lists/BadFileList.h"

#include "lists/ListStrings.h"
#include "platform/controls/ListBox.h"

#include <QSet>
#include <QStringList>

namespace {
QString storedList;
QStringList storedReasons;  // why each stored name cannot be shown, in the same order
bool showingFlag = false;
std::function<void()> showBadFileWindow;
// The names told in the bad-file window since the directory was entered. Every reload of
// the page (a resize, a restore, a scroll back) hands its bad files over again; the user
// hears of each one once.
QSet<QString> toldThisVisit;

// The names of `list` not told yet, with their reasons.
QStringList untold(const QString& list, const QStringList& reasons, QStringList& theirReasons)
{
    QStringList names, fresh;
    LST_ToArray(list, names);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!toldThisVisit.contains(names[i])) {
            fresh << names[i];
            theirReasons << reasons.value(i);
        }
    return fresh;
}
} // namespace

void BFL_Init(std::function<void()> showWindow)
{
    showBadFileWindow = std::move(showWindow);
    showingFlag = false;
    toldThisVisit.clear();
}

void BFL_StartVisit()
{
    toldThisVisit.clear();
}

void BFL_Show(const QString& list, const QStringList& reasons)
{
    QStringList freshReasons;
    const QStringList fresh = untold(list, reasons, freshReasons);
    if (fresh.isEmpty())
        return;
    storedList = LST_FromArray(fresh);
    storedReasons = freshReasons;
    // A window already up keeps its items; these names are told by a later hand-over.
    if (showingFlag)
        return;
    for (const QString& name : fresh)
        toldThisVisit.insert(name);
    if (showBadFileWindow)
        showBadFileWindow();
}

void BFL_FillList(rt::ListBox& list)
{
    LST_ToListBox(storedList, list);
    for (int i = 0; i < list.listCount() && i < storedReasons.size(); ++i)
        list.setItemToolTip(i, storedReasons.at(i));
}

void BFL_SetShowing(bool showing)
{
    showingFlag = showing;
}
