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
// Bad files found by reloads the user did not cause, in the order found, with reasons.
bool windowHeld = false;
QStringList keptNames;
QStringList keptReasons;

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
    windowHeld = false;
    BFL_StartVisit();
}

void BFL_StartVisit()
{
    toldThisVisit.clear();
    keptNames.clear();
    keptReasons.clear();
}

void BFL_HoldWindow(bool hold)
{
    windowHeld = hold;
}

bool BFL_HasKept()
{
    return !keptNames.isEmpty();
}

void BFL_Forget(const QString& name)
{
    const qsizetype at = keptNames.indexOf(name);
    if (at >= 0) {
        keptNames.removeAt(at);
        keptReasons.removeAt(at);
    }
}

void BFL_KeepOnly(const QStringList& names)
{
    const QSet<QString> there(names.begin(), names.end());
    for (qsizetype i = keptNames.size() - 1; i >= 0; --i)
        if (!there.contains(keptNames[i])) {
            keptNames.removeAt(i);
            keptReasons.removeAt(i);
        }
}

void BFL_Show(const QString& list, const QStringList& reasons)
{
    QStringList freshReasons;
    QStringList fresh = list.isEmpty() ? QStringList() : untold(list, reasons, freshReasons);
    if (windowHeld) {
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            BFL_Forget(fresh[i]);
            keptNames << fresh[i];
            keptReasons << freshReasons.value(i);
        }
        return;
    }
    // What reloads of their own found comes with this load's names, after them.
    for (qsizetype i = 0; i < keptNames.size(); ++i)
        if (!fresh.contains(keptNames[i]) && !toldThisVisit.contains(keptNames[i])) {
            fresh << keptNames[i];
            freshReasons << keptReasons.value(i);
        }
    if (fresh.isEmpty())
        return;
    storedList = LST_FromArray(fresh);
    storedReasons = freshReasons;
    // A window already up keeps its items; these names are told by a later hand-over.
    if (showingFlag)
        return;
    keptNames.clear();
    keptReasons.clear();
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
