#pragma once

namespace platform {

// Large blocks (texture pixels, the rasteriser's scratch bitmaps, decoded samples) come straight from
// the system and go back to it as soon as they are freed. The allocator would otherwise keep them in
// the heaps of the worker threads that made them, where the freed pixels of the start-up build stay
// resident for the life of the game. Call once, first thing in the process.
void returnLargeBlocksToTheSystem();

// Hands the free pages in every thread's heap back to the system: after a burst of work on many
// threads (rasterising the art) their heaps keep tens of MiB freed but resident.
void giveFreedMemoryBack();

}  // namespace platform
