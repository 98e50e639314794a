#pragma once
#include "platform/controls/ListBox.h"
#include "platform/controls/SimpleControls.h"
#include "platform/forms/Form.h"

#include <QCoreApplication>

// Lists the icon files of the page just loaded that could not be shown.
class BadFileListForm : public rt::Form {
    Q_DECLARE_TR_FUNCTIONS(BadFileListForm)

public:
    BadFileListForm();
    ~BadFileListForm() override;

    rt::CommandButton HelpBtn;
    rt::CommandButton OkBtn;
    rt::ListBox FileList;
    rt::Label Label1;  // the heading above the list

    // Shows the window modally and returns once it is closed.
    static void ShowModal();

    void onLoad() override;
    void onPaintForm() override;
    void onUnload(bool& cancel) override;
};
