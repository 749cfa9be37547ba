"""Shared colours of the game's art, so every generator draws in one style.

Flat cartoon: clean dark outlines, bright fills, one highlight and one shade per colour.
"""

OUTLINE = "#2a2140"          # the dark outline around every shape
OUTLINE_WIDTH = 3.0           # in design units at scale 1; small details use 2
SHADOW = "#00000033"          # soft contact shadows under characters and objects

# Heroes
QUIB_BODY = "#ffb62e"
QUIB_BODY_SHADE = "#e8861a"
QUIB_BELLY = "#fff1c9"
VELMA_SKIN = "#ffd2b0"
VELMA_HAIR = "#c8452f"
VELMA_COAT = "#4b7bd9"
VELMA_LANTERN = "#ffe36b"
ROBO_METAL = "#9fb3c8"
ROBO_METAL_SHADE = "#6d8199"
ROBO_SCREEN = "#3fe0d0"
GIMLI_BEARD = "#a0522d"
GIMLI_TUNIC = "#3f8f4f"
GIMLI_HELMET = "#c9a227"
SABER_GLOW = "#7df9ff"
SABER_CORE = "#ffffff"
SABER_HILT = "#5a5f73"

# Stages
OFFICE_WALL = "#e9e3d5"
OFFICE_WALL_SHADE = "#cfc6b2"
OFFICE_FLOOR = "#8a6b4e"
OFFICE_FLOOR_TOP = "#b08b63"
OFFICE_WINDOW = "#9fd8ff"
FOREST_SKY = "#9fe3ff"
FOREST_HILL_FAR = "#8fd18a"
FOREST_HILL_NEAR = "#5fb55a"
FOREST_GRASS = "#4caf50"
FOREST_EARTH = "#7a4f2d"
TREE_TRUNK = "#7b4a2a"
TREE_LEAVES = "#2e8b3e"

# Items and interface
POINT_1 = "#4fc3f7"          # small point orb: blue
POINT_2 = "#66e070"          # middle point orb: green
POINT_3 = "#ff5db1"          # big point orb: pink
COIN = "#ffd23f"             # the QuibPowa coin
COIN_SHADE = "#e0a800"
HEALTH = "#ff4d5a"
UI_PANEL = "#3b2f63"
UI_PANEL_LIGHT = "#5a4a91"
UI_ACCENT = "#ffcf3a"
UI_GOOD = "#4cd964"
UI_BAD = "#ff5a5f"
UI_TEXT = "#ffffff"
UI_TEXT_DARK = "#2a2140"
