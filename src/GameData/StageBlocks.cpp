#include "GameData/StageBlocks.h"

#include <algorithm>
#include <array>

#include "GameData/StagesData.h"

namespace {

constexpr unsigned PIER = StagesData::STAGE_PIER;
constexpr unsigned FLOREST = StagesData::STAGE_FLOREST;
constexpr StageBlocks::Role START = StageBlocks::Role::START;
constexpr StageBlocks::Role CONTENT = StageBlocks::Role::CONTENT;
constexpr StageBlocks::Role END = StageBlocks::Role::END;

// G plain ground, L and R the ground before and after a hole, S M B a small, mid or big hole; +pc +mon
// +shelf and +ts +tm +tb the obstacles; the number the cell's item arrangement (ScrollBlock ids, none
// written: no items):
//   200 two low points (under hanging obstacles)   201 / 202 rising / falling pair of a low arc
//   205 the top of a low arc                       203 / 204 rising / falling pair of a high arc
//   300 top of a high arc, 301 with a QuibPowa     302 / 303 low arc with a QuibPowa on top / under it
//   305 a low dip                                  400 / 401 five-point high arc (401: QuibPowa under it)
//   53 / 54 a QuibPowa low / at step height        55 / 56 big / small health
// A hole is always L 102, the hole, R 103. Standing obstacles get an arc over them, hanging ones two
// low points to collect while sliding under.
// clang-format off
constexpr std::array<StageBlocks::Definition, 34> BLOCKS{{
    {"blockOfficeStart", PIER, START, "9×G, 6×G 200, G+shelf 200, 6×G 200"},
    // Easy: lone obstacles with room to land around them, at most one small hole.
    {"blockOffice_00", PIER, CONTENT, "2×G 200, G 201, G+pc 205, G 202, 2×G 200, G 201, G+pc 205, G 202, G 305, G 200, G 201, G+pc 205, G 202, G, G 400, G, G 201, G+pc 205, G 202, G 100, G 201, G 302, G 202, G 200, G 201, G+pc 205, G 202, 2×G 200"},
    {"blockOffice_01", PIER, CONTENT, "2×G 200, G 201, G+pc 205, G 202, 3×G 200, L 102, S 205, R 103, 4×G 200, G 201, G+pc 205, G 202, 3×G 200, G 201, G+pc 205, G 202, G 201, G 302, G 100, G+pc 205, G 202, 2×G 200"},
    {"blockOffice_02", PIER, CONTENT, "2×G 200, G 201, G+pc 205, G 202, 2×G 200, G 201, G+pc 205, G 202, 3×G 200, G+shelf 200, 2×G 200, G 201, G+pc 205, G 202, G 305, G 201, G 302, G 202, G 100, G 201, G+pc 205, G 202, 4×G 200"},
    {"blockOffice_03", PIER, CONTENT, "2×G 200, G 201, G+pc 205, G 202, 2×G 200, L 102, S 205, R 103, 2×G 200, G 203, G+mon 300, G 204, G, 3×G 200, G 201, G+pc 205, G 202, G 100, G 400, G 100, G 201, G+pc 205, G 202, 3×G 200"},
    {"blockOffice_04", PIER, CONTENT, "2×G 200, G 201, G+pc 205, G 202, 2×G 200, G+shelf 200, 2×G 200, G 201, G+pc 205, G 202, G 100, G 54, G, G 100, 2×G 200, G+shelf 200, 3×G 200, G 201, G+pc 205, G 202, G 305, G 400, G 305, 2×G 200"},
    // Normal: neighbouring pairs that call for the double jump, monsters under high arcs, one to four
    // holes but never two in a row.
    {"blockOffice_05", PIER, CONTENT, "2×G 200, G 201, 2×G+pc 205, G 202, 2×G 200, L 102, S 205, R 103, 2×G 200, G 201, G+pc 205, G 202, G 200, L 102, M 303, R 103, 2×G 200, G+shelf 200, 2×G 200, G 203, G+mon 301, G 204, G 100, L 102, M 205, R 103, G 200, G 201, G+pc 205, G 202, G 201, G+pc 205, G 202, 2×G 200"},
    {"blockOffice_06", PIER, CONTENT, "2×G 200, G 201, G+pc 205, G 202, G 200, G 201, 2×G+pc 205, G 202, 2×G 200, G 203, G+mon 300, G 204, 2×G 200, G+shelf 200, 2×G 200, G 201, G+pc 205, G 202, 2×G 200, L 102, B 401, R 103, 3×G 200, G 203, G+mon 300, G 204, G 200, G 201, 2×G+pc 205, G 202, 2×G 200"},
    {"blockOffice_07", PIER, CONTENT, "2×G 200, L 102, S 205, R 103, G 200, G 201, G+pc 205, G 202, G 200, L 102, S 303, R 103, G 200, G+shelf 200, 3×G 200, G 201, G+pc 205, G 202, G 200, L 102, S 205, R 103, G 200, G 203, G+mon 300, G 204, G 100, G 302, G, L 102, S 205, R 103, G 200, G 201, 2×G+pc 205, G 202, G 200"},
    {"blockOffice_08", PIER, CONTENT, "2×G 200, G 203, G+mon 300, G 204, G 200, L 102, M 205, R 103, 2×G 200, G 201, G+pc 205, G 202, G 200, G+shelf 200, 2×G 200, G 203, G+mon 301, G 204, G 200, L 102, B 400, R 103, 2×G 200, G 201, 2×G+pc 205, G 202, G 200, L 102, M 303, R 103, 2×G 200, G 203, G+mon 300, G 204, G 200"},
    {"blockOffice_09", PIER, CONTENT, "2×G 200, L 102, M 205, R 103, 2×G 200, G 201, G+pc 205, G 202, G 200, L 102, B 400, R 103, G 200, G+shelf 200, 2×G 200, G 203, G+mon 300, G 204, G 200, L 102, M 205, R 103, 2×G 200, G 201, 2×G+pc 205, G 202, 2×G 200, L 102, B 401, R 103, G 200, G 203, G+mon 301, G 204, G 200"},
    // Hard: chains of up to three holes, obstacles close behind one another.
    {"blockOffice_10", PIER, CONTENT, "2×G 200, G 201, 2×G+pc 205, G 202, G 200, L 102, S 205, R 103, L 102, M 205, R 103, L 102, S 303, R 103, G 100, G 200, G 203, G+mon 301, G 204, G 100, G+shelf 200, G 200, G 201, G+pc 205, G 202, L 102, M 205, R 103, L 102, M 303, R 103, G 100, G 201, 2×G+pc 205, G 202, G 203, G+mon 300, G 204, G 200"},
    {"blockOffice_11", PIER, CONTENT, "2×G 200, G 201, 2×G+pc 205, G 202, G 201, G+pc 205, G 202, G 200, L 102, B 401, R 103, G 200, G 201, 2×G+pc 205, G 202, G 200, G+shelf 200, 2×G 200, G 203, G+mon 301, G 204, G 400, L 102, B 400, R 103, L 102, B 401, R 103, G 200, G 203, G+mon 300, G 204, G 201, 2×G+pc 205, G 202, G 200"},
    {"blockOffice_12", PIER, CONTENT, "2×G 200, G 203, G+mon 300, G 204, G 200, L 102, S 205, R 103, L 102, S 205, R 103, G 200, G 201, 2×G+pc 205, G 202, G 203, G+mon 301, G 204, L 102, M 303, R 103, L 102, M 205, R 103, L 102, S 303, R 103, G 200, G 203, G+mon 300, G 204, G 201, 2×G+pc 205, G 202, G 203, G+mon 300, G 204, G 100"},
    {"blockOffice_13", PIER, CONTENT, "G 200, L 102, M 205, R 103, L 102, B 401, R 103, G 200, G 203, G+mon 300, G 204, G 100, G+shelf 200, G 200, G 201, 2×G+pc 205, G 202, G 400, L 102, M 303, R 103, L 102, B 400, R 103, L 102, M 205, R 103, G 200, G 203, G+mon 300, G 204, G 200, G+shelf 53, G 200, G 201, G+pc 205, G 202, G 203, G+mon 300, G 204"},
    {"blockOffice_14", PIER, CONTENT, "2×G 200, G 201, 2×G+pc 205, G 202, G 200, L 102, M 205, R 103, L 102, M 303, R 103, L 102, B 401, R 103, 2×G 200, G 201, G+pc 205, G 202, G 400, L 102, M 205, R 103, L 102, B 400, R 103, L 102, M 303, R 103, G 100, G 203, G+mon 301, G 204, G 201, 2×G+pc 205, G 202, 2×G 200"},
    {"blockOfficeEnd", PIER, END, "7×G 200, G 201, G 56, 10×G", "7×G 200, G 201, G 55, 10×G"},

    {"florestStart", FLOREST, START, "8×G, G 200, G+tb 200, 6×G 200"},
    // Easy: small trees to hop, big trees to slide under.
    {"florest_00", FLOREST, CONTENT, "2×G 200, G 201, G+ts 205, G 202, 3×G 200, G 201, G+ts 205, G 202, G, G 400, G, G 201, G+ts 205, G 202, G 305, G 200, G 201, G+ts 205, G 202, G, G 201, G 302, G 202, G 200, G 201, G+ts 205, G 202, 2×G 200"},
    {"florest_01", FLOREST, CONTENT, "2×G 200, G 201, G+ts 205, G 202, 2×G 200, L 102, S 205, R 103, 2×G 200, G 201, G+ts 205, G 202, G 200, G 201, G 302, G 202, 2×G 200, G 201, G+ts 205, G 202, G 100, G 400, G, G 201, G+ts 205, G 202, 2×G 200"},
    {"florest_02", FLOREST, CONTENT, "2×G 200, G 201, G+ts 205, G 202, 2×G 200, G 203, G+tm 300, G 204, 2×G 200, G 201, G+ts 205, G 202, G 200, G 54, G 200, G 201, G+ts 205, G 202, 2×G 200, G 100, G 400, G 100, G 200, G 201, G+ts 205, G 202, 2×G 200"},
    {"florest_03", FLOREST, CONTENT, "2×G 200, G 201, G+ts 205, G 202, 2×G 200, G+tb 200, 2×G 200, L 102, S 205, R 103, 2×G 200, G 201, G+ts 205, G 202, G 200, G+tb 200, G 200, G+tb 200, G 200, G 100, G 302, G 100, G 200, G 201, G+ts 205, G 202, 2×G 200"},
    {"florest_04", FLOREST, CONTENT, "2×G 200, G+tb 200, 2×G 200, G 201, G+ts 205, G 202, 2×G 200, 2×G+tb 200, 3×G 200, G 201, G+ts 205, G 202, G 100, G 54, G 100, G 200, G+tb 200, 2×G 200, G 201, G+ts 205, G 202, G 100, G 400, 2×G 200"},
    // Normal: mid trees under high arcs, small-and-mid pairs, pairs of big trees.
    {"florest_05", FLOREST, CONTENT, "G 200, G 201, G+ts 205, G 202, G 100, L 102, S 205, R 103, G 200, 2×G+tb 200, 2×G 200, G 203, G+tm 300, G 204, G 200, L 102, M 303, R 103, G 200, G+tb 200, 2×G 200, G 201, 2×G+ts 205, G 202, G 100, L 102, M 303, R 103, G 200, G 201, G+ts 205, G+tm 301, G 204, 2×G 200, G+tb 200, G 200"},
    {"florest_06", FLOREST, CONTENT, "2×G 200, G+tb 200, G 200, G 201, G+ts 205, G 202, G 200, 2×G+tb 200, 2×G 200, G 203, G+tm 300, G 204, G 200, G 201, 2×G+ts 205, G 202, G 54, L 102, B 401, R 103, G 200, 2×G+tb 200, 2×G 200, G 203, G+tm 301, G 204, G 200, G 201, G+ts 205, G 202, G 200, G, G 400, 2×G 200"},
    {"florest_07", FLOREST, CONTENT, "2×G 200, L 102, S 205, R 103, G 200, G 201, G+ts 205, G 202, G 200, G+tb 200, 2×G 200, L 102, S 303, R 103, G 200, G 201, G+ts 205, G+tm 300, G 204, G 200, L 102, M 205, R 103, G 200, G+tb 200, 2×G 200, G 201, G+ts 205, G 202, G 54, L 102, S 303, R 103, G 200, G 201, G+ts 205, G 202, G 305"},
    {"florest_08", FLOREST, CONTENT, "2×G 200, 2×G+tb 200, G 200, G 203, G+tm 300, G 204, G 200, L 102, M 205, R 103, G 200, 2×G+tb 200, 2×G 200, G 201, G+ts 205, G 202, G 200, L 102, B 401, R 103, G 200, 2×G+tb 200, 2×G 200, G 203, G+tm 301, G 204, G 200, L 102, M 303, R 103, 2×G 200, G 201, G+ts 205, G 202"},
    {"florest_09", FLOREST, CONTENT, "G 200, G 305, L 102, M 205, R 103, G 200, G+tb 200, 2×G 200, G 201, G+ts 205, G 202, G 200, L 102, B 400, R 103, G 200, 2×G+tb 200, 2×G 200, G 201, 2×G+ts 205, G 202, G 200, L 102, M 205, R 103, G 200, G+tb 200, G 200, G 201, G 302, G 202, G 100, L 102, B 401, R 103, G 200, G 305"},
    // Hard: runs of small holes, big holes back to back.
    {"florest_10", FLOREST, CONTENT, "G 200, G 305, G 200, G 201, 2×G+ts 205, G 202, G 200, L 102, S 205, R 103, L 102, S 303, R 103, G 200, 2×G+tb 200, G 200, G 201, G+ts 205, G+tm 301, G 204, G 200, L 102, S 205, R 103, L 102, S 303, R 103, L 102, S 52, R 103, G 200, 2×G+tb 200, G 200, G 201, 2×G+ts 205, G 202, G 200"},
    {"florest_11", FLOREST, CONTENT, "2×G 200, G 201, G+ts 205, G+tm 300, G 204, G 200, L 102, B 401, R 103, G 100, G 200, G+tb 200, G 200, G 203, G+tm 300, G 204, G 201, 2×G+ts 205, G 202, G 400, L 102, B 400, R 103, L 102, B 401, R 103, G 200, 2×G+tb 200, G 200, G 100, G 203, G+tm 301, G 204, G 201, G+ts 205, G 202, G 200, G 100"},
    {"florest_12", FLOREST, CONTENT, "G 200, G 100, G 201, G+ts 205, G+tm 300, G 204, L 102, S 205, R 103, L 102, S 205, R 103, L 102, S 303, R 103, G 200, 2×G+tb 200, G 200, G 201, 2×G+ts 205, G 202, G 200, L 102, S 205, R 103, L 102, S 303, R 103, G 200, 2×G+tb 200, G 200, G 201, G+ts 205, G+tm 301, G 204, G 201, G+ts 205, G 202"},
    {"florest_13", FLOREST, CONTENT, "3×G 200, L 102, M 205, R 103, L 102, B 401, R 103, G 200, 2×G+tb 200, 2×G 200, G 201, 2×G+ts 205, G 202, G 200, L 102, M 303, R 103, L 102, M 205, R 103, G 200, G+tb 200, G 200, G+tb 200, G 200, G 201, G+ts 205, G 202, G 200, L 102, B 401, R 103, G 200, G+tb 200, 2×G 200"},
    {"florest_14", FLOREST, CONTENT, "2×G 200, L 102, B 401, R 103, L 102, M 205, R 103, G+tb 200, L 102, M 205, R 103, L 102, B 400, R 103, G 200, 2×G+tb 200, G 54, 2×G+tb 200, G 201, G+ts 205, G 202, 2×G+tb 200, L 102, B 400, R 103, G 200, L 102, M 205, R 103, G+tb 200, L 102, M 303, R 103, G 201, G+ts 205, G 202, G 200"},
    {"florestEnd", FLOREST, END, "7×G 200, G 201, G 56, 9×G", "7×G 200, G 201, G 55, 9×G"},
}};
// clang-format on

}  // namespace

std::span<const StageBlocks::Definition> StageBlocks::all() { return BLOCKS; }

const StageBlocks::Definition* StageBlocks::find(std::string_view name) {
  auto found = std::find_if(BLOCKS.begin(), BLOCKS.end(), [name](const Definition& block) { return block.name == name; });
  return found == BLOCKS.end() ? nullptr : &*found;
}
