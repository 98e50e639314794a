#pragma once
#include <QString>

namespace rt {
class ListBox;
}

// Carries the names of the icon files that failed to load to the bad-file window.
void BFL_Init();
// Stores `list` and shows the bad-file window modally unless it is already showing.
void BFL_Show(const QString& list);
void BFL_FillList(rt::ListBox& list);
void BFL_SetShowing(bool showing);
// For tests: the showing flag.
bool BFL_Showing();
