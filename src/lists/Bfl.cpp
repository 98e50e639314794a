#include "lists/Bfl.h"

#include "lists/Lst.h"
#include "platform/Form.h"
#include "windows/BADFLIST/BadFileListForm.h"

namespace {
QString storedList;
bool showingFlag = false;
} // namespace

void BFL_Init()
{
    showingFlag = false;
}

void BFL_Show(const QString& list)
{
    storedList = list;
    if (showingFlag)
        return;
    BadFileListForm form;
    form.show(rt::Modal);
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
