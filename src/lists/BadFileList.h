#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace rt {
class ListBox;
}

// Carries the names of the icon files that failed to load to the bad-file window.
// `showWindow` shows that window modally and returns when it is closed.
void BFL_Init(std::function<void()> showWindow);
// Starts a new visit of a directory: every bad file of it is told again, once.
void BFL_StartVisit();
// Keeps the names of `list` not yet told in this visit and, when there are any and the
// bad-file window is not already showing, shows it with them; they count as told then.
// `reasons`, when given, holds why each file of the list cannot be shown, in its order.
void BFL_Show(const QString& list, const QStringList& reasons = {});
// While held, a hand-over opens no window (the page was reloaded because another program
// changed the directory, not by the user): its untold names are kept and told with the
// next hand-over that is not held, together with that load's own.
void BFL_HoldWindow(bool hold);
// Names kept so, not told yet.
bool BFL_HasKept();
// A kept name that a later load found good, gone or still being written is not told;
// nor one that has left the directory (`names` are the names it holds now).
void BFL_Forget(const QString& name);
void BFL_KeepOnly(const QStringList& names);
// Fills the list box with the stored names, each with its reason as its tooltip.
void BFL_FillList(rt::ListBox& list);
void BFL_SetShowing(bool showing);
