#pragma once
#include "platform/PictureControls.h"
#include "platform/SimpleControls.h"
#include "platform/Form.h"

// The frameless About panel: the product name, the program icon, the version and what the
// program is for.
class AboutForm : public rt::Form {
public:
    AboutForm();
    ~AboutForm() override;

    rt::PictureBox Picture1;
    rt::CommandButton OkBtn;
    rt::Label Label5;
    rt::Image Image3;
    rt::Image Image2;
    rt::Label Label3;
    rt::Image Image1;
    rt::Label Label1;
    rt::Label Label9;
    rt::Label Label8;
    rt::Label Label2;
};
