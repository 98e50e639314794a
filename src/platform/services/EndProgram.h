#pragma once

namespace rt {

// Ends the program at once. Under a test's seam it records the request and returns.
void endProgram();

} // namespace rt
