#pragma once

namespace rt {

// Processes pending window events.
void DoEvents();

} // namespace rt
