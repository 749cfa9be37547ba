#pragma once

// One animation of a sprite sheet: a run of 0-based frames of a texture vector, optionally with a loop.
// Only a record: every owner (hero, pet, level objects, hub preview) steps through it by its own rule.
// loopEnd 0 means the animation does not loop, so a loop that ends at frame 0 cannot be written.
class AniMap {
 public:
  AniMap(unsigned aniId, unsigned first, unsigned last, unsigned loopFirst = 0, unsigned loopLast = 0)
      : id(aniId), startFrame(first), endFrame(last), loopStart(loopFirst), loopEnd(loopLast) {}

  unsigned getId() const { return id; }
  unsigned getStartFrame() const { return startFrame; }
  unsigned getEndFrame() const { return endFrame; }
  unsigned getLoopStart() const { return loopStart; }
  unsigned getLoopEnd() const { return loopEnd; }

 private:
  // A label for people reading the maps; owners index their maps by their own ANI_ constants.
  unsigned id;
  unsigned startFrame;
  unsigned endFrame;
  unsigned loopStart;
  unsigned loopEnd;
};
