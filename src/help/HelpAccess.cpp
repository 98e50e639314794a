#include "help/HelpAccess.h"

#include "platform/forms/Form.h"
#include "platform/services/MessageBox.h"
#include "platform/services/WinHelp.h"

#include <QString>

namespace {

constexpr int NotReadyStyle = rt::mb::OkOnly | rt::mb::Critical; // 16

std::intptr_t windowHandle = 0;
QString helpFileName;
bool initialised = false;

} // namespace

void HLP_Init(const rt::Form& form)
{
    windowHandle = form.hWnd();
    helpFileName = QString::fromLatin1(HLP_FILE_NAME);
    initialised = true;
}

bool HLP_Ready()
{
    // The message's spelling is the one users of the program have always seen.
    if (!initialised)
        rt::MsgBox(QStringLiteral("WinHelp module not intitialized!"), NotReadyStyle, QStringLiteral("Error"));
    return initialised;
}

void HLP_Contents()
{
    if (!HLP_Ready())
        return;
    // Whether the engine started is not looked at: the engine reports its own failures.
    rt::WinHelp(windowHandle, helpFileName, HELP_CONTENTS, 0);
}

void HLP_Context(std::int32_t context)
{
    if (!HLP_Ready())
        return;
    rt::WinHelp(windowHandle, helpFileName, HELP_CONTEXT, context);
}
