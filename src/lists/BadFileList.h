#pragma once
#include <QString>
#include <functional>

namespace rt {
class ListBox;
}

// Carries the names of the icon files that failed to load to the bad-file window.
// `showWindow` shows that window modally and returns when it is closed.
void BFL_Init(std::function<void()> showWindow);
// Stores `list` and shows the bad-file window unless it is already showing.
void BFL_Show(const QString& list);
void BFL_FillList(rt::ListBox& list);
void BFL_SetShowing(bool showing);
