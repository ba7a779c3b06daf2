#pragma once
// Start-up timestamps: with VINTORELK_TRACE_STARTUP=1 in the environment, each Mark() logs
// the milliseconds since the process started (and since the previous mark), so the way to
// the first frame can be read stage by stage. Without the variable a mark costs one load.
// Marks may come from any thread.
namespace gfx::StartupTrace {

bool Enabled();
void Mark(const char* stage);
// Milliseconds since the process started (from /proc, clock-tick precision at its origin).
double SinceProcessStart();

}  // namespace gfx::StartupTrace
