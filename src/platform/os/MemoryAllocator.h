#pragma once

namespace platform::os {

// The C library's allocator raises the size from which it maps a block on
// its own to the largest mapped block freed so far. Once a calculation has
// freed a large working set, the large blocks of every later one came from
// the shared heap instead, which is faulted in and trimmed away again on
// each run: a plan analysis run after the overlapping stays' took 2.2 s
// rather than 1.6 s. Fixing the threshold at its initial value keeps every
// run as fast as the first. Call once, first thing in main.
void keepLargeBlocksMapped();

} // namespace platform::os
