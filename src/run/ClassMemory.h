#pragma once

// glibc raises its mmap threshold to the size of the first mapped block a
// process frees: after one large class, the next one's arena blocks come
// from the heap instead, where they take more address space. Fixed
// thresholds keep every class on the same footing, in one process or on a
// worker, whichever came before it; memory freed by one class is also kept
// for the next rather than given back and asked for again, page by page.
void keepClassMemoryAlike();
