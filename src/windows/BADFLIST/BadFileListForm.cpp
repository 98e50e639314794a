/*
 * Builds a fixed-size dialog, fills its list from the bad-file module and tells that module
 * whether the window is up. The constructor only lays out the controls; the names arrive in
 * onLoad. Painting sets the module's showing flag and unloading clears it, so the two handlers
 * have to stay paired.
 */
#include "windows/BADFLIST/BadFileListForm.h"

#include "help/HelpAccess.h"
#include "lists/BadFileList.h"
#include "look/Bevels.h"
#include "platform/forms/ApplicationLook.h"
#include "platform/base/Colors.h"

namespace {
using rt::colors::LightGrey;
} // namespace

BadFileListForm::BadFileListForm()
    : HelpBtn(this, "HelpBtn"), OkBtn(this, "OkBtn"), FileList(this, "FileList"), Label1(this, "Label1")
{
    setCaption(tr("Bad File List"));
    setBackColor(LightGrey);
    setBorderStyle(rt::BorderStyle::FixedDialog);
    setMinMaxButtons(false);
    setClientSize(2850, 3450);
    setPosition(3285, 2775);

    HelpBtn.move(1500, 2940, 915, 375);
    HelpBtn.setCaption(tr("&Help"));
    HelpBtn.setTabIndex(1);
    HelpBtn.onClick = [] { HLP_Context(HLP_CONTEXT_BAD_FILES); };

    OkBtn.move(420, 2940, 915, 375);
    OkBtn.setCaption(tr("&Ok"));
    OkBtn.setTabIndex(0);
    // Enter answers the window's default button.
    OkBtn.setDefault(true);
    OkBtn.onClick = [this] { unload(); };

    FileList.move(300, 1020, 2235, 1785);
    FileList.setBackColor(LightGrey);
    FileList.setTabIndex(2);
    FileList.setAccessibleName(tr("Bad files"));

    Label1.move(60, 120, 2715, 795);
    Label1.setCaption(tr("Errors were encountered while trying to display these ICO files!!"));
    Label1.setCentered(true);
    Label1.setBackColor(LightGrey);
    Label1.setFont(rt::fonts::msSansSerif(9.75, true));
    Label1.setTabIndex(3);

    // Read top to bottom: the heading, the files, then the buttons.
    setReadingOrder({&Label1, &FileList, &OkBtn, &HelpBtn});
    finishLayout();
    // The window's usual key closes it too, as its control menu does.
    closeOnEscape();
}

BadFileListForm::~BadFileListForm() = default;

// The form is a local, so every call builds a new one and destroys it on return.
void BadFileListForm::ShowModal()
{
    BadFileListForm form;
    form.show(rt::Modal);
}

void BadFileListForm::onLoad()
{
    BFL_FillList(FileList);
}

void BadFileListForm::onPaintForm()
{
    BVL_RaisedWindow(*this);
    BVL_SunkenAround(FileList);
    // Runs at each paint, so the flag is set again on a repaint until onUnload clears it.
    BFL_SetShowing(true);
}

// The cancel argument is left alone, so this handler does not stop the window from closing.
void BadFileListForm::onUnload(bool&)
{
    BFL_SetShowing(false);
}
