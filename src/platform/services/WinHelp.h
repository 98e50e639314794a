#pragma once
#include <QString>
#include <cstdint>

namespace rt {

// The help engine: opens `file` with `command` (platform/HelpCommands.h) and `data`; true
// when the request was sent.
bool WinHelp(std::intptr_t window, const QString& file, int command, std::int32_t data);

} // namespace rt
