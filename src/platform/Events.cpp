#include "platform/Events.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace rt {

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace rt
