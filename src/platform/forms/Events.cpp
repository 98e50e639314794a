/*
 * Lets Qt handle pending events and then runs a list of registered hooks, which is shared by the
 * whole program and addressed by id.
 */
#include "platform/forms/Events.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <utility>
#include <vector>

namespace rt {

namespace {
std::vector<std::pair<int, std::function<void()>>> afterEvents;
int lastHookId = 0;
} // namespace

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A hook may add or remove hooks: each one still registered runs, by its id.
    std::vector<int> ids;
    for (const auto& h : afterEvents)
        ids.push_back(h.first);
    for (int id : ids) {
        const auto it = std::find_if(afterEvents.begin(), afterEvents.end(), [id](const auto& h) { return h.first == id; });
        if (it != afterEvents.end()) {
            // The copy keeps the function alive if the hook removes itself or the list
            // reallocates. A hook added during this pass waits for the next DoEvents.
            const std::function<void()> hook = it->second;
            hook();
        }
    }
}

int addAfterEventsHook(std::function<void()> hook)
{
    // Ids start at 1 and are not reused after a removal.
    afterEvents.emplace_back(++lastHookId, std::move(hook));
    return lastHookId;
}

void removeAfterEventsHook(int id)
{
    afterEvents.erase(std::remove_if(afterEvents.begin(), afterEvents.end(),
                                     [id](const auto& h) { return h.first == id; }),
                      afterEvents.end());
}

} // namespace rt
