#include "lists/BadFileList.h"

#include "lists/ListStrings.h"
#include "testing/TestAccess.h"

namespace {
QString storedList;
bool showingFlag = false;
std::function<void()> showBadFileWindow;
} // namespace

void BFL_Init(std::function<void()> showWindow)
{
    showBadFileWindow = std::move(showWindow);
    showingFlag = false;
}

void BFL_Show(const QString& list)
{
    storedList = list;
    if (showingFlag)
        return;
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
