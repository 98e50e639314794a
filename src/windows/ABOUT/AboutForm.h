#pragma once
#include "platform/controls/PictureControls.h"
#include "platform/controls/SimpleControls.h"
#include "platform/forms/Form.h"

#include <QCoreApplication>

// The frameless About panel: the product name, the program icon, the version and what the
// program is for.
class AboutForm : public rt::Form {
    Q_DECLARE_TR_FUNCTIONS(AboutForm)

public:
    AboutForm();
    ~AboutForm() override;

    rt::PictureBox Picture1;  // the raised panel that fills the window and holds the rest
    rt::CommandButton OkBtn;
    rt::Label Label5;         // the version, top right
    rt::Image Image3;         // the program icon, top left
    rt::Image Image2;         // the hand before the second line of text
    rt::Label Label3;         // second line: copying a name to the clipboard
    rt::Image Image1;         // the hand before the first line of text
    rt::Label Label1;         // first line: viewing directories of icons
    rt::Label Label9;         // the title in yellow, in front
    rt::Label Label8;         // the title in dark grey, its shadow
    rt::Label Label2;         // what the program is for, centred below the title
};
