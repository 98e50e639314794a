#include "lists/BadFileList.h"

#include "lists/ListStrings.h"
#include "testing/TestAccess.h"

#include <QSet>
#include <QStringList>

namespace {
QString storedList;
bool showingFlag = false;
std::function<void()> showBadFileWindow;
// The names told in the bad-file window since the directory was entered. Every reload of
// the page (a resize, a restore, a scroll back) hands its bad files over again; the user
// hears of each one once.
QSet<QString> toldThisVisit;

QStringList untold(const QString& list)
{
    QStringList names, fresh;
    LST_ToArray(list, names);
    for (const QString& name : names)
        if (!toldThisVisit.contains(name))
            fresh << name;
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

void BFL_Show(const QString& list)
{
    const QStringList fresh = untold(list);
    if (fresh.isEmpty())
        return;
    storedList = LST_FromArray(fresh);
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
}

void BFL_SetShowing(bool showing)
{
    showingFlag = showing;
}

bool BFL_Showing()
{
    return showingFlag;
}
