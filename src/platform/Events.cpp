/*
 * Handles Qt's pending events without waiting for more, then notifies the page module.
 */
#include "platform/Events.h"

#include "platform/PageLoad.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace rt {

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    page::eventsProcessed();
}

} // namespace rt
